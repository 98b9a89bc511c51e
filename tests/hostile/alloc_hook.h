#pragma once
// The hostile tests' own operator new: it refuses an allocation of exactly the size
// asked for, so that a drawing's block can be refused without starving the rest of
// the program.
#include <cstddef>

namespace hostile {
// 0: nothing is refused.
extern std::size_t failAllocationOf;
} // namespace hostile
