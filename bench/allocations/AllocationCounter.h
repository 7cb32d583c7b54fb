#pragma once

#include <cstddef>

namespace bench {

// Bytes held through operator new in this process, counted by the replaced global operators. Any thread.
class AllocationCounter {
public:
    static std::size_t current();
    // The highest current() since the last resetPeak().
    static std::size_t peak();
    static void resetPeak();
};

}
