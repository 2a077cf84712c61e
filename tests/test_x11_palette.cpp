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

    XSession x_;
};

TEST_F(PaletteOnX11Test, DraggingColoursOntoAnAutoHideNoteSetsThemAndTheNoteStaysShown)
{
    if (QString why = x_.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppearanceFields a = plainNote(400, 300, 220, 150);   // PM's y from the bottom: X top 318
    a.autoHide = 1;
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "drop here").bytes());
    QProcess velko;
    QProcessEnvironment env = x_.env();
    env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");   // the palettes as they come
    velko.setProcessEnvironment(env);
    velko.setWorkingDirectory(dir_.path());
    velko.start(VELKO_PATH, {});
    ASSERT_TRUE(velko.waitForStarted(10000));
    QString main = window("^Velko$");
    ASSERT_FALSE(main.isEmpty());
    window("^Note #1$");
    QThread::msleep(500);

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

    ::kill(pid_t(velko.processId()), SIGTERM);
    ASSERT_TRUE(velko.waitForFinished(15000));
    QByteArray file = readFile("velko.not");
    const int defaultBlock = 19 + 66;   // no font in the template
    ASSERT_GE(file.size(), defaultBlock + 2 + 66);
    const char* note = file.constData() + defaultBlock + 2;
    auto u32 = [&](int offset) {
        uint32_t v;
        std::memcpy(&v, note + offset, 4);
        return v;
    };
    EXPECT_EQ(u32(16), 0u) << "the auto-hide note was not minimized by the palette";
    EXPECT_EQ(u32(56), 0xD0E0FFu) << "background";
    EXPECT_EQ(u32(60), 0xC00000u) << "text colour, dropped with Ctrl";
}

}  // namespace
