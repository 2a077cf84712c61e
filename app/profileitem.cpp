/*
 * Keeps the application and key pointers uncopied, so their strings must outlive the item.
 */
#include "app/profileitem.h"

ProfileItem::ProfileItem(SHORT id, PCSZ application, PCSZ key, SHORT kind)
    : id(id)
    , application(application)
    , key(key)
    , kind(kind)
{
}
