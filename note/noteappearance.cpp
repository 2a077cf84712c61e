#include "note/noteappearance.h"

NoteAppearance::NoteAppearance()
{
    swp.cy = 100;
    swp.cx = 100;
    swp.y = 0;
    swp.x = 0;
}
