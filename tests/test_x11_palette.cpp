// The palettes on a real X server with a window manager: opened from the main
// window's system menu, dragged from with the mouse (and Ctrl) onto an
// auto-hide note, which stays shown and keeps what was dropped.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QPoint>

#include <cstring>

namespace {

class PaletteOnX11Test : public X11Test {
protected:
    // Presses button 1 at from, moves to to and releases, with key held when
    // given; at the pace of a hand, so that the drag starts and the target
    // sees the colour pass over it.
    void drag(QPoint from, QPoint to, const char* key = nullptr) const
    {
        auto at = [](int x, int y) { return QStringList{"mousemove", QString::number(x), QString::number(y)}; };
        if (key)
            run("xdotool", {"keydown", key});
        run("xdotool", at(from.x(), from.y()) + QStringList{"mousedown", "1", "sleep", "0.2"});
        run("xdotool", at(from.x() + 12, from.y() + 12) + QStringList{"sleep", "0.2"});
        run("xdotool", at(to.x() - 10, to.y() - 10) + QStringList{"sleep", "0.2"});
        run("xdotool", at(to.x(), to.y()) + QStringList{"sleep", "0.3", "mouseup", "1"});
        if (key)
            run("xdotool", {"keyup", key});
    }

    // Velko with one note at X (400, 318), 220 x 150, and its windows up.
    void startVelko(bool autoHide)
    {
        AppearanceFields a = plainNote(400, 300, 220, 150);   // PM's y from the bottom
        a.autoHide = autoHide;
        writeFile("velko.not",
                  NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "drop here").bytes());
        env_.insert("XDG_CONFIG_HOME", dir_.path() + "/config");   // the palettes as they come
        X11Test::startVelko({"^Note #1$"});
    }
    // Whether the note's background, below its text, shows the colour; where
    // the server gives no pixels, only the saved file tells.
    bool noteBackground(long colour) const
    {
        long shown = pixel(frame("^Note #1$"), 110, 120);
        return shown < 0 || shown == colour;
    }
    // A 32-bit field of the saved note's record, from its appearance block.
    uint32_t savedNote(int offset) const
    {
        QByteArray file = readFile("velko.not");
        const int at = 19 + 66 + 2 + offset;   // signature, the template without a font, the number
        uint32_t v = 0xFFFFFFFF;
        if (file.size() >= at + 4)
            std::memcpy(&v, file.constData() + at, 4);
        return v;
    }
};

TEST_F(PaletteOnX11Test, DraggingColoursOntoAnAutoHideNoteSetsThemAndTheNoteStaysShown)
{
    startVelko(true);
    QString main = frame("^Velko$");
    ASSERT_FALSE(main.isEmpty());

    // The main window's system menu: the icon at the left of its title bar;
    // the palettes are its last two items.
    click(main, 10, 10);
    ASSERT_TRUE(waitForMenus());
    key("Up");
    key("Up");
    key("Return");
    QString palette = waitForWindow("^Colour palette$");
    ASSERT_FALSE(palette.isEmpty());
    run("xdotool", {"windowmove", "--sync", palette, "40", "430"});

    // The note becomes the active window; using the palette leaves it so.
    run("xdotool", {"mousemove", "510", "400", "click", "1"});
    ASSERT_TRUE(waitFor([&] { return isActive(frame("^Note #1$")); }));
    QRect p = geometry(palette);
    auto swatch = [&](int i) { return QPoint(p.x() + 23 + (i % 8) * 29, p.y() + 8 + (i / 8) * 29); };
    drag(swatch(5), {510, 400});   // 0xD0E0FF
    ASSERT_TRUE(waitFor([&] { return noteBackground(0xD0E0FF); }));
    drag(swatch(14), {510, 400}, "ctrl");   // 0xC00000, as the text colour
    // No pixel is sure to show the text colour: the autosave after the
    // drop shows that it arrived.
    EXPECT_TRUE(waitFor([&] { return savedNote(60) == 0xC00000u; }, 15000));

    stopVelko();
    EXPECT_EQ(savedNote(16), 0u) << "the auto-hide note was not minimized by the palette";
    EXPECT_EQ(savedNote(56), 0xD0E0FFu) << "background";
    EXPECT_EQ(savedNote(60), 0xC00000u) << "text colour, dropped with Ctrl";
}

TEST_F(PaletteOnX11Test, AColourDraggedFromAnotherQtProgramColoursTheNote)
{
    startVelko(false);
    QProcess picker;
    picker.setProcessEnvironment(env_);
    picker.start(COLOUR_DRAGGER_PATH, {});
    ASSERT_TRUE(picker.waitForStarted(10000));
    QString source = waitForWindow("^Colour source$");
    ASSERT_FALSE(source.isEmpty());
    ASSERT_TRUE(waitFor([&] { return stacking().contains(source); })) << "placed by the window manager";
    QRect g = geometry(source);
    drag({g.x() + 60, g.y() + 60}, {510, 400});
    ASSERT_TRUE(waitFor([&] { return noteBackground(0x123456); }));
    picker.kill();
    picker.waitForFinished(5000);
    stopVelko();
    EXPECT_EQ(savedNote(56), 0x123456u) << "background";
    EXPECT_EQ(savedNote(66), 9u) << "the text is still the 9 bytes of \"drop here\": the colour's name was not typed";
}

}  // namespace
