// Placeholder interface of the subroutine table; the expression library replaces it.
#pragma once

void sub_clear();
