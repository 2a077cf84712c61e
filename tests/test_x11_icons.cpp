// Minimized frames' icons on a real desktop, under every window manager of
// the table: they never hold the keys unless clicked, they lie inside the
// work area and follow it, and they go where Velko's own windows leave them
// free to be clicked.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QRegularExpression>

#include <cstring>

#ifdef VELKO_TEST_XCB
#include <xcb/xcb.h>
#endif

namespace {

class X11Icons : public X11ManagerTest {
protected:
    // Note #1 "alpha" shown, note #2 "bravo" stored minimized.
    void startShownAndMinimized()
    {
        AppearanceFields a = plainNote(300, 300, 300, 200);
        AppearanceFields b = plainNote(500, 300, 300, 200);
        b.minimized = 1;
        startWithNotes({{a, "alpha"}, {b, "bravo"}});
        ASSERT_TRUE(waitFor([&] { return !icon("^Note #2$").isEmpty(); }));
    }

    // Whether the active window is one of the program's icons.
    bool anIconIsActive() const
    {
        QString active = activeWindow();
        return !active.isEmpty() && geometry(active).size() == QSize(76, 60);
    }

    // For a while, no icon becomes the active window.
    bool noIconTurnsActive(int ms = 1500) const
    {
        bool seen = false;
        waitFor(
            [&] {
                seen = seen || anIconIsActive();
                return seen;
            },
            ms);
        return !seen;
    }

    // The work area of the first desktop, in X coordinates.
    QRect workArea() const
    {
        QString out = run("xprop", {"-root", "_NET_WORKAREA"});
        QRegularExpression numbers(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))");
        QRegularExpressionMatch m = numbers.match(out);
        if (!m.hasMatch())
            return {};
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }

    std::string describe(const QString& window) const
    {
        QRect g = geometry(window);
        return QString("%1 at %2,%3 %4x%5").arg(window).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).toStdString();
    }
};

// At start-up a stored-minimized note's icon does not take the keys, nor
// when the window manager is asked to activate it; the keys reach the
// window the user activated.
TEST_P(X11Icons, AtStartUpTheKeysStayWithRealWindows)
{
    startShownAndMinimized();
    QString ic = icon("^Note #2$");
    EXPECT_TRUE(noIconTurnsActive()) << "active: " << describe(activeWindow());
    // The icon tells every window manager that it takes no input.
    EXPECT_TRUE(run("xprop", {"-id", ic, "WM_HINTS"}).contains("input or input focus: False"))
        << run("xprop", {"-id", ic, "WM_HINTS"}).toStdString();
    EXPECT_FALSE(run("xprop", {"-id", ic, "WM_PROTOCOLS"}).contains("WM_TAKE_FOCUS"));

    QString note = frame("^Note #1$");
    run("wmctrl", {"-i", "-a", note});
    ASSERT_TRUE(waitFor([&] { return isActive(note); }));
    type("one");
    // Asked for the icon, the window manager has nothing to give the keys to.
    run("wmctrl", {"-i", "-a", ic});
    EXPECT_TRUE(noIconTurnsActive(1000));
    type("two");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("onetwoalpha") || notes.contains("alphaonetwo")) << notes.toStdString();
}

// Clicked, an icon is the active window, as the minimized frame is; once
// another window is active it takes no input again. A double click restores
// the note, which gets the keys.
TEST_P(X11Icons, AClickActivatesAnIconAndADoubleClickRestoresItsNote)
{
    startShownAndMinimized();
    QString ic = icon("^Note #2$");
    click(ic, 38, 30);
    EXPECT_TRUE(waitFor([&] { return isActive(ic); })) << "active: " << describe(activeWindow());
    QString note = frame("^Note #1$");
    click(note, 150, 120);
    ASSERT_TRUE(waitFor([&] { return isActive(note); }));
    EXPECT_TRUE(waitFor([&] { return run("xprop", {"-id", ic, "WM_HINTS"}).contains("input or input focus: False"); }));
    click(ic, 38, 30, 1, 2);
    ASSERT_TRUE(waitFor([&] { return !frame("^Note #2$").isEmpty(); }));
    QString restored = frame("^Note #2$");
    EXPECT_TRUE(waitFor([&] { return isActive(restored); })) << "active: " << describe(activeWindow());
    type("back");
    QByteArray notes = savedNotes();
    EXPECT_TRUE(notes.contains("backbravo") || notes.contains("bravoback")) << notes.toStdString();
}

// A note hidden from its menu leaves the keys to a real window, and Alt+X
// in the main window then ends the program.
TEST_P(X11Icons, AfterAMinimizeAltXInTheMainWindowEndsTheProgram)
{
    startShownAndMinimized();
    QString note = frame("^Note #1$");
    click(note, 150, 120);
    ASSERT_TRUE(waitFor([&] { return isActive(note); }));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("i");   // "H~ide", whose letter "Product ~information" shares
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !icon("^Note #1$").isEmpty() && frame("^Note #1$").isEmpty(); }));
    EXPECT_TRUE(noIconTurnsActive()) << "active: " << describe(activeWindow());
    QString main = frame("^Velko$");
    click(main, 50, 60);
    ASSERT_TRUE(waitFor([&] { return isActive(main); }));
    key("alt+x");
    EXPECT_TRUE(velko_->waitForFinished(10000)) << "Alt+X did not end the program";
}

