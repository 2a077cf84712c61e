// The autosave's timers with the real event filter, offscreen: a message box
// on screen holds the save until it is answered; a dialog does not.
#include "platform/automation/automation.h"
#include "platform/pm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWidget>

namespace {

int saves = 0;
void countSave() { ++saves; }

void typeInto(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &release);
}

void pumpFor(int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        pmauto::pump();
}

TEST(AutosaveTest, AMessageBoxOnScreenHoldsTheSaveUntilItIsAnswered)
{
    saves = 0;
    ASSERT_TRUE(WinAutosave(countSave, 50, 150));
    QWidget w;
    w.show();
    typeInto(&w);
    int savesUnderTheBox = -1;
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen&) -> ULONG {
        pumpFor(600);   // four times the bound
        savesUnderTheBox = saves;
        return MBID_OK;
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Something went wrong.", "ERROR", 0, MB_OK | MB_ERROR);
    pmauto::onMessageBox(nullptr);
    EXPECT_EQ(savesUnderTheBox, 0);
    pumpFor(600);
    EXPECT_EQ(saves, 1) << "saved once the box was answered";
}

// A change not followed by a quiet moment is saved within the bound.
TEST(AutosaveTest, SteadyChangesAreSavedWithinTheBound)
{
    saves = 0;
    ASSERT_TRUE(WinAutosave(countSave, 200, 500));
    QWidget w;
    w.show();
    QDeadlineTimer until(1300);
    while (!until.hasExpired()) {
        typeInto(&w);
        pumpFor(20);
    }
    EXPECT_GE(saves, 1) << "the changes never paused for the quiet time";
}

}  // namespace
