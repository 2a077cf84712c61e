// Registers the system window classes once, on first use, with the
// registrars the layers above handed in.
#include "kernel/systemclasses.h"
#include "kernel/wincore.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<pmcore::ClassRegistrar>& registrars()
{
    static std::vector<pmcore::ClassRegistrar> list;
    return list;
}

// How many registrars have run; one added later runs at the next use.
size_t registered = 0;

}  // namespace

namespace pmcore {

void addClassRegistrar(ClassRegistrar registrar)
{
    auto& list = registrars();
    if (std::find(list.begin(), list.end(), registrar) == list.end())
        list.push_back(registrar);
}

void ensureSystemClasses()
{
    auto& list = registrars();
    while (registered < list.size())
        list[registered++]();
}

}  // namespace pmcore
