// The safety pool: a reserve of memory freed when an allocation fails, so the program can still
// tell the user that memory ran low and save its work. LowMemory() is true while the reserve is
// gone; RestoreSafetyPool() takes it back once memory is free again.
#pragma once
#include <cstddef>

namespace tv {

// Allocates the reserve and installs the new-handler that frees it (idempotent).
void InitMemory(std::size_t reserveBytes = 64 * 1024);
bool LowMemory();
// Tries to allocate the reserve again; true when it is in place.
bool RestoreSafetyPool();
// Releases the reserve and removes the handler.
void DoneMemory();

// For tests: behave as if the reserve had been used up (the next LowMemory() is true until
// RestoreSafetyPool()).
void SimulateLowMemory();

}  // namespace tv
