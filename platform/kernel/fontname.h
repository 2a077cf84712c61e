// PM's "points.face" font texts as Qt fonts.
#pragma once

#include <QFont>

namespace pmfont {

QFont fromNameSize(const char* nameSize);
// The text for a font, "points.face" with ".Bold" and ".Italic" as asked;
// whole points, as PM names them.
QString toNameSize(const QFont& font);

}  // namespace pmfont
