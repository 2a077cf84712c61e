// The automation seam: tests (and scripts) observe and answer the modal
// things a user would see. Unused, it changes nothing.
#pragma once

#include "pmwin.h"

#include <functional>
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

// Processes pending Qt events and posted messages, except WM_QUIT.
void pump();
bool quitPosted();

}  // namespace pmauto
