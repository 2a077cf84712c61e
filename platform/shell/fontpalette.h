// The desktop's font palette: font samples that the user drags onto any
// window, and changes through Qt's font dialog by a double click.
#pragma once

#include "kernel/ownwindow.h"

#include <QString>
#include <QWidget>

class QFontDialog;
class QListWidget;
class QMimeData;

class FontPalette : public QWidget, public OwnWindow {
    Q_OBJECT
public:
    // Shows the one palette, made on first use, and brings it to the front.
    static FontPalette* open();
    static FontPalette* existing();   // null until opened

    int count() const;
    QString nameSize(int i) const;    // "points.face"
    void setNameSize(int i, const QString& nameSize);   // kept for the next start
    QMimeData* dragData(int i) const;
    // Opens the font dialog for sample i; a chosen font replaces it.
    QFontDialog* edit(int i);

private:
    FontPalette();
    void showSample(int i, const QString& nameSize);

    QListWidget* list_;
};
