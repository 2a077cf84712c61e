// The dialog manager with the program's own templates: building, the focus
// rule, the keyboard, modality, and the controls of a dialog.
#include "platform/automation/automation.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "support/keys.h"
#include "support/ownerwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One message as testDlgProc recorded it. For WM_COMMAND, id is the command and source its CMDSRC_
// value; for WM_CONTROL, id is the control and source the notification code. param is filled for
// WM_INITDLG alone.
struct Seen {
    ULONG msg;
    USHORT id;
    USHORT source;
    PVOID param;
};
// Global because the dialog procedure cannot reach the fixture. SetUp empties it, and a test that
// loads several dialogs and counts or inspects the records empties it again before each load.
std::vector<Seen> g_seen;
// The answer to WM_INITDLG: TRUE keeps the focus the procedure has set, FALSE leaves the choice to
// the dialog manager.
BOOL g_initResult = FALSE;
// The control that gets the focus during WM_INITDLG; 0 leaves the focus alone.
USHORT g_focusInInit = 0;

// Records the messages the tests ask about. WM_COMMAND ends here, by dismissing the dialog;
// WM_INITDLG is answered here too; everything else, including the recorded WM_CLOSE and
// WM_CONTROL, goes on to WinDefDlgProc.
MRESULT testDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        g_seen.push_back({msg, 0, 0, PVOIDFROMMP(mp2)});
        if (g_focusInInit)
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, g_focusInInit));
        return MRFROMLONG(g_initResult);
    case WM_COMMAND:
        g_seen.push_back({msg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), nullptr});
        // The command's id becomes the dialog's result, so the value that run() or WinDlgBox
        // returns tells which command ended it.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        g_seen.push_back({msg, 0, 0, nullptr});
        // The default procedure must still see WM_CLOSE: the system menu case expects it to be
        // followed by a DID_CANCEL command.
        break;
    case WM_CONTROL:
        g_seen.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), nullptr});
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Horizontal dialog units to pixels: four units are one average character width. The rounding
// comes once, after the multiplication, so sums must not be converted piecemeal: with a width of
// 7, ux(3) is 5.25, rounded to 5, while three times ux(1) is 6.
LONG ux(LONG units)
{
    return std::lround(units * QFontMetricsF(QApplication::font()).averageCharWidth() / 4.0);
}
// Vertical units: eight are one font height, so with a height of 16 the 71 units of the About
// dialog are 142 pixels.
LONG uy(LONG units) { return std::lround(units * QFontMetricsF(QApplication::font()).height() / 8.0); }

USHORT focusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

// Asks the control through its message, not the Qt widget, so that a test can compare the two.
USHORT checkOf(HWND dlg, USHORT id) { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)); }

// Text beyond 1023 bytes would be cut off; the longest text compared here has 260.
std::string textOf(HWND hwnd)
{
    char buf[1024] = {};
    WinQueryWindowText(hwnd, sizeof(buf), buf);
    return buf;
}

// Owns one dialog and one owner window at a time. A test that loads dialogs in a loop must destroy
// each one and set dlg_ back to 0, because load() overwrites the handle and TearDown destroys only
// the last.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        g_seen.clear();
        g_initResult = FALSE;
        g_focusInInit = 0;
    }
    void TearDown() override
    {
        // Comes first: a handler may hold references to locals of the finished test, as the one in
        // the WinDlgBox test does, and must not run any more.
        pmauto::onDialog(nullptr);
        if (dlg_)
            WinDestroyWindow(dlg_);
        // The owner goes after the dialog, so that dlg_ is still a live handle when it is
        // destroyed above.
        ownerWindow_.destroy();
        pmauto::pump();
    }

    // The desktop is the parent in every case; the owner decides where the dialog is placed and
    // which window is disabled while it runs. WM_INITDLG arrives during this call, so g_initResult
    // and g_focusInInit must be set before it.
    HWND load(ULONG id, HWND owner = HWND_DESKTOP, PVOID param = nullptr)
    {
        dlg_ = WinLoadDlg(HWND_DESKTOP, owner, testDlgProc, NULLHANDLE, id, param);
        return dlg_;
    }

    // Runs the dialog's loop; `drive` acts as the user while it runs.
    ULONG run(std::function<void()> drive)
    {
        // WinProcessDlg returns only when the dialog has been dismissed, so `drive` has to end it,
        // by a key, a click or WinDismissDlg.
        pmauto::onDialog([drive](const pmauto::DialogSeen&) { drive(); });
        ULONG r = WinProcessDlg(dlg_);
        pmauto::onDialog(nullptr);
        return r;
    }

    HWND makeOwner(LONG x, LONG y)
    {
        owner_ = ownerWindow_.create(x, y, 300, 200, 9);
        return owner_;
    }

    // 0 when there is nothing for TearDown to destroy.
    HWND dlg_ = 0;
    OwnerWindow ownerWindow_;
    HWND owner_ = 0;
};

