// The window manager's own state: one record per window handle. The core
// decides positions, parents and visibility first; Qt widgets only mirror it.
#pragma once

#include "pmwin.h"
#include "kernel/geometry.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WindowRecord;

// Builds the Qt mirror of a window; parentWidget is null for top-level ones.
using WidgetFactory = std::function<QWidget*(WindowRecord& rec, QWidget* parentWidget)>;

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
    WidgetFactory makeWidget;       // empty: a plain PmWidget
    // A child's mirror is made only once the window shows inside a shown
    // parent (ensureWidget): a frame control that stays detached, or whose
    // frame is never shown, costs no widget.
    bool lazyWidget = false;
};

// Private state of a control, kept behind its handle.
struct ControlState {
    virtual ~ControlState() = default;
    // WinSetWindowText changed rec.text: the control shows it (and may cut it).
    virtual void textSet(WindowRecord& rec) { (void)rec; }
};

struct WindowRecord {
    HWND hwnd = 0;                       // the handle the program knows the window by
    const WindowClass* cls = nullptr;    // its class: procedure, style, widget factory
    PFNWP proc = nullptr;                // the window procedure now (WinSubclassWindow changes it)
    HWND parent = 0;                     // the window it is shown in (HWND_DESKTOP for top-level ones)
    HWND owner = 0;                      // the window it tells of events and goes with (WinSetOwner)
    ULONG style = 0;                     // WS_* and class styles; WS_VISIBLE is the core's, not Qt's
    USHORT id = 0;                       // its id among its siblings (WinWindowFromID)
    std::string text;                    // the window text (WinSetWindowText)
    std::vector<uint8_t> words;          // the class's window words (WinSetWindowULong)
    std::map<LONG, void*> pointerWords;  // pointers do not fit the 4-byte words
    std::map<LONG, USHORT> frameWords;   // QWS_* words the frame keeps (WinSetWindowUShort)
    std::map<ULONG, std::vector<uint8_t>> presParams;  // presentation parameters: colours, font
    LONG x = 0, y = 0, cx = 0, cy = 0;     // as shown on the screen
    // A top-level window's rectangle as the user (or the notes file) chose
    // it, where the one shown differs: a place the window manager chose by
    // itself, or one out of the screens' reach. WinQueryWindowPos and so
    // every save report it; a move or size the user makes ends it.
    std::optional<PmRect> chosen;
    // A placement the program asked for is under way until then: what the
    // server reports meanwhile is the window manager's choice, not the user's.
    QDeadlineTimer placing{0};
    // The chosen rectangle before a request to a window on the screen, which
    // stays chosen when the window manager refuses the request.
    std::optional<PmRect> chosenBefore;
    // The last request: the rectangle chosen by it and the one shown for it,
    // which, once the server reports it, shows the request was carried out.
    PmRect chosenAsked, shownAsked;
    bool minimized = false;              // a frame shown as its icon
    bool maximized = false;              // a frame filling the screen (or restored to it from an icon)
    // A position the window manager reported is read back once more.
    bool geometryUnsettled = false;
    int updateDisabled = 0;              // WinEnableWindowUpdate(FALSE) nesting: painting waits
    bool destroyed = false;              // WinDestroyWindow ran; the record goes at the next flush
    // The platform asked Qt to activate this window (pmcore::activateWidget):
    // the activation Qt reports next is the program's, not only a window shown.
    bool activationRequested = false;
    // The task bar leaves the window out (set with its X11 hint), for frames
    // without a switch entry.
    bool skipsTaskbar = false;
    std::vector<HWND> children;      // top of the z-order first
    QPointer<QWidget> widget;            // the Qt mirror; null while none was made
    std::unique_ptr<ControlState> control;  // the class's own state (a control's, a frame's)
    // What the dialog manager keeps of a frame it built as a dialog
    // (dialogs/dialogstate.h), beside the frame's own state in control.
    std::unique_ptr<ControlState> dialog;
    // A dialog or message box frame, typed a dialog for the window manager:
    // never the main window a dialog of the desktop is transient for.
    bool dialogWindow = false;
};

