#pragma once

#include <cstddef>
#include <optional>
#include <semaphore>

namespace vexmar::comparator {

// How many package downloads may run at the same time.
inline constexpr std::ptrdiff_t kDownloadSlots = 3;

// Bounds concurrent package downloads to kDownloadSlots; made by Init.
extern std::optional<std::counting_semaphore<kDownloadSlots>> downloadSem;

// Creates the download semaphore with all slots free.
void InitDownloadSem();

}  // namespace vexmar::comparator
