/*
 * Builds a flag item marked KIND_NUMBER, so getNumber finds it and getFlag does not.
 */
#include "app/numberitem.h"

NumberItem::NumberItem(SHORT id, PCSZ application, PCSZ key, LONG defaultValue)
    : FlagItem(id, application, key, KIND_NUMBER, defaultValue)
{
}
