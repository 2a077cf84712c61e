// The automation seam: tests (and scripts) observe and answer the modal
// things a user would see. Unused, it changes nothing.
#pragma once

#include "pmwin.h"

#include <functional>

class QWidget;
#include <string>
#include <vector>

namespace pmauto {

struct MessageBoxSeen {
    HWND owner;
    std::string title;
    std::string text;
    ULONG style;
    std::vector<std::string> buttons;   // texts of the buttons, left to right
};

// Called while each message box is on the screen; returns the id of the
// button to press (MBID_*, or the id of a custom button).
using MessageBoxAnswer = std::function<ULONG(const MessageBoxSeen&)>;
void onMessageBox(MessageBoxAnswer answer);

// Every message box shown since the last clear.
const std::vector<MessageBoxSeen>& messageBoxes();
void clearMessageBoxes();

// ---- pop-up menus ---------------------------------------------------------
struct PopupMenuSeen {
    HWND owner;
    HWND menu;
    LONG x, y;                          // the point asked for, in the parent's coordinates
    ULONG flags;                        // PU_*
    std::vector<std::string> items;     // texts of the top level as shown ("" for separators)
    std::vector<USHORT> checked;        // ids of checked items, submenus included
};
// Called while each pop-up menu is open; returns the id of the item to
// choose (it is triggered in the real menu), or 0 to dismiss the menu.
using PopupMenuAnswer = std::function<USHORT(const PopupMenuSeen&)>;
void onPopupMenu(PopupMenuAnswer answer);
const std::vector<PopupMenuSeen>& popupMenus();
QWidget* openPopupMenu();               // the QMenu on the screen, or null

// ---- tracking rectangles --------------------------------------------------
// Called once a tracking loop runs; the test then drives it with real
// input (keys to the widget that trackingWidget() returns).
void onTrackRect(std::function<void()> started);
QWidget* trackingWidget();

// ---- dialogs --------------------------------------------------------------
struct DialogSeen {
    HWND hwnd;
    HWND owner;
    ULONG id;                           // the dialog's window id (its template's)
    std::string title;
};
// Called once each dialog's own message loop (WinProcessDlg) runs; the test
// then drives the dialog with real input or messages, and ends it.
void onDialog(std::function<void(const DialogSeen&)> started);
const std::vector<DialogSeen>& dialogs();

// ---- the file dialog --------------------------------------------------------
struct FileDialogSeen {
    HWND owner;
    std::string title;
    std::string startName;              // szFullFile as the dialog was given it
    ULONG flags;                        // FDS_*
};
// Called once each file dialog is on the screen, with Qt's file dialog
// (a QFileDialog), which the test then answers as a user would.
void onFileDialog(std::function<void(const FileDialogSeen&, QWidget* dialog)> started);
const std::vector<FileDialogSeen>& fileDialogs();

// ---- task list --------------------------------------------------------------
struct SwitchEntrySeen {
    HSWITCH handle;
    HWND hwnd;
    std::string title;
    ULONG visibility;
};
std::vector<SwitchEntrySeen> switchEntries();

// ---- beeps ------------------------------------------------------------------
struct BeepSeen {
    ULONG frequency;                    // hertz
    ULONG duration;                     // milliseconds
};
// Every DosBeep since the last clear.
const std::vector<BeepSeen>& beeps();
void clearBeeps();

// Processes pending Qt events and posted messages, except WM_QUIT.
void pump();
bool quitPosted();

}  // namespace pmauto
