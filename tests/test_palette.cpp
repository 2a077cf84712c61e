// The colour and font palettes: opened from every system menu, their drops
// on a note's text and on the list, and what the next start shows of them.
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/frame/sysmenubutton.h"
#include "platform/kernel/wincore.h"
#include "platform/pm.h"
#include "platform/shell/colourpalette.h"
#include "platform/shell/fontpalette.h"
#include "store/notestore.h"

#include <QApplication>
#include <QColorDialog>
#include <QDropEvent>
#include <QFile>
#include <QFontDialog>
#include <QMenu>
#include <QMimeData>

#include <memory>

namespace {

// Delivers a drop in the middle of a window's widget as Qt does: to the
// widget under the point that accepts drops, or its nearest such ancestor.
bool dropOn(HWND hwnd, QMimeData* data, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The events below only borrow the data, so it must outlive all three of them. Ownership is
    // taken here, which frees it on each early return too; a caller passes a fresh object and does
    // not touch it afterwards.
    std::unique_ptr<QMimeData> owned(data);
    QWidget* target = pmcore::widgetOf(hwnd);
    if (!target)
        return false;
    QWidget* top = target->window();
    QPoint inTop = target->mapTo(top, target->rect().center());
    QWidget* w = top->childAt(inTop);
    // childAt() gives null where no child covers the point, and the search then starts at the top
    // window itself. It climbs parent by parent and ends with null after the window, so a null w
    // means that nothing there takes drops.
    for (w = w ? w : top; w && !w->acceptDrops(); w = w->isWindow() ? nullptr : w->parentWidget()) {
    }
    if (!w)
        return false;
    QPointF p = w->mapFrom(top, inTop);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // A widget that refuses the enter or the move gets no drop, as in a real drag. The position is
    // in the coordinates of the widget that receives it, which may be an ancestor of the target.
    QDragEnterEvent enter(p.toPoint(), actions, data, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(p.toPoint(), actions, data, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(p, actions, data, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

// What a window reports about its colours and font. The colours start at a value that no test
// expects, so a query that writes nothing fails the comparison instead of passing by chance.
struct Looks {
    ULONG background = 0xDEAD;
    ULONG foreground = 0xDEAD;
    std::string font;
};

Looks looksOf(HWND hwnd)
{
    Looks l;
    char font[64] = {};
    WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &l.background, 0);
    WinQueryPresParam(hwnd, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &l.foreground, 0);
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, 0);
    l.font = font;
    return l;
}

class PaletteTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        // The palettes keep their changes in the user's configuration: the
        // test's own one, fresh.
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toLocal8Bit());
        // The variable has to be in place before the program starts and the palettes open, or they
        // would work with the configuration of whoever runs the tests.
        start();
        store()->newNote();
        pump();
        colours_ = ColourPalette::open();
        fonts_ = FontPalette::open();
    }
    void TearDown() override
    {
        // Asked through existing() and not through the members, because a test may have deleted
        // the palettes and opened others; deleting null does nothing.
        delete ColourPalette::existing();
        delete FontPalette::existing();
        VelkoAppTest::TearDown();
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    // Both handles are looked up at each call. restart() builds new windows, so a handle kept from
    // before it must not be used again.
    HWND noteEdit() const { return store()->slots[0]->window->edit; }
    HWND listBox() const { return list()->listBox; }

    // The palettes' own swatch and sample of the given colour or font.
    QMimeData* swatch(QRgb rgb) const
    {
        // QColor::rgb() reports full alpha, so the argument gets it too: 0xD0E0FF is compared as
        // 0xFFD0E0FF. The caller owns the data, and dropOn() takes it over.
        for (int i = 0; i < colours_->count(); ++i)
            if (colours_->colour(i).rgb() == (rgb | 0xFF000000))
                return colours_->dragData(i);
        ADD_FAILURE() << "no swatch " << std::hex << rgb;
        return new QMimeData;
    }
    QMimeData* sample(const QString& nameSize) const
    {
        for (int i = 0; i < fonts_->count(); ++i)
            if (fonts_->nameSize(i) == nameSize)
                return fonts_->dragData(i);
        ADD_FAILURE() << "no sample " << nameSize.toStdString();
        return new QMimeData;
    }

    // Set once in SetUp. A test that deletes the palettes has to go through open() or existing()
    // from then on, since these two are not updated.
    ColourPalette* colours_ = nullptr;
    FontPalette* fonts_ = nullptr;
    QByteArray oldConfig_;
};

TEST_F(PaletteTest, DropsOnANoteAndOnTheListAreSavedAndComeBack)
{
    const Looks note0 = looksOf(noteEdit());
    const Looks list0 = looksOf(listBox());
    ASSERT_EQ(note0.background, 0xFFFFDDu);

    ASSERT_TRUE(dropOn(noteEdit(), swatch(0xD0E0FF)));
    ASSERT_TRUE(dropOn(noteEdit(), swatch(0x800000), Qt::ControlModifier));
    ASSERT_TRUE(dropOn(noteEdit(), sample("12.Monospace")));
    ASSERT_TRUE(dropOn(listBox(), swatch(0x404040)));
    ASSERT_TRUE(dropOn(listBox(), swatch(0xFFFF99), Qt::ControlModifier));
    ASSERT_TRUE(dropOn(listBox(), sample("10.Serif")));
    // The widgets draw with them at once.
    EXPECT_EQ(pmcore::widgetOf(noteEdit())->palette().color(QPalette::Base), QColor(0xD0, 0xE0, 0xFF));
    EXPECT_EQ(pmcore::widgetOf(listBox())->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0x99));

