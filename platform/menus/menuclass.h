// Registration of the menu window class; the set-up call (setup/setup.cpp)
// hands it to the kernel.
#pragma once

namespace pmclasses {

void registerMenu();  // menu.cpp

}  // namespace pmclasses
