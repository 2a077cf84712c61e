// Message boxes as the user meets them: a dialog frame of the platform's own
// with the caption in its title bar, the text and the buttons; the keys and
// the close request that answer it.
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// The box on the screen titled caption, or null.
QWidget* boxTitled(const QString& caption)
{
    // A box that is hidden but not yet deleted counts as gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == caption)
            return w;
    return nullptr;
}

// Sends the key straight to w, whichever widget has the focus. After a Tab the caller must
// therefore name the button that should have the focus next.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        // Without a callback no answer is given for the user, so the box appears and the test's
        // own action has to end it.
        pmauto::onMessageBox(nullptr);
    }

    // Shows a box and lets `user` act on it once it is on the screen. A box
    // the user's action left open is closed after a while, and rescued_ says so.
    ULONG show(ULONG style, const std::function<void(QWidget* box, const std::vector<QPushButton*>&)>& user)
    {
        rescued_ = false;
        // WinMessageBox below returns only when the box is answered, so the action is queued
        // beforehand and runs from the event loop while the box is shown.
        QTimer::singleShot(0, qApp, [this, user] {
            QWidget* box = boxTitled("CAPTION");
            ASSERT_NE(box, nullptr);
            // The tests take the order of the children as the order of the buttons: with
            // MB_OKCANCEL, 0 is OK and 1 is Cancel.
            std::vector<QPushButton*> buttons;
            for (QPushButton* b : box->findChildren<QPushButton*>())
                buttons.push_back(b);
            user(box, buttons);
            // The action normally ends the box. The guarded pointer is null once the button is
            // destroyed, and the timer then does nothing.
            QPointer<QPushButton> first(buttons.empty() ? nullptr : buttons.front());
            QTimer::singleShot(3000, qApp, [this, first] {
                if (first && first->isVisible()) {
                    rescued_ = true;
                    press(first, Qt::Key_Escape);
                }
            });
        });
        return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "The text.", "CAPTION", 0, style);
    }

    bool rescued_ = false;
};

TEST_F(MessageBoxTest, IsADialogFrameWithTheCaptionTextAndButtons)
{
    show(MB_OKCANCEL | MB_ERROR, [](QWidget* box, const std::vector<QPushButton*>& buttons) {
        HWND frame = pmcore::hwndOfWidget(box);
        char title[64] = {};
        // The caption is read from the title bar window of the frame, not from the Qt window title
        // by which the box was found.
        WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof(title), title);
        EXPECT_STREQ(title, "CAPTION");
        EXPECT_TRUE(WinWindowFromID(frame, FID_SYSMENU));
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        bool textShown = false;
        for (QLabel* l : box->findChildren<QLabel*>())
            textShown = textShown || l->text() == "The text.";
        EXPECT_TRUE(textShown);
        // The count must be right before the buttons are indexed.
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->text(), "OK");
        EXPECT_EQ(buttons[1]->text(), "Cancel");
        EXPECT_TRUE(buttons[0]->isDefault());
        // The box has to be answered, or show() would wait for its rescue timer.
        press(buttons[0], Qt::Key_Escape);
    });
}

TEST_F(MessageBoxTest, KeysAndTheCloseRequestAnswerIt)
{
    using User = std::function<void(QWidget*, const std::vector<QPushButton*>&)>;
    struct Case {
        const char* what;
        ULONG style;
        User user;
        ULONG answer;
    };
    // Each action must end the box by itself. Escape and WM_CLOSE give MBID_CANCEL where there is
    // a Cancel button; with OK alone Escape gives MBID_OK.
    const Case cases[] = {
        {"Enter on OK", MB_OKCANCEL, [](QWidget*, const auto& b) { press(b[0], Qt::Key_Return); }, MBID_OK},
        {"Tab, then Enter", MB_OKCANCEL,
         [](QWidget*, const auto& b) {
             // Tab moves the focus from OK to Cancel. Enter then answers with the focused button,
             // not with the default OK.
             press(b[0], Qt::Key_Tab);
             EXPECT_EQ(b[1]->window()->focusWidget(), b[1]);
             press(b[1], Qt::Key_Return);
         },
         MBID_CANCEL},
        {"Shift+Tab wraps", MB_YESNOCANCEL,
         [](QWidget*, const auto& b) {
             // Shift+Tab on Yes wraps to Cancel, and Tab wraps back to Yes. Right then moves to
             // No, which Enter chooses.
             press(b[0], Qt::Key_Backtab, Qt::ShiftModifier);
             EXPECT_EQ(b[2]->window()->focusWidget(), b[2]);
             press(b[2], Qt::Key_Tab);
             EXPECT_EQ(b[0]->window()->focusWidget(), b[0]);
             press(b[0], Qt::Key_Right);
             press(b[1], Qt::Key_Enter);
         },
         MBID_NO},
        {"Escape", MB_OKCANCEL, [](QWidget*, const auto& b) { press(b[0], Qt::Key_Escape); }, MBID_CANCEL},
        {"Escape with one button", MB_OK, [](QWidget*, const auto& b) { press(b[0], Qt::Key_Escape); }, MBID_OK},
        {"a click", MB_YESNO, [](QWidget*, const auto& b) { b[1]->click(); }, MBID_NO},
        // The system menu's Close, or the desktop's close request.
        {"WM_CLOSE", MB_RETRYCANCEL,
         [](QWidget* box, const auto&) { WinPostMsg(pmcore::hwndOfWidget(box), WM_CLOSE, nullptr, nullptr); },
         MBID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(c.style, c.user), c.answer);
        EXPECT_FALSE(rescued_) << "the box stayed open";
        // The caption is the same in each case, so a box left over would be taken for the next
        // one.
        EXPECT_EQ(boxTitled("CAPTION"), nullptr) << "the box is gone";
    }
}

// A window the box was opened over is active again when it ends.
TEST_F(MessageBoxTest, TheActivationGoesBackToTheWindowThatHadIt)
{
    ULONG flags = FCF_TITLEBAR;
    // Two windows are needed: with one alone, its activation afterwards would not show that the
    // box remembered which window had it.
    HWND main = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Main", 0, NULLHANDLE, 1, nullptr);
    HWND note = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Note", 0, NULLHANDLE, 2, nullptr);
    WinSetActiveWindow(HWND_DESKTOP, note);
    HWND activeWhileShown = 0;
    show(MB_OK, [&](QWidget* box, const std::vector<QPushButton*>& b) {
        // Read while the box is up, since the activation has moved on by the time show() returns.
        activeWhileShown = WinQueryActiveWindow(HWND_DESKTOP);
        EXPECT_EQ(activeWhileShown, pmcore::hwndOfWidget(box));
        press(b[0], Qt::Key_Return);
    });
    // If the box had never taken the activation, the next check would hold without anything having
    // been given back.
    EXPECT_NE(activeWhileShown, note);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), note);
    WinDestroyWindow(note);
    WinDestroyWindow(main);
}

}  // namespace
