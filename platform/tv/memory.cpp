/*
 * Keeps a spare block that the new-handler frees when operator new fails. All calls share one
 * pool: InitMemory fills it, LowMemory reports it spent, RestoreSafetyPool refills it and
 * DoneMemory empties it.
 */
#include "platform/tv/memory.h"

#include <cstdlib>
#include <new>

namespace tv {

namespace {
// The pool is process-wide because the new-handler is: there is one per process.
struct Pool {
    void* reserve = nullptr;
    std::size_t size = 0;
    bool installed = false;
    bool simulatedLow = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

void releaseReserve() {
    Pool& p = pool();
    if (p.reserve != nullptr) {
        std::free(p.reserve);
        p.reserve = nullptr;
        // Returning makes operator new try again with the block now free; if that fails too, the
        // handler is called once more and throws.
        return;
    }
    // Nothing left to give: let the allocation fail as usual.
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}
}  // namespace

void InitMemory(std::size_t reserveBytes) {
    Pool& p = pool();
    p.size = reserveBytes;
    if (p.reserve == nullptr) p.reserve = std::malloc(reserveBytes);
    std::set_new_handler(releaseReserve);
    p.installed = true;
}

bool LowMemory() {
    const Pool& p = pool();
    return p.simulatedLow || (p.installed && p.reserve == nullptr);
}

bool RestoreSafetyPool() {
    Pool& p = pool();
    p.simulatedLow = false;
    if (!p.installed) return true;
    if (p.reserve == nullptr) p.reserve = std::malloc(p.size);
    // The handler removes itself before it throws, so it has to be put back along with the
    // reserve.
    if (p.reserve != nullptr) std::set_new_handler(releaseReserve);
    return p.reserve != nullptr;
}

void DoneMemory() {
    Pool& p = pool();
    std::free(p.reserve);
    p.reserve = nullptr;
    p.installed = false;
    p.simulatedLow = false;
    std::set_new_handler(nullptr);
}

void SimulateLowMemory() { pool().simulatedLow = true; }

}  // namespace tv
