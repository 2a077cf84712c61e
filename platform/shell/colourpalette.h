// The desktop's colour palette: a grid of swatches that the user drags onto
// any window, and changes through Qt's colour dialog by a double click. The
// changes are kept in the user's configuration (velko/palettes.ini).
#pragma once

#include "kernel/ownwindow.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QColorDialog;
class QMimeData;

class ColourPalette : public QWidget, public OwnWindow {
    Q_OBJECT
public:
    // Shows the one palette, made on first use, and brings it to the front.
    static ColourPalette* open();
    static ColourPalette* existing();   // null until opened

    int count() const { return int(colours_.size()); }
    QColor colour(int i) const { return colours_.at(size_t(i)); }
    void setColour(int i, const QColor& c);   // kept for the next start
    // What dragging swatch i carries.
    QMimeData* dragData(int i) const;
    // Opens the colour dialog for swatch i; a chosen colour replaces it.
    QColorDialog* edit(int i);

private:
    ColourPalette();

    std::vector<QColor> colours_;
    std::vector<QWidget*> swatches_;
};
