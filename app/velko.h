// The program's start-up, message loop and shutdown.
#pragma once

#include "platform/pmtypes.h"

// Runs Velko on velko.ini and velko.not in the current directory; returns
// the process exit code. firstRequest: DIRREQ_SHOW, or a command for the
// main window once it runs (CMD_NEWNOTE for "--new-note").
int velkoMain(USHORT firstRequest = 0);

// The program's entry: reads the arguments ("--new-note" alone is known)
// and, where a copy of Velko already runs on the directory, hands it the
// request and ends; otherwise runs velkoMain.
int velkoStart(int argc, char** argv);