TEST_F(DialogTest, TemplateBuildsControlsInDialogUnits)
{
    ASSERT_TRUE(load(ID_ABOUTDIALOG));
    SWP dlg{};
    WinQueryWindowPos(dlg_, &dlg);
    // The template's size is the inside; border and title bar come around it.
    RECTL inside{0, 0, dlg.cx, dlg.cy};
    // TRUE turns the frame's rectangle into the client's, in place. Since the rectangle started at
    // 0, its xLeft and yBottom are now the left and bottom border, which the control positions
    // below need as an offset: with a border of 4, the Ok button is expected at 4 + ux(8).
    WinCalcFrameRect(dlg_, &inside, TRUE);
    EXPECT_EQ(inside.xRight - inside.xLeft, ux(250));
    EXPECT_EQ(inside.yTop - inside.yBottom, uy(71));
    EXPECT_EQ(dlg.x, ux(90));   // owned by the desktop: on the screen
    EXPECT_EQ(dlg.y, uy(56));

    // Position and size are in dialog units, counted from the lower left corner of the inside. A
    // null text is not compared.
    struct Case {
        USHORT id;
        const char* text;
        LONG x, y, cx, cy;
    };
    const Case cases[] = {
        {IDC_ABOUT_ICON, "#1", 8, 49, 21, 16},
        {IDC_ABOUT_NAME, "Velko 0.75", 42, 56, 202, 9},
        {IDC_ABOUT_WHAT, "Sticky notes application", 42, 44, 202, 8},
        {IDC_ABOUT_LINE3, nullptr, 42, 4, 202, 17},
        {IDC_ABOUT_OK, "Ok", 8, 6, 22, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND h = WinWindowFromID(dlg_, c.id);
        ASSERT_TRUE(h);
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        EXPECT_EQ(swp.x, inside.xLeft + ux(c.x));
        EXPECT_EQ(swp.y, inside.yBottom + uy(c.y));
        EXPECT_EQ(swp.cx, ux(c.cx));
        EXPECT_EQ(swp.cy, uy(c.cy));
        if (c.text) {
            EXPECT_EQ(textOf(h), c.text);
        }
    }
    auto* name = qobject_cast<QLabel*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_ABOUT_NAME)));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(200, 10, 10));
    // The same colour in the form 0x00RRGGBB: C8 is 200 and 0A is 10. The returned 4 is the size
    // of the value in bytes.
    ULONG colour = 0;
    EXPECT_EQ(WinQueryPresParam(WinWindowFromID(dlg_, IDC_ABOUT_NAME), PP_FOREGROUNDCOLOR, 0, nullptr, 4, &colour, 0), 4u);
    EXPECT_EQ(colour, 0x00C80A0Au);
    EXPECT_EQ(name->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_FALSE(name->wordWrap());
    // A text line is 8 units high, so the 17 units of this control have room for two lines, while
    // the name above is kept to one.
    EXPECT_TRUE(qobject_cast<QLabel*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_ABOUT_LINE3)))->wordWrap());
    auto* icon = qobject_cast<QLabel*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_ABOUT_ICON)));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    // Being the default makes this the button that Enter presses in the key test below.
    EXPECT_TRUE(qobject_cast<QPushButton*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_ABOUT_OK)))->isDefault());
    EXPECT_EQ(textOf(dlg_), "About \"Velko\"");
}

