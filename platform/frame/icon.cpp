// Icons made from the program's icon resources.
#include "frame/icon.h"
#include "pmres.h"

#include <map>

namespace pmicon {

QPixmap pixmap(ULONG id)
{
    // Never destroyed: pixmaps must not outlive the application object.
    static auto* cache = new std::map<ULONG, QPixmap>;
    auto it = cache->find(id);
    if (it != cache->end())
        return it->second;
    QPixmap pm;
    for (size_t i = 0; i < g_pmResources.iconCount; ++i) {
        const ICONTEMPLATE* t = g_pmResources.icons[i];
        if (t && t->id == id && t->xpm) {
            pm = QPixmap(t->xpm);
            break;
        }
    }
    (*cache)[id] = pm;
    return pm;
}

QIcon icon(ULONG id)
{
    QPixmap pm = pixmap(id);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

}  // namespace pmicon
