// Dialog units, from the dialog font as PM derives them: x is a quarter of
// the average character width, y an eighth of the character height.
#pragma once

#include "pmtypes.h"

namespace pmdialog {

LONG pixelsX(LONG units);
LONG pixelsY(LONG units);

}  // namespace pmdialog