// The template's position counts from the owner's lower left corner here, not from the screen's: x
// is 200 + ux(90).
TEST_F(DialogTest, OwnedDialogIsPlacedFromItsOwner)
{
    makeOwner(200, 150);
    ASSERT_TRUE(load(ID_ABOUTDIALOG, owner_));
    SWP swp{};
    WinQueryWindowPos(dlg_, &swp);
    EXPECT_EQ(swp.x, 200 + ux(90));
    EXPECT_EQ(swp.y, 150 + uy(56));
}

TEST_F(DialogTest, InitDialogGetsTheCreateParameterAndSetsTheFocus)
{
    int param = 0;
    struct Case {
        ULONG dialog;
        BOOL initResult;
        USHORT procFocus;   // where the procedure puts the focus itself
        USHORT expected;
    };
    const Case cases[] = {
        {ID_ABOUTDIALOG, FALSE, 0, IDC_ABOUT_OK},           // the first tab stop
        {ID_OUTPUTDIALOG, FALSE, 0, IDC_OUTPUT_FILE},
        {ID_OUTPUTDIALOG, FALSE, IDC_OUTPUT_HEADLINE, IDC_OUTPUT_FILE},   // FALSE: the manager decides
        {ID_OUTPUTDIALOG, TRUE, IDC_OUTPUT_HEADLINE, IDC_OUTPUT_HEADLINE},
    };
    for (const Case& c : cases) {
        // Packs the three inputs into one number, which names the failing case.
        SCOPED_TRACE(c.dialog * 100 + c.procFocus + c.initResult);
        g_seen.clear();
        g_initResult = c.initResult;
        g_focusInInit = c.procFocus;
        ASSERT_TRUE(load(c.dialog, HWND_DESKTOP, &param));
        // One record and no more: placing the focus while loading must not send the dialog a
        // WM_CONTROL either.
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].msg, WM_INITDLG);
        EXPECT_EQ(g_seen[0].param, &param);
        EXPECT_EQ(focusId(), c.expected);
        WinDestroyWindow(dlg_);
        dlg_ = 0;
    }
}

// Enter and a click arrive as the Ok button's own command, from a push button; Escape and Close
// both become DID_CANCEL from CMDSRC_OTHER, though no Cancel button exists among the controls
// checked above.
TEST_F(DialogTest, KeysAndCloseEndTheDialogWithTheirCommands)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        USHORT command;
        USHORT source;
    };
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, hence a row for
    // each.
    const Case cases[] = {
        {"Enter", [](HWND) { keyToFocus(Qt::Key_Return); }, IDC_ABOUT_OK, CMDSRC_PUSHBUTTON},
        {"keypad Enter", [](HWND) { keyToFocus(Qt::Key_Enter, Qt::KeypadModifier); }, IDC_ABOUT_OK, CMDSRC_PUSHBUTTON},
        {"Escape", [](HWND) { keyToFocus(Qt::Key_Escape); }, DID_CANCEL, CMDSRC_OTHER},
        {"click", [](HWND d) { qobject_cast<QPushButton*>(pmcore::widgetOf(WinWindowFromID(d, IDC_ABOUT_OK)))->click(); },
         IDC_ABOUT_OK, CMDSRC_PUSHBUTTON},
        {"system menu Close",
         [](HWND d) { WinSendMsg(d, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE)); },
         DID_CANCEL, CMDSRC_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        ASSERT_TRUE(load(ID_ABOUTDIALOG));
        HWND d = dlg_;
        ULONG result = run([&] { c.act(d); });
        EXPECT_EQ(result, c.command);
        ASSERT_FALSE(g_seen.empty());
        // Only the last record counts, since others come before it: WM_INITDLG from the loading,
        // and WM_CLOSE when the system menu is used.
        EXPECT_EQ(g_seen.back().msg, WM_COMMAND);
        EXPECT_EQ(g_seen.back().id, c.command);
        EXPECT_EQ(g_seen.back().source, c.source);
        // Dismissing only hides the window. The handle stays valid until WinDestroyWindow, which
        // is why each round destroys the dialog itself.
        EXPECT_FALSE(WinIsWindowVisible(d));
        WinDestroyWindow(dlg_);
        dlg_ = 0;
    }
}

