// Keys as the user presses them: a press and its release sent to a window's
// widget, or to the window that has the focus.
#pragma once

#include "platform/pmtypes.h"

#include <Qt>
#include <QString>

void sendKey(HWND hwnd, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
void keyToFocus(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
