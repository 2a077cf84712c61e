// Activation and keyboard focus of notes on a real desktop: what the window
// manager activates is the user's choice and gets the keys; the platform's
// own passing windows (icons, tracking) neither take nor lose it.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11Activation : public X11Test {
protected:
    // Note #1 "alpha" at the left, note #2 "bravo" at the right; #2 auto-hides when asked.
    void startTwoNotes(bool secondAutoHides)
    {
        AppearanceFields a = plainNote(100, 300, 300, 200);
        AppearanceFields b = plainNote(500, 300, 300, 200);
        b.autoHide = secondAutoHides ? 1 : 0;
        startWithNotes({{a, "alpha"}, {b, "bravo"}});
        // The main window starts over the row of icons; out of their way.
        QString main = frame("^Velko$");
        run("xdotool", {"windowmove", "--sync", main, "800", "100"});
        a_ = frame("^Note #1$");
        b_ = frame("^Note #2$");
    }

    // Clicks into the text of a note, which activates it.
    void clickInto(const QString& note)
    {
        click(note, 150, 120);
        EXPECT_TRUE(waitFor([&] { return isActive(note); })) << dump();
    }

    std::string dump()
    {
        QString out = "active " + activeWindow() + "\n";
        for (QString w : visibleWindows("."))
            out += w + " " + run("xdotool", {"getwindowname", w}) + " " + QString::number(geometry(w).width()) + "\n";
        return out.toStdString();
    }

    QString a_, b_;
};

// Activated as Alt+Tab does (xdotool) or as a task bar or pager asks the
// window manager (wmctrl), a note gets the keys.
class X11WindowManagerActivation : public X11Activation, public ::testing::WithParamInterface<const char*> {};

TEST_P(X11WindowManagerActivation, GivesTheKeysToTheNote)
{
    startTwoNotes(false);
    clickInto(a_);
    if (QString(GetParam()) == "wmctrl")
        run("wmctrl", {"-i", "-a", b_});
    else
        activate(b_);
    ASSERT_TRUE(waitFor([&] { return isActive(b_); }));
    type("typed");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("typedbravo") || notes.contains("bravotyped")) << notes.toStdString();
    EXPECT_FALSE(notes.contains("typedalpha") || notes.contains("alphatyped"));
}

INSTANTIATE_TEST_SUITE_P(XdotoolAndWmctrl, X11WindowManagerActivation, ::testing::Values("xdotool", "wmctrl"));

// Clicking an auto-hidden note's icon, once or twice, brings it back to stay.
class X11IconClicks : public X11Activation, public ::testing::WithParamInterface<int> {};

TEST_P(X11IconClicks, BringAnAutoHiddenNoteBack)
{
    startTwoNotes(true);
    clickInto(b_);
    clickInto(a_);
    ASSERT_TRUE(waitFor([&] { return !icon("^Note #2$").isEmpty() && frame("^Note #2$").isEmpty(); })) << dump();
    click(icon("^Note #2$"), 38, 30, 1, GetParam());
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Note #2$")); })) << dump();
    // It stays: the window manager handing the focus back to #1 when the icon goes is not the user's.
    EXPECT_TRUE(holdsFor([&] { return isActive(frame("^Note #2$")); }, 500)) << dump();
    EXPECT_TRUE(icon("^Note #2$").isEmpty());
    type("back");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("backbravo") || notes.contains("bravoback")) << notes.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnceOrTwice, X11IconClicks, ::testing::Values(1, 2));

TEST_F(X11Activation, MovingANoteByItsTextKeepsItActive)
{
    startTwoNotes(true);
    clickInto(a_);
    clickInto(b_);
    QRect before = geometry(b_);
    drag(b_, 150, 120, 40, 40, 3);   // PM's button 2 is the right one
    ASSERT_TRUE(waitFor([&] {
        QRect now = geometry(b_);
        return now.x() >= before.x() + 20 && now.y() >= before.y() + 20;
    })) << "at " << geometry(b_).x() << "," << geometry(b_).y();
    EXPECT_TRUE(holdsFor([&] { return !frame("^Note #2$").isEmpty(); }, 500)) << "the auto-hiding note hid after its move";
    EXPECT_TRUE(isActive(b_));
    type("moved");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("movedbravo") || notes.contains("bravomoved")) << notes.toStdString();
}

// A title bar hidden while its note was active and shown again while another
// window is active is drawn as inactive, like the title bar of a note that
// was never active.
TEST_F(X11Activation, ATitleBarShownAgainFollowsItsNotesActivation)
{
    startTwoNotes(false);
    auto titleColour = [&](const QString& note) { return pixel(note, 40, 10); };
    long inactive = titleColour(b_);
    if (inactive < 0)
        GTEST_SKIP() << "no pixels can be read from the X server";
    clickInto(a_);
    ASSERT_TRUE(waitFor([&] { return titleColour(a_) != inactive; })) << "an active note's title bar is highlighted";
    key("shift+F10");   // the note's menu: "~Titlebar" hides it
    key("t");
    ASSERT_TRUE(waitFor([&] { return titleColour(a_) != titleColour(b_); }));
    QString main = frame("^Velko$");
    activate(main);
    ASSERT_TRUE(waitFor([&] { return isActive(main); }));
    key("space");       // selects the entry of note #1, then "~For selected", "~Titlebar": On
    key("shift+F10");
    key("f");
    key("t");
    EXPECT_TRUE(waitFor([&] { return titleColour(a_) == inactive; }))
        << std::hex << titleColour(a_) << " instead of " << inactive;
    EXPECT_TRUE(isActive(main));
}

// Auto-hide acts on the activation: a shown auto-hiding note stays while it
// is active, however long, and minimizes once another window is activated.
TEST_F(X11Activation, AnAutoHidingNoteMinimizesWhenAnotherWindowIsActivated)
{
    startTwoNotes(true);
    clickInto(b_);
    ASSERT_TRUE(waitFor([&] { return isActive(b_); }));
    EXPECT_TRUE(holdsFor([&] { return !frame("^Note #2$").isEmpty() && isActive(b_); }, 500)) << "hid while active";
    EXPECT_TRUE(icon("^Note #2$").isEmpty());
    activate(a_);
    EXPECT_TRUE(waitFor([&] { return !icon("^Note #2$").isEmpty() && frame("^Note #2$").isEmpty(); }));
    EXPECT_TRUE(isActive(a_));
    EXPECT_FALSE(frame("^Note #1$").isEmpty()) << "the note without auto-hide stays";
}

}  // namespace