    // From here on the windows are new ones, so what they report comes from the saved state and
    // not from the drops.
    restart();
    Looks note = looksOf(noteEdit());
    EXPECT_EQ(note.background, 0xD0E0FFu);
    EXPECT_EQ(note.foreground, 0x800000u) << "Ctrl drops the text colour";
    EXPECT_EQ(note.font, "12.Monospace");
    Looks lb = looksOf(listBox());
    EXPECT_EQ(lb.background, 0x404040u);
    EXPECT_EQ(lb.foreground, 0xFFFF99u);
    EXPECT_EQ(lb.font, "10.Serif");
    EXPECT_NE(note0.font, note.font);
    EXPECT_NE(list0.background, lb.background);
    // Given as the windows were built, before they were shown, the colours
    // are what the shown widgets draw with.
    const QPalette shownNote = pmcore::widgetOf(noteEdit())->palette();
    EXPECT_EQ(shownNote.color(QPalette::Base), QColor(0xD0, 0xE0, 0xFF));
    EXPECT_EQ(shownNote.color(QPalette::Text), QColor(0x80, 0, 0));
    const QPalette shownList = pmcore::widgetOf(listBox())->palette();
    EXPECT_EQ(shownList.color(QPalette::Base), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(shownList.color(QPalette::Text), QColor(0xFF, 0xFF, 0x99));
}

TEST_F(PaletteTest, AColourDraggedByAnotherProgramIsTakenAndItsTextIsNotTyped)
{
    // What QColorDialog's and KDE's pickers drag: application/x-color, often
    // with the colour's name as text beside it.
    auto* data = new QMimeData;
    data->setColorData(QColor(0x12, 0x34, 0x56));
    data->setText("#123456");
    // The note has text before the drop, so a colour name inserted beside it would make the
    // comparison with the bare word fail.
    typeInto(store()->slots[0], "words");
    ASSERT_TRUE(dropOn(noteEdit(), data));
    EXPECT_EQ(looksOf(noteEdit()).background, 0x123456u);
    EXPECT_EQ(text(store()->slots[0]), "words");

    // Plain text is still the edit control's own drop.
    auto* plain = new QMimeData;
    plain->setText(" more");
    // The result is left aside; the text and the background tell. Only a change of the text is
    // asked for, not the place where the new words land.
    dropOn(noteEdit(), plain);
    EXPECT_NE(text(store()->slots[0]), "words");
    EXPECT_EQ(looksOf(noteEdit()).background, 0x123456u);
}

TEST_F(PaletteTest, AFontThatIsNotPointsDotFaceIsRefused)
{
    // A valid font goes first, so that each refusal has a known value to leave standing.
    ASSERT_TRUE(dropOn(noteEdit(), sample("10.Serif")));
    // In turn: no dot, no size, a size that is no number, no face after the dot, and nothing at
    // all.
    for (const char* bad : {"Serif", ".Serif", "x.Serif", "10.", ""}) {
        SCOPED_TRACE(bad);
        auto* data = new QMimeData;
        // No text is set beside the font, so the edit control's own text drop cannot accept the
        // data instead.
        data->setData("application/x-velko-fontnamesize", bad);
        EXPECT_FALSE(dropOn(noteEdit(), data));
        EXPECT_EQ(looksOf(noteEdit()).font, "10.Serif");
    }
}

TEST_F(PaletteTest, EverySystemMenuOpensBothPalettes)
{
    // SetUp opened both palettes. With them gone, the first frame's menu has to create them, while
    // the second frame's finds them hidden and has to show them again.
    delete ColourPalette::existing();
    delete FontPalette::existing();
    for (HWND frame : {store()->slots[0]->window->frame, list()->frame}) {
        SCOPED_TRACE(frame);
        std::unique_ptr<QMenu> menu(SysMenuButton::buildMenu(frame, nullptr));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        ASSERT_TRUE(texts.contains("Colour palette...")) << texts.join('|').toStdString();
        ASSERT_TRUE(texts.contains("Font palette...")) << texts.join('|').toStdString();
        for (QAction* a : menu->actions())
            if (a->text().endsWith("palette..."))
                a->trigger();
        ASSERT_TRUE(ColourPalette::existing() && FontPalette::existing());
        EXPECT_TRUE(ColourPalette::existing()->isVisible());
        EXPECT_TRUE(FontPalette::existing()->isVisible());
        EXPECT_EQ(ColourPalette::existing()->windowTitle(), "Colour palette");
        EXPECT_EQ(FontPalette::existing()->windowTitle(), "Font palette");
        ColourPalette::existing()->hide();
        FontPalette::existing()->hide();
    }
}

TEST_F(PaletteTest, SwatchesAndSamplesChangeThroughQtsDialogsDragTheNewValueAndAreKept)
{
    // edit() returns while its dialog is still open, so the test can set a value and accept it as
    // a user would.
    QColorDialog* cd = colours_->edit(3);
    cd->setCurrentColor(QColor(0x01, 0x02, 0x03));
    cd->accept();
    EXPECT_EQ(colours_->colour(3), QColor(0x01, 0x02, 0x03));
    std::unique_ptr<QMimeData> c(colours_->dragData(3));
    EXPECT_EQ(qvariant_cast<QColor>(c->colorData()), QColor(0x01, 0x02, 0x03));

    QFontDialog* fd = fonts_->edit(1);
    QFont f("DejaVu Serif", 14);
    f.setBold(true);
    fd->setCurrentFont(f);
    fd->accept();
    EXPECT_EQ(fonts_->nameSize(1), "14.DejaVu Serif.Bold");
    ASSERT_TRUE(dropOn(noteEdit(), fonts_->dragData(1)));
    EXPECT_EQ(looksOf(noteEdit()).font, "14.DejaVu Serif.Bold");
    QFont shown = pmcore::widgetOf(noteEdit())->font();
    EXPECT_EQ(shown.pointSize(), 14);
    EXPECT_TRUE(shown.bold());

    // A cancelled dialog changes nothing.
    QColorDialog* cancelled = colours_->edit(3);
    cancelled->setCurrentColor(Qt::white);
    cancelled->reject();
    EXPECT_EQ(colours_->colour(3), QColor(0x01, 0x02, 0x03));

    // The next palettes (the next start's) have the changes.
    EXPECT_TRUE(QFile::exists(dir_.path() + "/config/velko/palettes.ini"));
    // With both objects gone, the values below can only come from the file and not from the
    // palettes edited above.
    delete colours_;
    delete fonts_;
    EXPECT_EQ(ColourPalette::open()->colour(3), QColor(0x01, 0x02, 0x03));
    EXPECT_EQ(ColourPalette::existing()->colour(4), QColor(0xF0, 0xD0, 0xFF)) << "the others as they were";
    EXPECT_EQ(FontPalette::open()->nameSize(1), "14.DejaVu Serif.Bold");
    EXPECT_EQ(FontPalette::existing()->nameSize(0), "8.Sans Serif");
}

}  // namespace
