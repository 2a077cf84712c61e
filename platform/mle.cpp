#include "systemclasses.h"

namespace pmclasses {
void registerMle() {}
}  // namespace pmclasses
