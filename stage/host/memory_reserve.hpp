// Running out of memory part-way through a run ends it with std::bad_alloc at a call of the
// stage, never with an abort. The trace's JSON records allocate as they are destroyed, and an
// allocation that fails inside a destructor ends the program; so while a run records, a reserve
// is held: the first failed allocation is served from it and marks memory as low, the stage
// stops the run at its next call, and what is left of the reserve serves the unwinding.
#pragma once

#include <cstddef>
#include <new>

namespace battlefx::stage {

class MemoryReserve {
public:
    MemoryReserve();
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

    /// Whether an allocation has failed since the reserve was taken.
    static bool low() noexcept;
    /// Throws std::bad_alloc when memory is low: called where unwinding is safe.
    static void check() {
        if (low()) throw std::bad_alloc();
    }
};

}  // namespace battlefx::stage
