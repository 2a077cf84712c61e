// Icon resource 1: a small yellow note with a folded corner.
#pragma once

extern const char* const g_velkoIconXpm[];