TEST_F(DialogTest, AnOwnedDialogDisablesItsOwnerWhileItRuns)
{
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        HWND other = makeOwner(10, 10);
        ASSERT_TRUE(load(ID_ABOUTDIALOG, owned ? other : HWND_DESKTOP));
        // Both start with the value that fails the owned case, so a callback that never ran is
        // noticed.
        BOOL enabledWhileRunning = TRUE;
        bool visibleWhileRunning = false;
        HWND d = dlg_;
        // The state has to be sampled inside the loop: once it ends, the owner is enabled again.
        run([&] {
            enabledWhileRunning = WinIsWindowEnabled(other);
            visibleWhileRunning = WinIsWindowVisible(d);
            keyToFocus(Qt::Key_Escape);
        });
        EXPECT_EQ(enabledWhileRunning, owned ? FALSE : TRUE);
        EXPECT_TRUE(visibleWhileRunning);
        EXPECT_TRUE(WinIsWindowEnabled(other));
        // The window's own state and the Qt widget's are checked apart, as one could be restored
        // without the other.
        EXPECT_TRUE(pmcore::widgetOf(other)->isEnabled());
        WinDestroyWindow(dlg_);
        ownerWindow_.destroy();
        dlg_ = owner_ = 0;
    }
}

// WinDlgBox loads, runs and destroys in one call, so dlg_ stays 0 and the handle can be learned
// only from the automation callback.
TEST_F(DialogTest, WinDlgBoxRunsAndDestroysTheDialog)
{
    makeOwner(10, 10);
    BOOL ownerEnabled = TRUE;
    HWND seen = 0;
    pmauto::onDialog([&](const pmauto::DialogSeen& d) {
        seen = d.hwnd;
        EXPECT_EQ(d.owner, owner_);
        EXPECT_EQ(d.id, ID_ABOUTDIALOG);
        ownerEnabled = WinIsWindowEnabled(owner_);
        keyToFocus(Qt::Key_Return);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner_, testDlgProc, NULLHANDLE, ID_ABOUTDIALOG, nullptr), IDC_ABOUT_OK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
    ASSERT_TRUE(seen);
    EXPECT_FALSE(WinIsWindow(0, seen));
    // No template has this id, so nothing runs and the result is DID_ERROR instead of a command.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner_, testDlgProc, NULLHANDLE, 999, nullptr), DID_ERROR);
}

// When a desktop-owned dialog ends, the window that was active when it began
// is active again; when that one went away meanwhile, the main window (the
// oldest frame) is; and a window the user went to meanwhile stays active.
TEST_F(DialogTest, TheActivationGoesBackToTheWindowThatHadIt)
{
    enum class Meanwhile { nothing, noteGoes, userGoesToOther };
    for (Meanwhile meanwhile : {Meanwhile::nothing, Meanwhile::noteGoes, Meanwhile::userGoesToOther}) {
        SCOPED_TRACE(int(meanwhile));
        ULONG flags = FCF_TITLEBAR;
        // The order of creation matters: this frame has to be the oldest, because it is the one
        // expected when the note is gone.
        HWND main = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Main", 0, NULLHANDLE, 1, nullptr);
        HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Other", 0, NULLHANDLE, 2, nullptr);
        HWND note = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Note", 0, NULLHANDLE, 3, nullptr);
        // Makes the note the window to return to; it must be active before the dialog is loaded
        // and run.
        WinSetActiveWindow(HWND_DESKTOP, note);
        ASSERT_TRUE(load(ID_OUTPUTDIALOG));
        HWND d = dlg_;
        HWND activeWhileRunning = 0;
        run([&] {
            activeWhileRunning = WinQueryActiveWindow(HWND_DESKTOP);
            if (meanwhile == Meanwhile::noteGoes)
                WinDestroyWindow(note);
            if (meanwhile == Meanwhile::userGoesToOther)
                WinSetActiveWindow(HWND_DESKTOP, other);
            WinDismissDlg(d, DID_CANCEL);
        });
        EXPECT_EQ(activeWhileRunning, d);
        HWND expected = meanwhile == Meanwhile::noteGoes ? main : meanwhile == Meanwhile::userGoesToOther ? other : note;
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), expected);
        WinDestroyWindow(dlg_);
        dlg_ = 0;
        // In the noteGoes round the note was already destroyed while the dialog ran, so each
        // handle is checked first.
        for (HWND h : {main, other, note})
            if (WinIsWindow(0, h))
                WinDestroyWindow(h);
        pmauto::pump();
    }
}

