#include "systemclasses.h"

namespace pmclasses {
void registerListBox() {}
}  // namespace pmclasses
