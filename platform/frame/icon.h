// Icons from the program's icon resources, made once per id.
#pragma once

#include "pmtypes.h"

#include <QIcon>
#include <QPixmap>

namespace pmicon {

// The icon resource id as a pixmap; a null pixmap when there is none.
QPixmap pixmap(ULONG id);
QIcon icon(ULONG id);

}  // namespace pmicon
