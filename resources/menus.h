// Menu templates 1 (main window) and 2 (note windows).
#pragma once

#include "platform/pmres.h"

extern const MENUTEMPLATE g_mainMenuTemplate;
extern const MENUTEMPLATE g_noteMenuTemplate;
