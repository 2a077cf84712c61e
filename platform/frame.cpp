/*
 * Gives every caller the same hook table, built on first use, and tells frames by their class
 * name.
 */
#include "systemclasses.h"
#include "wincore.h"

namespace pmcore {
FrameHooks& frameHooks()
{
    static FrameHooks hooks;
    return hooks;
}
bool isFrame(const WindowRecord& rec) { return rec.cls && rec.cls->name == WC_FRAME; }
}  // namespace pmcore

namespace pmclasses {
void registerFrame() {}
}  // namespace pmclasses
