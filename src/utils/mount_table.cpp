#include "utils/mount_table.hpp"

#include <charconv>

#include "utils/fs.hpp"

namespace vexmar::utils {

namespace {

// A mount table of many thousand mounts stays far below this.
constexpr std::size_t kMaxMountTableBytes = 16 * 1024 * 1024;

// The table writes blanks, tabs, line feeds and backslashes in paths as octal escapes (\040).
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    auto digit = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The next blank-separated field of `line`, taken off its front.
std::string_view nextField(std::string_view& line) {
  std::size_t blank = line.find(' ');
  std::string_view field = line.substr(0, blank);
  line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  return field;
}

}  // namespace

std::optional<MountView> FindMountViewIn(std::string_view table, std::uint64_t mount_id) {
  while (!table.empty()) {
    std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
    // Fields: mount id, parent id, major:minor, root, mount point, ...
    std::string_view id_field = nextField(line);
    std::uint64_t id = 0;
    auto [ptr, ec] = std::from_chars(id_field.data(), id_field.data() + id_field.size(), id);
    if (ec != std::errc() || ptr != id_field.data() + id_field.size() || id != mount_id) continue;
    nextField(line);
    std::string_view device = nextField(line);
    std::string_view root = nextField(line);
    std::string_view mount_point = nextField(line);
    if (device.empty() || root.empty() || mount_point.empty()) return std::nullopt;
    return MountView{std::string(device), unescaped(root), unescaped(mount_point)};
  }
  return std::nullopt;
}

base::Result<std::optional<MountView>> FindMountView(std::uint64_t mount_id) {
  auto table = ReadFile("/proc/self/mountinfo", kMaxMountTableBytes);
  if (!table) return table.error();
  return FindMountViewIn(*table, mount_id);
}

bool AtOrBelow(std::string_view path, std::string_view base) {
  if (base == "/" || path == base) return true;
  return path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/';
}

std::optional<std::string> FileSystemPath(const MountView& view, std::string_view path) {
  if (!AtOrBelow(path, view.mount_point)) return std::nullopt;
  std::string_view below = view.mount_point == "/" ? path : path.substr(view.mount_point.size());
  std::string joined = view.root == "/" ? std::string() : view.root;
  joined += below;
  return joined.empty() ? std::string("/") : joined;
}

bool Overlaps(std::string_view a, std::string_view b) { return AtOrBelow(a, b) || AtOrBelow(b, a); }

}  // namespace vexmar::utils
