// PM's "points.face" font texts as Qt fonts.
#pragma once

#include <QFont>

namespace pmfont {

QFont fromNameSize(const char* nameSize);

}  // namespace pmfont
