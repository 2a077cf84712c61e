/*
 * Runs the program inside the test process and lets a test work it much as a user would. start
 * puts a profile and then a note store into the globals; most of the other helpers reach the
 * windows through that store, so they need a started program. Input goes in as window messages or
 * Qt key events, and list entries, box titles and note texts are read back. running_ ties start to
 * shutdown, so that TearDown ends a program the test left open.
 */
#include "support/velkoapp.h"

#include "app/appprofile.h"
#include "app/globals.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "platform/pmfile.h"
#include "platform/kernel/wincore.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <cstdlib>

void VelkoAppTest::SetUp()
{
    TempDirTest::SetUp();
    g_hab = WinInitialize(0);
}

void VelkoAppTest::TearDown()
{
    if (running_)
        shutdown();
    TempDirTest::TearDown();
}

void VelkoAppTest::start()
{
    g_profile = new AppProfile(g_settingItems, "velko.ini", 1);
    g_noteStore = new NoteStore("velko.not");
    running_ = true;
    pump();
}

void VelkoAppTest::pump() { pmauto::pump(); }

void VelkoAppTest::exitApp()
{
    WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_EXIT), nullptr);
    pump();
    // A failed check here does not return, so shutdown still frees the globals when no quit was
    // posted.
    EXPECT_TRUE(pmauto::quitPosted());
    shutdown();
}

void VelkoAppTest::shutdown()
{
    delete g_profile;
    g_profile = nullptr;
    delete g_noteStore;
    g_noteStore = nullptr;
    WinDestroyMsgQueue(1);
    // As the program's exit does: what the file thread still holds (a base
    // of the merge, a swapped-out version's removal) lands before the next
    // case empties the folders, not after.
    pmfile::finishDirectorySyncs();
    running_ = false;
}

void VelkoAppTest::restart()
{
    exitApp();
    start();
}

NoteStore* VelkoAppTest::store() const { return g_noteStore; }

NoteListWindow* VelkoAppTest::list() const { return g_noteStore->listWindow; }

std::vector<std::string> VelkoAppTest::listEntries() const
{
    std::vector<std::string> out;
    HWND lb = list()->listBox;
    LONG n = LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < n; ++i) {
        char buf[256] = {};
        WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(USHORT(i), sizeof(buf)), MPFROMP(buf));
        out.emplace_back(buf);
    }
    return out;
}

std::vector<std::string> VelkoAppTest::boxTitles() const
{
    std::vector<std::string> t;
    for (auto& b : pmauto::messageBoxes())
        t.push_back(b.title);
    return t;
}

std::string VelkoAppTest::text(Note* note) const
{
    ULONG length = 0;
    char* t = note->window->queryText(&length);
    // Built with the length, so that a zero byte inside the text does not cut it short; a null
    // result becomes an empty string.
    std::string s = t ? std::string(t, length) : "";
    std::free(t);
    return s;
}

// Types as the user does: key events into the note's edit control.
Note* VelkoAppTest::placedNote(LONG x, const std::string& text, bool autoHide)
{
    NoteAppearance a;
    a.titleBarHidden = 0;
    a.wordWrap = 0;
    a.autoHide = autoHide ? 1 : 0;
    a.swp.x = x;
    a.swp.y = 60;
    a.swp.cx = 200;
    a.swp.cy = 150;
    // The new default stays in the store, so notes made later in the same test get this look too.
    delete store()->defaultAppearance;
    store()->defaultAppearance = new NoteAppearance(a);
    Note* note = store()->newNote();
    HWND edit = note->window->edit;
    WinSendMsg(edit, MLM_INSERT, MPFROMP(text.c_str()), nullptr);
    // Inserting marks the text as changed; clearing the mark leaves the note as if just loaded.
    WinSendMsg(edit, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
    return note;
}

void VelkoAppTest::typeInto(Note* note, const std::string& s) const
{
    QWidget* w = pmcore::widgetOf(note->window->edit);
    ASSERT_NE(w, nullptr);
    for (char c : s) {
        QString ch = c == '\n' ? QString("\r") : QString(QChar(c));
        // The key code is the capital's while the text keeps its case: 'a' goes out as Key_A with
        // the text "a". Each byte becomes a key of its own, so s has to be plain ASCII.
        int key = c == '\n' ? int(Qt::Key_Return) : int(QChar(c).toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
    }
}
