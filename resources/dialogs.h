// Dialog templates 1 (output) and 3 (product information).
#pragma once

#include "platform/pmres.h"

extern const DLGTEMPLATEDEF g_outputDialogTemplate;
extern const DLGTEMPLATEDEF g_aboutDialogTemplate;