TEST_F(DialogTest, TabWalksTheTabStopsAndArrowsStayInTheGroup)
{
    ASSERT_TRUE(load(ID_OUTPUTDIALOG));
    // The tab order from the first stop to the last; the focus is on IDC_OUTPUT_FILE right after
    // loading.
    const std::vector<USHORT> order = {IDC_OUTPUT_FILE,       IDC_OUTPUT_FILENAME, IDC_OUTPUT_FIND,
                                       IDC_OUTPUT_DEVICE,     IDC_OUTPUT_DEVICELIST, IDC_OUTPUT_HEADLINE,
                                       IDC_OUTPUT_OUTPUT,     DID_CANCEL};
    std::vector<USHORT> forward, backward;
    // The focus is noted before each Tab, so the list begins with the initial control and the
    // eighth press brings the focus round to it.
    for (size_t i = 0; i < order.size(); ++i) {
        forward.push_back(focusId());
        keyToFocus(Qt::Key_Tab);
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(focusId(), IDC_OUTPUT_FILE);   // round again
    // Here the focus is noted after each press and put in front: the first press goes from File
    // back to DID_CANCEL, the last reaches File again, and the list reads in forward order.
    for (size_t i = 0; i < order.size(); ++i) {
        keyToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.insert(backward.begin(), focusId());
    }
    EXPECT_EQ(backward, order);

    // A disabled control takes no focus.
    WinEnableWindow(WinWindowFromID(dlg_, IDC_OUTPUT_FIND), FALSE);
    EXPECT_FALSE(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_OUTPUT_FIND))->isEnabled());
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, IDC_OUTPUT_FILENAME));
    // With Find... disabled, Tab from the file name passes over it to Device.
    keyToFocus(Qt::Key_Tab);
    EXPECT_EQ(focusId(), IDC_OUTPUT_DEVICE);

    // The first group is the group box's: File, the name, Find... and Device.
    // Up from File wraps to Device, which an arrow key also checks.
    WinSendDlgItemMsg(dlg_, IDC_OUTPUT_FILE, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, IDC_OUTPUT_FILE));
    keyToFocus(Qt::Key_Up);
    EXPECT_EQ(focusId(), IDC_OUTPUT_DEVICE);
    EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_DEVICE), 1);
    EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_FILE), 0);
    // Down from Device, the last of the group, wraps to File and checks it, which also clears
    // Device.
    keyToFocus(Qt::Key_Down);
    EXPECT_EQ(focusId(), IDC_OUTPUT_FILE);
    EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_FILE), 1);
    keyToFocus(Qt::Key_Down);
    EXPECT_EQ(focusId(), IDC_OUTPUT_FILENAME);
    // Left and right stay with the field.
    keyToFocus(Qt::Key_Left);
    EXPECT_EQ(focusId(), IDC_OUTPUT_FILENAME);
}

