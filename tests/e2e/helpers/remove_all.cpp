// Calls utils::RemoveAll on its one argument, for end-to-end cases that need real mounts.
// Prints the error on stderr and exits 1 when the removal fails.
#include <cstdio>

#include "utils/fs.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vexmar_e2e_remove_all PATH\n", stderr);
    return 2;
  }
  auto removed = vexmar::utils::RemoveAll(argv[1]);
  if (!removed) {
    std::fprintf(stderr, "%s\n", removed.error().message().c_str());
    return 1;
  }
  return 0;
}
