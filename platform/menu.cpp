#include "systemclasses.h"

namespace pmclasses {
void registerMenu() {}
}  // namespace pmclasses
