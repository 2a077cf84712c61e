// Everything the application may use of the platform.
#pragma once

#include "pmtypes.h"
#include "pmwin.h"
#include "pmshl.h"
#include "pmres.h"
#include "pmstddlg.h"
#include "pmdos.h"
#include "pminstance.h"
