// The colour palette window and its swatches.
#include "shell/colourpalette.h"
#include "kernel/presparamdrop.h"

#include <QApplication>
#include <QColorDialog>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Pale note colours first, then plain, strong and dark ones.
constexpr unsigned defaults[] = {
    0xFFFFDD, 0xFFFF99, 0xFFE0B0, 0xFFD0D0, 0xF0D0FF, 0xD0E0FF, 0xD0F8FF, 0xD8F8D0,
    0xFFFFFF, 0xD0D0D0, 0xA0A0A0, 0x808080, 0x404040, 0x000000, 0xC00000, 0x0000C0,
    0xFFFF00, 0xFF8000, 0xFF0000, 0xFF00FF, 0x8000FF, 0x0080FF, 0x00C0C0, 0x00C000,
    0x806000, 0x804000, 0x800000, 0x800080, 0x400080, 0x000080, 0x006060, 0x004000,
};
constexpr int columns = 8;

// A QPointer turns null when the palette is destroyed, so open() then builds a new one instead of
// using a dead pointer.
QPointer<ColourPalette> thePalette;

// The palettes are the desktop's, not the program's: their changes are kept
// for the user, beside no notes file.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velko/palettes.ini";
}

// One colour cell that can be dragged or double-clicked. It keeps only its index and asks the
// palette for the colour each time, so a changed colour needs no more than a repaint.
class Swatch : public QWidget {
public:
    Swatch(ColourPalette* palette, int index)
        : QWidget(palette)
        , palette_(palette)
        , index_(index)
    {
        setFixedSize(26, 26);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(1, 1, -1, -1), palette_->colour(index_));
        p.setPen(palette().color(QPalette::Dark));
        // A one-pixel pen draws one pixel past the rectangle's width and height, so the 26 by 26
        // cell is outlined with 25 by 25 to keep the right and bottom edges inside.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            pressPos_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Movement shorter than Qt's drag distance is ignored, so a slightly shaky click or
        // double-click does not start a drag.
        if (!(e->buttons() & Qt::LeftButton)
            || (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(palette_->dragData(index_));
        QPixmap pm(size());
        pm.fill(palette_->colour(index_));
        drag->setPixmap(pm);
        drag->exec(Qt::CopyAction);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { palette_->edit(index_); }

private:
    ColourPalette* palette_;
    int index_;
    QPoint pressPos_;
};

}  // namespace

ColourPalette::ColourPalette()
{
    setWindowTitle("Colour palette");
    // Closing only hides the window, and open() shows the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Using the palette leaves the active note active, so that an auto-hide
    // note stays on the screen to take the drop.
    passive = true;
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    for (unsigned rgb : defaults) {
        int i = int(colours_.size());
        // fromRgb ignores the alpha bits, so the table's values, which leave them zero, still come
        // out opaque.
        colours_.push_back(QColor::fromRgb(QRgb(rgb)));
        auto* s = new Swatch(this, i);
        swatches_.push_back(s);
        // Fills row by row: index 10 goes to row 1, column 2.
        grid->addWidget(s, i / columns, i % columns);
    }
    // Saved names are matched to swatches by position. Missing or invalid entries keep the default
    // and surplus ones are ignored: with five valid names saved, swatches 5 to 31 stay as built.
    const QStringList saved = QSettings(settingsPath(), QSettings::IniFormat).value("Colours/swatches").toStringList();
    for (int i = 0; i < count() && i < saved.size(); ++i)
        if (QColor c(saved[i]); c.isValid())
            colours_[size_t(i)] = c;
    // Tooltips are set only now, once saved colours have replaced the defaults.
    for (int i = 0; i < count(); ++i)
        swatches_[size_t(i)]->setToolTip(colours_[size_t(i)].name());
    auto* hint = new QLabel("Drag a colour onto a note or the list: background.\n"
                            "With Ctrl held: text. Double-click a colour to change it.");
    auto* swatchRow = new QHBoxLayout;   // swatches keep their spacing however wide the hint is
    swatchRow->addLayout(grid);
    swatchRow->addStretch();
    auto* box = new QVBoxLayout(this);
    box->addLayout(swatchRow);
    box->addWidget(hint);
}

ColourPalette* ColourPalette::open()
{
    if (!thePalette)
        thePalette = new ColourPalette;
    thePalette->show();
    thePalette->raise();
    return thePalette;
}

// Null until open() has built the palette; this call never creates it.
ColourPalette* ColourPalette::existing() { return thePalette; }

void ColourPalette::setColour(int i, const QColor& c)
{
    if (i < 0 || i >= count() || !c.isValid())
        return;
    colours_[size_t(i)] = c;
    swatches_[size_t(i)]->setToolTip(c.name());
    swatches_[size_t(i)]->update();
    QStringList names;
    for (const QColor& colour : colours_)
        names << colour.name();
    // The whole list is written, not just the changed colour, because the constructor reads it
    // back by position.
    QSettings(settingsPath(), QSettings::IniFormat).setValue("Colours/swatches", names);
}

QMimeData* ColourPalette::dragData(int i) const { return pmdrop::colourData(colour(i)); }

QColorDialog* ColourPalette::edit(int i)
{
    auto* dialog = new QColorDialog(colour(i), this);
    dialog->setWindowTitle("Edit colour");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // colorSelected comes only when the user accepts, so cancelling changes nothing.
    connect(dialog, &QColorDialog::colorSelected, this, [this, i](const QColor& c) { setColour(i, c); });
    // open() returns at once, and the dialog deletes itself on closing, so the returned pointer is
    // good only until then.
    dialog->open();
    return dialog;
}
