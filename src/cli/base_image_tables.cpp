#include "cli/base_image_tables.hpp"

#include <array>


namespace vexmar::cli {

namespace {

struct ImageRow {
  std::string_view version;
  std::string_view prefix;
  std::string_view default_image;
};

// One row per supported host version: the family prefix its image names carry and the image a
// host of that version is installed from when nothing better is known.
constexpr std::array<ImageRow, 9> kImageRows{{
    {"2.2", "qorvix2.2", "qorvix2.2-64bit-3.10.0-514.26.2.qv22-20171124"},
    {"2.4", "Halvora-Server-2.4", "Halvora-Server-2.4-4.4.131-20.hv24-20180725-x86_64"},
    {"2.6", "Halvora-Server-2.6", "Halvora-Server-2.6-4.14.0-115.hv26-20190514-x86_64"},
    {"3.1", "Halvora-Server-3.1", "Halvora-Server-3.1-4.19.90-17.hv31-20200630-x86_64"},
    {"3.2", "Halvora-Server-3.2", "Halvora-Server-3.2-4.19.90-23.8.hv32-20210312-x86_64"},
    {"3.3", "Halvora-Server-3.3", "Halvora-Server-3.3-4.19.90-24.4.hv33-20211118-x86_64"},
    {"4.0", "Halvora-Server-4.0", "Halvora-Server-4.0-5.10.0-60.18.0.hv40-20220927-x86_64"},
    {"4.2", "Halvora-Server-4.2", "Halvora-Server-4.2-5.10.0-182.0.0.95.hv42-20240611-x86_64"},
    {"4.4", "Halvora-Server-4.4", "Halvora-Server-4.4-6.6.0-28.0.0.hv44-20240626-x86_64"},
}};

const ImageRow* findRow(std::string_view version) {
  for (const ImageRow& row : kImageRows) {
    if (row.version == version) return &row;
  }
  return nullptr;
}

bool isNameSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void cutFirst(std::string& text, std::string_view piece) {
  std::size_t at = text.find(piece);
  if (at != std::string::npos) text.erase(at, piece.size());
}

}  // namespace

std::optional<std::string_view> FindImageName(std::string_view text) {
  constexpr std::array<std::string_view, 2> kFamilies{"Halvora-Server", "qorvix"};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (std::string_view family : kFamilies) {
      if (text.compare(at, family.size(), family) != 0) continue;
      std::size_t end = at + family.size();
      while (end < text.size() && !isNameSpace(text[end])) ++end;
      // The family word must be followed by at least one more character.
      if (end > at + family.size()) return text.substr(at, end - at);
    }
  }
  return std::nullopt;
}

std::string CleanImageName(std::string_view name) {
  std::string cleaned(name);
  cutFirst(cleaned, ".qcow2");
  cutFirst(cleaned, ".sqfs");
  return cleaned;
}

std::optional<std::string_view> FindVersionId(std::string_view text) {
  constexpr std::string_view kKey = "VERSION_ID=\"";
  for (std::size_t at = text.find(kKey); at != std::string_view::npos;
       at = text.find(kKey, at + 1)) {
    std::size_t begin = at + kKey.size();
    std::size_t close = text.find('"', begin);
    if (close == std::string_view::npos) return std::nullopt;
    if (close > begin) return text.substr(begin, close - begin);
  }
  return std::nullopt;
}

std::optional<std::string_view> FamilyPrefix(std::string_view version) {
  const ImageRow* row = findRow(version);
  if (row == nullptr) return std::nullopt;
  return row->prefix;
}

std::optional<std::string_view> DefaultImage(std::string_view version) {
  const ImageRow* row = findRow(version);
  if (row == nullptr) return std::nullopt;
  return row->default_image;
}

}  // namespace vexmar::cli
