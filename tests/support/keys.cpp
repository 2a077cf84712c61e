// Key presses and releases sent to the real widgets.
#include "support/keys.h"
#include "platform/pm.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

void sendKey(HWND hwnd, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QWidget* w = pmcore::widgetOf(hwnd);
    // On failure this returns from sendKey alone; the calling test goes on, marked as failed.
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void keyToFocus(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    // The focus is looked up at each call, so a key that moves it sends the next one elsewhere.
    sendKey(WinQueryFocus(HWND_DESKTOP), key, mods, text);
}
