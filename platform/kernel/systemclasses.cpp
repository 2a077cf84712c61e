// Registers the system window classes once, on first use.
#include "kernel/systemclasses.h"
#include "kernel/wincore.h"

namespace pmcore {

void ensureSystemClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    pmclasses::registerFrame();
    pmclasses::registerMle();
    pmclasses::registerListBox();
    pmclasses::registerMenu();
    pmclasses::registerButton();
    pmclasses::registerStatic();
    pmclasses::registerEntryField();
    pmclasses::registerComboBox();
}

}  // namespace pmcore
