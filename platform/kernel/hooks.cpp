// The hooks the layers above lend the kernel: kept here, so that the kernel
// calls them without linking to those layers.
#include "kernel/wincore.h"

namespace pmcore {

FrameHooks& frameHooks()
{
    static FrameHooks hooks;
    return hooks;
}

ServiceHooks& serviceHooks()
{
    static ServiceHooks hooks;
    return hooks;
}

bool isFrame(const WindowRecord& rec) { return rec.cls && rec.cls->name == WC_FRAME; }

}  // namespace pmcore
