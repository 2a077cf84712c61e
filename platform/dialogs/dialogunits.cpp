// Dialog units in pixels of the dialog font.
#include "dialogs/dialogunits.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

namespace pmdialog {

LONG pixelsX(LONG units)
{
    QFontMetricsF fm(QApplication::font());
    return static_cast<LONG>(std::lround(units * fm.averageCharWidth() / 4.0));
}

LONG pixelsY(LONG units)
{
    QFontMetricsF fm(QApplication::font());
    return static_cast<LONG>(std::lround(units * fm.height() / 8.0));
}

}  // namespace pmdialog
