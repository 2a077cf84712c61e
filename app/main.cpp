#include "app/velko.h"

int main()
{
    return velkoMain();
}
