#include <cstdio>

int main() {
  std::puts("vexmar");
  return 0;
}
