/*
 * Registers four of the built-in window classes on the first call; later calls return at once.
 */
#include "systemclasses.h"
#include "wincore.h"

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
}

}  // namespace pmcore