TEST_F(DialogTest, ButtonsKeepTheirCheckAndNotifyTheOwner)
{
    ASSERT_TRUE(load(ID_OUTPUTDIALOG));
    auto* file = qobject_cast<QRadioButton*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_OUTPUT_FILE)));
    auto* device = qobject_cast<QRadioButton*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_OUTPUT_DEVICE)));
    auto* headline = qobject_cast<QCheckBox*>(pmcore::widgetOf(WinWindowFromID(dlg_, IDC_OUTPUT_HEADLINE)));
    ASSERT_TRUE(file && device && headline);

    // The three numbers are the checks expected after the step. Each step starts from the state
    // the one before left, so the order of the rows matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        USHORT file, device, headline;
    };
    HWND d = dlg_;
    const Step steps[] = {
        {"BM_CLICK File", [d] { WinSendDlgItemMsg(d, IDC_OUTPUT_FILE, BM_CLICK, MPFROMSHORT(TRUE), nullptr); }, 1, 0, 0},
        {"user clicks Device", [device] { device->click(); }, 0, 1, 0},
        {"user clicks Device again", [device] { device->click(); }, 0, 1, 0},
        {"BM_SETCHECK headline", [d] { WinSendDlgItemMsg(d, IDC_OUTPUT_HEADLINE, BM_SETCHECK, MPFROMSHORT(1), nullptr); },
         0, 1, 1},
        {"user clicks headline", [headline] { headline->click(); }, 0, 1, 0},
        {"BM_CLICK headline", [d] { WinSendDlgItemMsg(d, IDC_OUTPUT_HEADLINE, BM_CLICK, MPFROMSHORT(TRUE), nullptr); },
         0, 1, 1},
        {"space on File", [d] { sendKey(WinWindowFromID(d, IDC_OUTPUT_FILE), Qt::Key_Space, Qt::NoModifier, " "); },
         1, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_FILE), s.file);
        EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_DEVICE), s.device);
        EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_HEADLINE), s.headline);
        // The widget must agree with the answer to BM_QUERYCHECK after each step, whether the
        // change came by message or from the user.
        EXPECT_EQ(file->isChecked(), s.file == 1);
        EXPECT_EQ(device->isChecked(), s.device == 1);
        EXPECT_EQ(headline->isChecked(), s.headline == 1);
    }
    // Clicks tell the dialog; setting the check does not.
    size_t clicks = 0;
    // For WM_CONTROL, source holds the notification code, so notifications other than clicks are
    // passed over.
    for (const Seen& s : g_seen)
        if (s.msg == WM_CONTROL && s.source == BN_CLICKED)
            ++clicks;
    // Seven steps less BM_SETCHECK. The second click on Device counts although it changes no
    // check, and BM_CLICK counts like a user's click.
    EXPECT_EQ(clicks, 6u);
}

// The tilde marks the mnemonic letter, and it works in a text set after loading. Without Alt the
// letter belongs to the entry field; with Alt it checks Device and moves the focus there.
TEST_F(DialogTest, MnemonicPressesItsControl)
{
    ASSERT_TRUE(load(ID_OUTPUTDIALOG));
    WinSetWindowText(WinWindowFromID(dlg_, IDC_OUTPUT_DEVICE), "~Device");
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, IDC_OUTPUT_FILENAME));
    keyToFocus(Qt::Key_D, Qt::NoModifier, "d");     // typed into the field
    EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_DEVICE), 0);
    keyToFocus(Qt::Key_D, Qt::AltModifier, "d");
    EXPECT_EQ(checkOf(dlg_, IDC_OUTPUT_DEVICE), 1);
    EXPECT_EQ(focusId(), IDC_OUTPUT_DEVICE);
}

