// The composition root: the layers above the kernel (frames, controls, menus,
// the shell, the dialogs) register their classes and hooks with it, then the kernel starts.
// Nothing in the kernel refers to these layers; only this file joins them.
#include "controls/controlclasses.h"
#include "frame/frameclass.h"
#include "kernel/systemclasses.h"
#include "kernel/wincore.h"
#include "menus/menuclass.h"
#include "shell/autosave.h"
#include "shell/session.h"

namespace {

void registerWithKernel()
{
    for (pmcore::ClassRegistrar r : {pmclasses::registerFrame, pmclasses::registerMle, pmclasses::registerListBox,
                                     pmclasses::registerMenu, pmclasses::registerButton, pmclasses::registerStatic,
                                     pmclasses::registerEntryField, pmclasses::registerComboBox})
        pmcore::addClassRegistrar(r);
    pmcore::ServiceHooks& services = pmcore::serviceHooks();
    services.connectSession = pmcore::connectSession;
    services.endAutosave = pmcore::endAutosave;
    services.messageBox = WinMessageBox;
}

}  // namespace

// Registered before main as well, for hosts (the tests) that make windows
// without WinInitialize; the platform library's users link this object
// (platform/CMakeLists.txt names the symbol).
extern "C" const bool pmsetupRegistered = (registerWithKernel(), true);

HAB WinInitialize(ULONG)
{
    registerWithKernel();
    return pmcore::initialize();
}
