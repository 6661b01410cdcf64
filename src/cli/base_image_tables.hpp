#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexmar::cli {

// The first image name in `text`: a family word ("Halvora-Server" or "qorvix") followed by one or
// more characters up to the next blank, tab, line feed, carriage return or form feed. The match may
// start inside a longer word.
std::optional<std::string_view> FindImageName(std::string_view text);
// `name` with the first ".qcow2" cut out, then the first ".sqfs" of the result. Its bytes stay
// as they are, UTF-8 or not: the export's directory names are bytes too.
std::string CleanImageName(std::string_view name);
// The first double-quoted VERSION_ID value in `text`, without its quotes.
std::optional<std::string_view> FindVersionId(std::string_view text);
// The family prefix that every image name of `version` contains, if the version is known.
std::optional<std::string_view> FamilyPrefix(std::string_view version);
// The default base image of `version`, if the version is known.
std::optional<std::string_view> DefaultImage(std::string_view version);

}  // namespace vexmar::cli