TEST_F(DialogTest, EntryFieldKeepsItsLimitAndSelection)
{
    ASSERT_TRUE(load(ID_OUTPUTDIALOG));
    HWND field = WinWindowFromID(dlg_, IDC_OUTPUT_FILENAME);
    auto* edit = qobject_cast<QLineEdit*>(pmcore::widgetOf(field));
    ASSERT_TRUE(edit);
    // Until told otherwise, 32 characters.
    WinSetWindowText(field, std::string(40, 'a').c_str());
    EXPECT_EQ(textOf(field).size(), 32u);

    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(260), nullptr);
    // 256 + 4 bytes fill the limit of 260 exactly, so the "xyz" added below is what gets cut off.
    std::string name = std::string(256, 'n') + ".txt";
    WinSetWindowText(field, (name + "xyz").c_str());
    EXPECT_EQ(textOf(field), name);
    EXPECT_EQ(edit->text().toStdString(), name);
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 260), nullptr);
    EXPECT_EQ(edit->selectedText().size(), 260);
    // Typing replaces the selection; the 261st character is refused.
    WinSetFocus(HWND_DESKTOP, field);
    keyToFocus(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(textOf(field), "b");
    // One byte short of the limit: the first z typed below still fits and the second does not.
    std::string short1 = name.substr(0, 259);
    WinSetWindowText(field, short1.c_str());
    // Moves the cursor to the end without selecting, so that the next key appends instead of
    // replacing.
    edit->end(false);
    keyToFocus(Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_EQ(textOf(field), short1 + "z");
    keyToFocus(Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_EQ(textOf(field), short1 + "z");
    MRESULT sel = WinSendMsg(field, EM_QUERYSEL, nullptr, nullptr);
    // The low half is the start of the selection. With nothing selected that is the cursor, which
    // the refused key must not have moved past 260.
    EXPECT_EQ(SHORT1FROMMR(sel), 260);
    // The limit counts bytes: a character whose two bytes do not fit is
    // refused where it is shown too, not only in the text the field holds.
    WinSetWindowText(field, short1.c_str());
    edit->end(false);
    // 259 bytes plus the two of this character would make 261, although it is only the 260th
    // character.
    keyToFocus(Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(textOf(field), short1);
    EXPECT_EQ(edit->text().toStdString(), short1);
}

}  // namespace

namespace {

// Searching from LIT_FIRST gives the selected row. The result comes back as an unsigned short; the
// cast makes it negative again for the comparison with LIT_NONE.
SHORT comboSelection(HWND combo)
{
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
}

TEST_F(DialogTest, DropDownListKeepsItsRowsAndSelection)
{
    ASSERT_TRUE(load(ID_OUTPUTDIALOG));
    HWND combo = WinWindowFromID(dlg_, IDC_OUTPUT_DEVICELIST);
    ASSERT_TRUE(combo);
    // The control's widget is a container here, and the Qt combo box is a child of it.
    auto* box = pmcore::widgetOf(combo)->findChild<QComboBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(comboSelection(combo), LIT_NONE);
    // Inserted at explicit indexes: "b" goes before "c".
    for (auto [index, text] : std::vector<std::pair<SHORT, const char*>>{{0, "a"}, {1, "c"}, {1, "b"}, {LIT_END, "d"}})
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMP(text));
    // The rows grow from a to a c, then a b c, and LIT_END appends d.
    std::vector<std::string> rows;
    for (int i = 0; i < 4; ++i) {
        char buf[16] = {};
        WinSendMsg(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(USHORT(i), sizeof(buf)), MPFROMP(buf));
        rows.emplace_back(buf);
        EXPECT_EQ(box->itemText(i).toStdString(), buf);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "b", "c", "d"}));

    struct Step {
        SHORT select;
        SHORT expected;
    };
    // Rows 0 to 3 exist. Selecting 7 or -1 is refused and leaves row 2 selected, so neither clears
    // the selection.
    for (Step s : {Step{2, 2}, Step{7, 2}, Step{-1, 2}, Step{0, 0}}) {
        SCOPED_TRACE(s.select);
        WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(s.select)), MPFROMSHORT(TRUE));
        EXPECT_EQ(comboSelection(combo), s.expected);
        EXPECT_EQ(box->currentIndex(), s.expected);
    }
    EXPECT_EQ(textOf(combo), "a");
    // The user picks a row.
    box->setCurrentIndex(3);
    // A change made in the widget must reach the control's own state and tell the dialog, with
    // CBN_LBSELECT as the latest record.
    EXPECT_EQ(comboSelection(combo), 3);
    EXPECT_EQ(textOf(combo), "d");
    EXPECT_EQ(g_seen.back().msg, WM_CONTROL);
    EXPECT_EQ(g_seen.back().source, CBN_LBSELECT);
    // FALSE takes the selection away from the row, which leaves none: LIT_NONE for the control, -1
    // for Qt.
    WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(FALSE));
    EXPECT_EQ(comboSelection(combo), LIT_NONE);
    EXPECT_EQ(box->currentIndex(), -1);

    // The list drops down from a control on the screen, and this test never runs the dialog's
    // loop, so it shows the dialog itself.
    WinShowWindow(dlg_, TRUE);
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(FALSE), nullptr);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
}

}  // namespace
