// The process entry: the arguments go to the start-up.
#include "app/velko.h"

int main(int argc, char** argv)
{
    return velkoStart(argc, argv);
}
