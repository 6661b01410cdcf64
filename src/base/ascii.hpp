#pragma once

#include <string>
#include <string_view>

namespace vexmar::base {

// Letter case of ASCII letters only: every other byte, UTF-8 included, is left as it is, and
// the result never depends on the process's locale.

// True for 'A' to 'Z'.
constexpr bool IsAsciiUpper(char c);
// True for 'a' to 'z'.
constexpr bool IsAsciiLower(char c);
// `c` with 'A' to 'Z' turned into 'a' to 'z'.
constexpr char AsciiLower(char c);
// `c` with 'a' to 'z' turned into 'A' to 'Z'.
constexpr char AsciiUpper(char c);
// Lowers the ASCII letters of `text` in place; true when any byte changed.
constexpr bool AsciiLowerInPlace(std::string& text);
// A copy of `text` with its ASCII letters lowered.
constexpr std::string AsciiLowered(std::string_view text);
// A copy of `text` with its ASCII letters raised.
constexpr std::string AsciiUppered(std::string_view text);
// True when `a` and `b` differ at most in the case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// --- Inline implementations ---

constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool AsciiLowerInPlace(std::string& text) {
  bool changed = false;
  for (char& c : text) {
    char lower = AsciiLower(c);
    changed = changed || lower != c;
    c = lower;
  }
  return changed;
}

constexpr std::string AsciiLowered(std::string_view text) {
  std::string out(text);
  AsciiLowerInPlace(out);
  return out;
}

constexpr std::string AsciiUppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace vexmar::base
