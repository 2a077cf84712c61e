// The program's start-up, message loop and shutdown.
#pragma once

// Runs Velko on velko.ini and velko.not in the current directory; returns
// the process exit code.
int velkoMain();
