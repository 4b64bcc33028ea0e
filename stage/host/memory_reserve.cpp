#include "stage/host/memory_reserve.hpp"

#include <cstdlib>

namespace battlefx::stage {

namespace {

constexpr std::size_t kBlock = 4 << 20;
void* gBlocks[2] = {};
int gHolders = 0;
bool gLow = false;
std::new_handler gPrevious = nullptr;

void release(void*& block) noexcept {
    std::free(block);
    block = nullptr;
}

// The first failure lets go of half the reserve and has the allocation tried again; later ones
// fail, keeping the other half for the unwinding.
void onAllocationFailure() {
    if (!gLow && gBlocks[0]) {
        gLow = true;
        release(gBlocks[0]);
        return;
    }
    throw std::bad_alloc();
}

}  // namespace

MemoryReserve::MemoryReserve() {
    if (gHolders++ > 0) return;
    gLow = false;
    for (void*& b : gBlocks) b = std::malloc(kBlock);
    gPrevious = std::set_new_handler(onAllocationFailure);
}

MemoryReserve::~MemoryReserve() {
    if (--gHolders > 0) return;
    for (void*& b : gBlocks) release(b);
    std::set_new_handler(gPrevious);
    gLow = false;
}

bool MemoryReserve::low() noexcept { return gLow; }

}  // namespace battlefx::stage
