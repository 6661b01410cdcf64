#pragma once

#include <optional>
#include <semaphore>

namespace vexmar::comparator {

// Bounds concurrent package downloads to three; made by Init.
extern std::optional<std::counting_semaphore<3>> downloadSem;

// Creates the download semaphore with all three slots free.
void InitDownloadSem();

}  // namespace vexmar::comparator
