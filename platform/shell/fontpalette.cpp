// The font palette window and its samples.
#include "shell/fontpalette.h"
#include "kernel/fontname.h"
#include "kernel/presparamdrop.h"

#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The number of entries here fixes the number of samples: the constructor adds one row per entry
// and ignores saved names beyond them.
constexpr const char* defaults[] = {
    "8.Sans Serif", "10.Sans Serif", "12.Sans Serif", "10.Sans Serif.Bold", "10.Sans Serif.Italic",
    "10.Serif",     "12.Serif",      "10.Monospace",  "12.Monospace",       "16.Sans Serif",
};

// Becomes null by itself when the palette is deleted, so open() then makes a new one instead of
// using a dead pointer.
QPointer<FontPalette> thePalette;

// Kept beside the colour palette's changes, for the user.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velko/palettes.ini";
}

// Each item drags its font text rather than its display text.
class SampleList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {pmdrop::fontMimeType}; }
    // Only the first item is dragged; with no items the null result keeps Qt from starting a drag.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        return items.isEmpty() ? nullptr : pmdrop::fontData(items.first()->text());
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
};

}  // namespace

FontPalette::FontPalette()
{
    setWindowTitle("Font palette");
    // As the colour palette: using it leaves the active note active.
    passive = true;
    list_ = new SampleList(this);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setDefaultDropAction(Qt::CopyAction);
    const QStringList saved = QSettings(settingsPath(), QSettings::IniFormat).value("Fonts/samples").toStringList();
    for (const char* name : defaults) {
        // Taken before the row is added, so the old count is the new row's index.
        int i = count();
        list_->addItem(QString());
        // Each position falls back on its own: "12.Serif" has its dot at 2 and is used, while
        // ".Serif" (0) or "Serif" (-1) gives way to the default. Going through showSample rather
        // than setNameSize keeps loading from writing the settings.
        showSample(i, i < saved.size() && saved[i].indexOf('.') > 0 ? saved[i] : QString(name));
    }
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { edit(list_->row(item)); });
    auto* hint = new QLabel("Drag a font onto a note or the list.\nDouble-click a font to change it.");
    auto* box = new QVBoxLayout(this);
    box->addWidget(list_);
    box->addWidget(hint);
    resize(260, 360);
}

FontPalette* FontPalette::open()
{
    if (!thePalette)
        thePalette = new FontPalette;
    thePalette->show();
    thePalette->raise();
    return thePalette;
}

FontPalette* FontPalette::existing() { return thePalette; }

int FontPalette::count() const { return list_->count(); }

// The item's text is the only store of a sample's value; a row out of range gives an empty string.
QString FontPalette::nameSize(int i) const { return list_->item(i) ? list_->item(i)->text() : QString(); }

void FontPalette::showSample(int i, const QString& nameSize)
{
    QListWidgetItem* item = list_->item(i);
    if (!item)
        return;
    item->setText(nameSize);
    item->setFont(pmfont::fromNameSize(nameSize.toUtf8().constData()));
}

void FontPalette::setNameSize(int i, const QString& nameSize)
{
    if (i < 0 || i >= count())
        return;
    showSample(i, nameSize);
    QStringList names;
    // The parameter hides the method of the same name, hence this->. All samples are saved
    // together as one list, in row order.
    for (int j = 0; j < count(); ++j)
        names << this->nameSize(j);
    QSettings(settingsPath(), QSettings::IniFormat).setValue("Fonts/samples", names);
}

QMimeData* FontPalette::dragData(int i) const { return pmdrop::fontData(nameSize(i)); }

QFontDialog* FontPalette::edit(int i)
{
    auto* dialog = new QFontDialog(pmfont::fromNameSize(nameSize(i).toUtf8().constData()), this);
    dialog->setWindowTitle("Edit font");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the choice arrives here later; cancelling emits nothing and
    // leaves the sample alone. The returned dialog deletes itself on closing, so callers must not
    // keep the pointer beyond that.
    connect(dialog, &QFontDialog::fontSelected, this,
            [this, i](const QFont& f) { setNameSize(i, pmfont::toNameSize(f)); });
    dialog->open();
    return dialog;
}
