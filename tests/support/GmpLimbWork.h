#pragma once
// The limb operations GMP does on this thread: a count of its innermost
// loops' work (a limb product or a limb added, shifted, copied or divided),
// kept by stand-ins for GMP's innermost functions linked into the program
// that lists GmpLimbWork.cpp among its sources. Every GMP and MPFR
// operation, however it is reached, ends in these functions, and what they
// do depends on the operands alone: the count is the same on an idle
// machine and on a busy one, where CPU seconds are not.
#include <cstdint>

namespace test_support {

// Limb operations done on this thread so far.
double GmpLimbWork();

// Whether the stand-ins are the ones GMP calls (they saw a product of its own).
bool GmpLimbWorkIsCounted();

} // namespace test_support