// Icons start at the lower left of the work area (inside a panel's edge)
// and move when the work area changes.
TEST_P(X11Icons, LieInsideTheWorkAreaAndFollowIt)
{
#ifndef VELKO_TEST_XCB
    GTEST_SKIP() << "built without xcb: no panel can be made";
#else
    startShownAndMinimized();
    QString ic = icon("^Note #2$");
    auto inside = [&](const QRect& area) {
        QRect g = geometry(ic);
        return area.isValid() && area.contains(g) && g.bottom() == area.bottom();
    };
    QRect before = workArea();
    EXPECT_TRUE(waitFor([&] { return inside(before); })) << describe(ic);
    if (manager() == "icewm") {
        EXPECT_LT(before.height(), 768) << "icewm's task bar takes no room";
    }

    // A panel along the bottom, as a desktop's dock would be.
    xcb_connection_t* c = xcb_connect(x_.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    constexpr uint32_t panel = 90;
    uint16_t w = screen->width_in_pixels, h = screen->height_in_pixels;
    xcb_window_t dock = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, screen->root, 0, int16_t(h - panel), w, panel, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_atom_t dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dockType);
    const uint32_t strut[4] = {0, 0, 0, panel};
    const uint32_t partial[12] = {0, 0, 0, panel, 0, 0, 0, 0, 0, 0, 0, uint32_t(w - 1)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        partial);
    xcb_map_window(c, dock);
    xcb_flush(c);

    ASSERT_TRUE(waitFor([&] { return workArea() != before; })) << manager().toStdString() << " ignores the panel";
    QRect shrunk = workArea();
    EXPECT_LE(shrunk.bottom(), h - 1 - int(panel));
    EXPECT_TRUE(waitFor([&] { return inside(shrunk); })) << describe(ic);

    xcb_destroy_window(c, dock);
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] { return workArea() == before; }));
    EXPECT_TRUE(waitFor([&] { return inside(before); })) << describe(ic);
    xcb_disconnect(c);
#endif
}

// A new user's notes open over the lower left corner, where the main window
// is too: each note set to auto-hide goes to an icon lies where neither covers it, and
// clicking it brings the note back.
TEST_P(X11Icons, ANewUsersAutoHiddenNoteCanBeClickedBack)
{
    startVelko();
    QString main = frame("^Velko$");
    // A new note has no title yet: it is the program's one new window.
    auto windows = [&] {
        QString pid = QString::number(velko_->processId());
        QStringList out;
        for (const QString& w : run("xdotool", {"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts))
            if (!run("xwininfo", {"-id", w}).contains("Override Redirect State: yes"))
                out << w;
        return out;
    };
    auto newWindow = [&](const QStringList& known, bool anIcon) {
        QString found;
        waitFor([&] {
            for (const QString& w : windows())
                if (!known.contains(w) && (geometry(w).size() == QSize(76, 60)) == anIcon)
                    found = w;
            return !found.isEmpty();
        });
        return found;
    };
    QStringList known{main}, icons;
    QString note;
    for (int i = 0; i < 2; ++i) {
        click(main, 50, 60, 3);   // the main menu, then "~New note"
        ASSERT_TRUE(waitForMenus());
        key("n");
        note = newWindow(known, false);
        ASSERT_FALSE(note.isEmpty()) << "no new note";
        known << note;
        run("wmctrl", {"-i", "-a", note});
        ASSERT_TRUE(waitFor([&] { return isActive(note); }));
        key("shift+F10");   // "Auto~hide", after "~Horizontal scrollbar"
        ASSERT_TRUE(waitForMenus());
        key("h");
        key("h");
        key("Return");
        ASSERT_TRUE(waitForMenus(0));
        // The program still holds the activation it gave the new note for a
        // moment (a manager's hand-over in that time is undone): the click
        // comes once that has passed, as a user's would.
        EXPECT_TRUE(holdsFor([&] { return isActive(note); }, 1600));
        click(main, 50, 60);   // the auto-hiding note goes to its icon
        QString ic = newWindow(known, true);
        ASSERT_FALSE(ic.isEmpty()) << "no icon";
        ASSERT_TRUE(waitFor([&] { return !windows().contains(note); }));
        known << ic;
        icons << ic;
    }
    QRect area = workArea();
    QStringList covering{main};
    for (const QString& ic : icons) {
        EXPECT_TRUE(area.contains(geometry(ic))) << describe(ic);
        for (const QString& w : covering)
            EXPECT_FALSE(geometry(ic).intersects(geometry(w))) << describe(ic) << " under " << describe(w);
        covering << ic;
    }
    // Both new notes open over the first slots: their icons lie beyond them.
    EXPECT_FALSE(geometry(icons.first()).intersects(QRect(0, 768 - 100, 100, 100))) << describe(icons.first());
    QRect slot = geometry(icons.last());
    click(icons.last(), 38, 30);
    EXPECT_TRUE(waitFor([&] { return windows().contains(note) && isActive(note); }));
    EXPECT_TRUE(waitFor([&] { return !windows().contains(icons.last()); }));

    // The main window now lies over the icon's old slot: hidden again from
    // its menu, the note goes to another one.
    run("xdotool", {"windowmove", "--sync", main, QString::number(slot.x()), QString::number(768 - 200)});
    ASSERT_TRUE(waitFor([&] { return geometry(main).intersects(slot); })) << describe(main);
    ASSERT_TRUE(isActive(note));
    key("shift+F10");
    ASSERT_TRUE(waitForMenus());
    key("i");   // "H~ide", whose letter "Product ~information" shares
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !windows().contains(note); }))
        << "active: " << describe(activeWindow()) << "; main " << describe(main) << "; note " << describe(note);
    ASSERT_TRUE(waitFor([&] { return windows().contains(icons.last()); }));
    EXPECT_FALSE(geometry(icons.last()).intersects(geometry(main)))
        << describe(icons.last()) << " under " << describe(main);
}

VELKO_X11_MANAGERS(X11Icons);

}  // namespace
