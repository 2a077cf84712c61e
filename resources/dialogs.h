// Dialog templates 1 (output), 2 (find) and 3 (product information).
#pragma once

#include "platform/pmres.h"

extern const DLGTEMPLATEDEF g_outputDialogTemplate;
extern const DLGTEMPLATEDEF g_findDialogTemplate;
extern const DLGTEMPLATEDEF g_aboutDialogTemplate;
