// Lists directory PATH the way lsimg does: every name once in a DirNames, visited in byte order
// and written to stdout in 64 KiB batches, under the process's 200 MiB memory limit. For the
// bench row that measures peak memory on a very large export.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/runtime.hpp"
#include "utils/fs.hpp"

namespace {

constexpr std::uint64_t kMemorySoftLimit = 209'715'200;
constexpr std::uint64_t kHeapTrimThreshold = 64 * 1024;
constexpr std::size_t kBatchBytes = 64 * 1024;

bool writeAll(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vexmar_bench_list_names PATH\n", stderr);
    return 2;
  }
  static_cast<void>(vexmar::base::SetMemorySoftLimit(kMemorySoftLimit));
  vexmar::base::SetHeapTrimThreshold(kHeapTrimThreshold);
  auto names = vexmar::utils::ListDirNames(argv[1]);
  if (!names) {
    std::fprintf(stderr, "%s\n", names.error().message().c_str());
    return 1;
  }
  static char batch[kBatchBytes];
  std::size_t used = 0;
  bool ok = true;
  names->ForEachName([&](std::string_view name) {
    if (kBatchBytes - used < name.size() + 1) {
      ok = ok && writeAll(std::string_view(batch, used));
      used = 0;
    }
    // A name longer than a batch goes out on its own.
    if (name.size() + 1 > kBatchBytes) {
      ok = ok && writeAll(name) && writeAll("\n");
      return;
    }
    std::memcpy(batch + used, name.data(), name.size());
    batch[used + name.size()] = '\n';
    used += name.size() + 1;
  });
  ok = ok && writeAll(std::string_view(batch, used));
  return ok ? 0 : 1;
}
