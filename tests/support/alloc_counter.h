#pragma once
// Heap allocations made by this process so far (every form of operator new). Link the
// portivo_alloc_counter object library to install the counting operators.

namespace testing_support {

long AllocationCount();

}  // namespace testing_support
