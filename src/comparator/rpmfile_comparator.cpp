#include "comparator/rpmfile_comparator.hpp"

namespace vexmar::comparator {

std::optional<std::counting_semaphore<3>> downloadSem;

void InitDownloadSem() {
  if (!downloadSem) downloadSem.emplace(3);
}

}  // namespace vexmar::comparator