namespace pmcore {

WindowRecord* find(HWND hwnd);
WindowRecord& desktop();
bool isDesktopLike(HWND hwnd);          // the desktop or the object window

const WindowClass* findClass(const std::string& name);
void registerSystemClass(PCSZ name, PFNWP proc, ULONG cbWindowData, WidgetFactory factory,
                         bool lazyWidget = false);
void ensureSystemClasses();

QWidget* widgetOf(HWND hwnd);
HWND hwndOfWidget(const QWidget* w);    // the window a widget mirrors, or its nearest ancestor's
void attachWidget(WindowRecord& rec, QWidget* w);
// Makes the mirror a lazy class's child window waits for, with everything
// the record holds (text, presentation parameters, enabled, place, shown);
// returns the widget, or null where the parent has none.
QWidget* ensureWidget(WindowRecord& rec);
// Makes the mirrors of rec's lazy children that are shown.
void ensureChildWidgets(WindowRecord& rec);
// Mirrors the presentation parameters to a widget made after they were set.
void applyPresParams(WindowRecord& rec);

// Positions, sizes and the PM/Qt coordinate conversions: kernel/geometry.h.

// Activation.
HWND activeFrame();
void setActiveFrame(HWND frame, bool fromQt);
// Asks Qt to activate the widget of the frame the core made active.
void activateWidget(QWidget* w);
// The widget activateWidget asked for, for a moment after the request and
// until the user's next input, or null.
QWidget* pendingActivation();
void clearPendingActivation();

// Hooks for frames, filled by frame.cpp when it registers its class; the
// kernel owns them (hooks.cpp), so that it links without the frames.
struct FrameHooks {
    std::function<void(WindowRecord&, ULONG fl, LONG x, LONG y, LONG cx, LONG cy)> setState;   // min/max/restore
    std::function<void(WindowRecord&)> destroyed;
    std::function<bool(WindowRecord&)> syncVisibility;       // true when handled
    std::function<void(WindowRecord&)> textChanged;
    // The task list changed the frame's entry (shell/tasklist.cpp): its hints follow.
    std::function<void(HWND frame)> switchEntryChanged;
};
bool isFrame(const WindowRecord& rec);
FrameHooks& frameHooks();

// The input focus as PM keeps it; Qt's focus follows it, and a focus the
// user gives a control with the mouse is reported back here.
void noteFocus(HWND hwnd);
// WinSetFocus with the reason Qt is told: a move the user makes with the
// keyboard (Tab, the arrows, a mnemonic) lets the style show the focus.
BOOL setFocus(HWND hwnd, Qt::FocusReason reason);

// Processes pending Qt events and queued messages without blocking.
void processPending();
bool quitPosted();

// What the shell and the dialogs lend the kernel, filled by the set-up call
// (setup/setup.cpp); an empty one is not called.
struct ServiceHooks {
    // Sends WM_SAVEAPPLICATION when the desktop session asks to save (shell/session.cpp).
    std::function<void()> connectSession;
    // Stops saving after changes and at an unexpected exit (shell/autosave.cpp).
    std::function<void()> endAutosave;
    // WinMessageBox (dialogs/msgbox.cpp), for the kernel's own warnings.
    std::function<ULONG(HWND parent, HWND owner, PCSZ text, PCSZ title, USHORT id, ULONG style)> messageBox;
};
ServiceHooks& serviceHooks();

// The kernel's part of WinInitialize, called by the set-up call once the
// layers above have registered with the kernel.
HAB initialize();

// Message boxes return at once, unseen: the display is gone, or a
// termination signal came before the program could close (signals.cpp).
bool& messageBoxesSuppressed();
// How many message boxes are on screen now (msgbox.cpp counts them); the
// autosave waits while one is.
int& messageBoxesShown();

}  // namespace pmcore
