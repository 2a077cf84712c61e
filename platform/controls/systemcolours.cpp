#include "controls/systemcolours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace pmcontrols {

namespace {

struct Pinned {
    QPalette palette;
    qint64 madeFrom = -1;   // the cache key of the application's palette
};

Pinned& pinned()
{
    static Pinned p;
    const QPalette system = QApplication::palette();
    if (p.madeFrom != system.cacheKey()) {
        p.palette = system;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                p.palette.setBrush(group, role, system.brush(group, role));
            }
        p.madeFrom = system.cacheKey();
    }
    return p;
}

}  // namespace

void pinToSystemColours(QWidget* w) { w->setPalette(pinned().palette); }

// The same palette, not one with the same colours: cheap, and what the style
// keys its cache on.
bool systemColoursChanged(const QWidget* w) { return w->palette().cacheKey() != pinned().palette.cacheKey(); }

}  // namespace pmcontrols
