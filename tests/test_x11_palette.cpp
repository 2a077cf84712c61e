// The palettes on a real X server with a window manager: opened from the main
// window's system menu, dragged from with the mouse (and Ctrl) onto an
// auto-hide note, which stays shown and keeps what was dropped.
#include "support/notesfile.h"
#include "support/tempdir.h"
#include "support/xsession.h"

#include <QProcess>
#include <QPoint>
#include <QThread>

#include <csignal>
#include <cstring>
#include <map>

namespace {

class PaletteOnX11Test : public TempDirTest {
protected:
    // The window's place and size as the X server has them.
    std::map<QString, int> geometry(const QString& id) const
    {
        std::map<QString, int> g;
        for (const QString& line : x_.run("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            QStringList kv = line.split('=');
            if (kv.size() == 2)
                g[kv[0]] = kv[1].toInt();
        }
        return g;
    }
    QString window(const QString& name) const
    {
        QString id;
        waitUntil([&] { return !(id = x_.run("xdotool", {"search", "--name", name}).split('\n').last()).isEmpty(); });
        return id;
    }
    void xdo(const QStringList& args) const { x_.run("xdotool", args); }
    void drag(QPoint from, QPoint to, const char* key = nullptr) const
    {
        if (key)
            xdo({"keydown", key});
        xdo({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        QThread::msleep(200);
        xdo({"mousemove", QString::number(from.x() + 12), QString::number(from.y() + 12)});
        QThread::msleep(200);
        xdo({"mousemove", QString::number(to.x() - 10), QString::number(to.y() - 10)});
        QThread::msleep(200);
        xdo({"mousemove", QString::number(to.x()), QString::number(to.y())});
        QThread::msleep(300);
        xdo({"mouseup", "1"});
        if (key)
            xdo({"keyup", key});
        QThread::msleep(400);
    }

    // Velko with one note at X (400, 318), 220 x 150, and its windows up.
    void startVelko(bool autoHide)
    {
        AppearanceFields a = plainNote(400, 300, 220, 150);   // PM's y from the bottom
        a.autoHide = autoHide;
        writeFile("velko.not",
                  NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "drop here").bytes());
        QProcessEnvironment env = x_.env();
        env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");   // the palettes as they come
        velko_.setProcessEnvironment(env);
        velko_.setWorkingDirectory(dir_.path());
        velko_.start(VELKO_PATH, {});
        ASSERT_TRUE(velko_.waitForStarted(10000));
        window("^Velko$");
        window("^Note #1$");
        QThread::msleep(500);
    }
    // SIGTERM saves, as a logout does.
    void stopVelko()
    {
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(velko_.processId()); }));
        ::kill(pid_t(velko_.processId()), SIGTERM);
        ASSERT_TRUE(velko_.waitForFinished(15000));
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

    XSession x_;
    QProcess velko_;
};

TEST_F(PaletteOnX11Test, DraggingColoursOntoAnAutoHideNoteSetsThemAndTheNoteStaysShown)
{
    if (QString why = x_.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startVelko(true);
    QString main = window("^Velko$");
    ASSERT_FALSE(main.isEmpty());

    // The main window's system menu: the icon at the left of its title bar;
    // the palettes are its last two items.
    auto g = geometry(main);
    xdo({"mousemove", QString::number(g["X"] + 10), QString::number(g["Y"] + 10), "click", "1"});
    QThread::msleep(500);
    xdo({"key", "Up", "Up", "Return"});
    xdo({"keyup", "Up", "Return"});
    QString palette = window("^Colour palette$");
    ASSERT_FALSE(palette.isEmpty());
    xdo({"windowmove", palette, "40", "430"});
    QThread::msleep(500);

    // The note becomes the active window; using the palette leaves it so.
    xdo({"mousemove", "510", "400", "click", "1"});
    QThread::msleep(500);
    auto p = geometry(palette);
    auto swatch = [&](int i) { return QPoint(p["X"] + 23 + (i % 8) * 29, p["Y"] + 8 + (i / 8) * 29); };
    drag(swatch(5), {510, 400});            // 0xD0E0FF
    drag(swatch(14), {510, 400}, "ctrl");   // 0xC00000, as the text colour

    stopVelko();
    EXPECT_EQ(savedNote(16), 0u) << "the auto-hide note was not minimized by the palette";
    EXPECT_EQ(savedNote(56), 0xD0E0FFu) << "background";
    EXPECT_EQ(savedNote(60), 0xC00000u) << "text colour, dropped with Ctrl";
}

TEST_F(PaletteOnX11Test, AColourDraggedFromAnotherQtProgramColoursTheNote)
{
    if (QString why = x_.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startVelko(false);
    QProcess picker;
    picker.setProcessEnvironment(x_.env());
    picker.start(COLOUR_DRAGGER_PATH, {});
    ASSERT_TRUE(picker.waitForStarted(10000));
    QString source = window("^Colour source$");
    ASSERT_FALSE(source.isEmpty());
    QThread::msleep(500);
    auto g = geometry(source);
    drag({g["X"] + 60, g["Y"] + 60}, {510, 400});
    picker.kill();
    picker.waitForFinished(5000);
    stopVelko();
    EXPECT_EQ(savedNote(56), 0x123456u) << "background";
    EXPECT_EQ(savedNote(66), 9u) << "the text is still the 9 bytes of \"drop here\": the colour's name was not typed";
}

}  // namespace
