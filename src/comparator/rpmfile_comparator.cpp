#include "comparator/rpmfile_comparator.hpp"

namespace vexmar::comparator {

std::optional<std::counting_semaphore<kDownloadSlots>> downloadSem;

void InitDownloadSem() {
  if (!downloadSem) downloadSem.emplace(kDownloadSlots);
}

}  // namespace vexmar::comparator
