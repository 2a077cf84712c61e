// Colours and fonts dropped on a window become its presentation parameters,
// as the desktop's palettes set them on PM: a colour sets the background,
// with Ctrl the foreground; a font sets the "points.face" font.
#pragma once

#include <QColor>
#include <QString>

class QMimeData;
class QWidget;

namespace pmdrop {

// The type of a dragged font: its "points.face" text, in UTF-8. Colours
// travel as application/x-color, which Qt's and KDE's colour pickers drag.
inline constexpr const char* fontMimeType = "application/x-velko-fontnamesize";

QMimeData* colourData(const QColor& colour);
QMimeData* fontData(const QString& nameSize);

// Once per application object: every window's widget takes such drops.
void install();
// Lets a window's widget (the viewport of a scrolling one) receive drops.
void acceptDrops(QWidget* w);

}  // namespace pmdrop
