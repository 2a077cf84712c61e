// Registration of the frame window class with its frame controls; the set-up
// call (setup/setup.cpp) hands it to the kernel.
#pragma once

namespace pmclasses {

void registerFrame();  // frame.cpp

}  // namespace pmclasses
