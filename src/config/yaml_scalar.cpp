/*
 * Decides what an unquoted YAML scalar stands for, and whether writing a text unquoted would
 * change what it means. ResolvePlain checks null and flag words first, then calls parseNumber, and
 * falls back to the text itself. parseNumber strips one sign and any underscores, then tries the
 * radix, decimal-integer, decimal-real and base-60 parsers in that order. PlainReadsAsOther also
 * applies the older rule set: yes/no/on/off words, the older integer and real shapes, and
 * timestamps. A writer can therefore quote any text that a current or an older reader would not
 * read back as that text.
 */
#include "config/yaml_scalar.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vexmar::config {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isAnyOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool allOf(std::string_view text, bool (*pred)(char)) {
  for (char c : text) {
    if (!pred(c)) return false;
  }
  return true;
}

bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isBinary(char c) { return c == '0' || c == '1'; }

// An integer of any size in decimal `digits`, exactly: std::int64_t where it fits, else its
// decimal text.
Node decimalInteger(std::string_view digits, bool negative) {
  std::uint64_t magnitude = 0;
  // from_chars fails past 2^64-1 or stops at a stray character; either way the text branch below
  // keeps the exact digits.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (ec == std::errc() && end == digits.data() + digits.size()) {
    if (!negative && magnitude <= limit) return Node(static_cast<std::int64_t>(magnitude));
    // The unsigned negation lets the one value without a positive twin through:
    // 9223372036854775808 with a minus becomes INT64_MIN.
    if (negative && magnitude <= limit + 1) return Node(static_cast<std::int64_t>(0 - magnitude));
  }
  // Never zero here, so the sign always stays.
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  std::string decimal = negative ? "-" : "";
  decimal.append(digits.substr(first));
  return Node(BigInt{std::move(decimal)});
}

// An integer in hexadecimal, octal or binary `digits`; beyond 64 bits it is no number.
std::optional<Node> radixInteger(std::string_view digits, int base, bool negative) {
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Going through decimal text reuses the int64 range rule: 0xFFFFFFFFFFFFFFFF exceeds it and
  // becomes the BigInt text "18446744073709551615".
  return decimalInteger(std::to_string(magnitude), negative);
}

// digits [. digits] [e [sign] digits], needing a point or an exponent and at least one digit.
bool isDecimalReal(std::string_view s) {
  std::size_t i = 0, mantissa = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++mantissa;
  bool point = i < s.size() && s[i] == '.';
  if (point) {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissa;
  }
  // mantissa counts digits on both sides of the point, so "." and ".e5" fail while "1." and ".5"
  // pass.
  if (mantissa == 0) return false;
  bool exponent = i < s.size() && (s[i] == 'e' || s[i] == 'E');
  if (exponent) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == start) return false;
  }
  // A bare digit run is no real here; whole integers are caught before this is called.
  return i == s.size() && (point || exponent);
}

// Base 60: digits, then ":" groups of one or two digits below 60, then an optional fraction.
std::optional<Node> parseSexagesimal(std::string_view s, bool negative) {
  std::size_t i = 0;
  std::int64_t value = 0;
  while (i < s.size() && isDigit(s[i])) {
    // Checked before multiplying, so value*10+9 can never pass the int64 maximum.
    if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + (s[i++] - '0');
  }
  // Needs at least one leading digit with a colon right after it: "12" and "12a" are rejected.
  if (i == 0 || i == s.size() || s[i] != ':') return std::nullopt;
  while (i < s.size() && s[i] == ':') {
    std::size_t start = ++i;
    int group = 0;
    while (i < s.size() && isDigit(s[i]) && i - start < 2) group = group * 10 + (s[i++] - '0');
    // A group is at most two digits and below 60, so "1:123" stops after "12" and then fails on
    // the stray "3". Example: "1:30:15" gives (1*60+30)*60+15 = 5415.
    if (i == start || group >= 60) return std::nullopt;
    if (value > (std::numeric_limits<std::int64_t>::max() - 59) / 60) return std::nullopt;
    value = value * 60 + group;
  }
  if (i == s.size()) return Node(negative ? -value : value);
  if (s[i] != '.' || !allOf(s.substr(i + 1), isDigit)) return std::nullopt;
  // The fraction is read as "0.5" and added: "1:30.5" gives 90.5.
  double real = static_cast<double>(value) + std::stod("0" + std::string(s.substr(i)));
  return Node(negative ? -real : real);
}

std::optional<Node> parseNumber(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity keeps its sign.
  if (isAnyOf(body, {".inf", ".Inf", ".INF"})) return Node(negative ? -inf : inf);
  if (isAnyOf(text, {".nan", ".NaN", ".NAN"})) {
    return Node(std::numeric_limits<double>::quiet_NaN());
  }
  // Past the sign a number needs a digit, or a point with something after it: "+", "." and "abc"
  // are no numbers.
  if (body.empty() || !(isDigit(body[0]) || (body[0] == '.' && body.size() > 1))) {
    return std::nullopt;
  }

  // "_" groups digits and means nothing.
  std::string stripped;
  // stripped lives outside this block because body may end up viewing it. Example: "1_000" becomes
  // "1000".
  if (body.find('_') != std::string_view::npos) {
    for (char c : body) {
      if (c != '_') stripped += c;
    }
    body = stripped;
  }
  // A prefix needs at least one digit after it; only lowercase x, o and b are recognised.
  if (body.size() > 2 && body[0] == '0') {
    std::string_view digits = body.substr(2);
    switch (body[1]) {
      case 'x': return allOf(digits, isHex) ? radixInteger(digits, 16, negative) : std::nullopt;
      case 'o': return allOf(digits, isOctal) ? radixInteger(digits, 8, negative) : std::nullopt;
      case 'b': return allOf(digits, isBinary) ? radixInteger(digits, 2, negative) : std::nullopt;
      default: break;
    }
  }
  // Leading zeros mean nothing here: "012" is decimal 12.
  if (allOf(body, isDigit)) return decimalInteger(body, negative);
  if (!isDecimalReal(body)) {
    return parseSexagesimal(body, negative);
  }
  double real = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), real);
  if (end != body.data() + body.size()) return std::nullopt;
  // On a range error from_chars leaves real unchanged, so strtod reads the text again: "1e400"
  // then becomes infinity.
  if (ec == std::errc::result_out_of_range) {
    real = std::strtod(std::string(body).c_str(), nullptr);  // gives inf or 0 as the text asks
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return Node(negative ? -real : real);
}

// --- The older rules, which the writer must also keep away from. ---

// (":" [0-5]?[0-9])+ at the start of `s`; returns the length matched, or 0.
std::size_t sexagesimalTail(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ':') {
    std::size_t start = ++i;
    while (i < s.size() && isDigit(s[i]) && i - start < 2) ++i;
    // A two-digit group must start with 0 to 5, so ":60" fails; any bad group makes the whole tail
    // count as 0.
    if (i == start || (i - start == 2 && s[start] > '5')) return 0;
  }
  return i;
}

bool isOldInteger(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  // Binary and hex bodies may hold underscores; "0b" or "0x" with nothing after is no integer.
  if (s.size() > 2 && s[0] == '0' && s[1] == 'b') {
    return allOf(s.substr(2), [](char c) { return c == '_' || isBinary(c); });
  }
  if (s.size() > 2 && s[0] == '0' && s[1] == 'x') {
    return allOf(s.substr(2), [](char c) { return c == '_' || isHex(c); });
  }
  if (s == "0") return true;
  // A leading 0 meant octal: "0755" counts, "089" does not.
  if (s.size() > 1 && s[0] == '0') {
    return allOf(s.substr(1), [](char c) { return c == '_' || isOctal(c); });
  }
  if (s.empty() || s[0] < '1' || s[0] > '9') return false;
  std::size_t i = 1;
  while (i < s.size() && (isDigit(s[i]) || s[i] == '_')) ++i;
  if (i == s.size()) return true;
  // A decimal may end in a base-60 tail: "1:30" counts as an integer.
  std::size_t tail = sexagesimalTail(s.substr(i));
  return tail > 0 && i + tail == s.size();
}

bool isOldReal(std::string_view s) {
  if (isAnyOf(s, {".nan", ".NaN", ".NAN"})) return true;
  bool signedText = !s.empty() && (s[0] == '+' || s[0] == '-');
  if (signedText) s.remove_prefix(1);
  if (isAnyOf(s, {".inf", ".Inf", ".INF"})) return true;
  auto groupedDigits = [](char c) { return c == '_' || isDigit(c); };
  std::size_t i = 0;
  if (!s.empty() && s[0] == '.') {
    // A form starting with a point takes no sign: "-.5" is rejected while ".5" passes.
    if (signedText || s.size() < 2 || !isDigit(s[1])) return false;
    i = 1;
  } else {
    if (s.empty() || !isDigit(s[0])) return false;
    while (i < s.size() && groupedDigits(s[i])) ++i;
    // Base-60 groups may come before the point: "1:30.5" counts as a real.
    i += sexagesimalTail(s.substr(i));
    // The older reals need a point, so "1e5" does not count here.
    if (i >= s.size() || s[i] != '.') return false;
  }
  ++i;
  while (i < s.size() && groupedDigits(s[i])) ++i;
  if (i == s.size()) return true;
  // An exponent needs its sign under the older rules.
  if ((s[i] != 'e' && s[i] != 'E') || i + 2 > s.size() || (s[i + 1] != '+' && s[i + 1] != '-')) {
    return false;
  }
  // "1.0e+5" counts, while "1.0e5" and "1.0e+" do not.
  return s.size() > i + 2 && allOf(s.substr(i + 2), isDigit);
}

// Counts a run of digits at `i`, between `min` and `max` long; moves `i` past it.
bool digitsAt(std::string_view s, std::size_t& i, std::size_t min, std::size_t max) {
  std::size_t start = i;
  while (i < s.size() && isDigit(s[i]) && i - start < max) ++i;
  return i - start >= min;
}

bool isTimestamp(std::string_view s) {
  std::size_t i = 0;
  // Only the year is fixed at four digits; month and day take one or two, so "2001-1-2" counts.
  if (!digitsAt(s, i, 4, 4) || i >= s.size() || s[i++] != '-') return false;
  if (!digitsAt(s, i, 1, 2) || i >= s.size() || s[i++] != '-') return false;
  if (!digitsAt(s, i, 1, 2)) return false;
  // A date alone is a full timestamp.
  if (i == s.size()) return true;
  if (s[i] == 'T' || s[i] == 't') {
    ++i;
  } else if (s[i] == ' ' || s[i] == '\t') {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  } else {
    return false;
  }
  // Hour takes one or two digits, minute and second exactly two.
  if (!digitsAt(s, i, 1, 2) || i >= s.size() || s[i++] != ':') return false;
  if (!digitsAt(s, i, 2, 2) || i >= s.size() || s[i++] != ':') return false;
  if (!digitsAt(s, i, 2, 2)) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i == s.size()) return true;
  // "Z" must be the last character.
  if (s[i] == 'Z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  ++i;
  if (!digitsAt(s, i, 1, 2)) return false;
  // A zone is a sign with one or two hour digits and optional ":mm": "+5" and "+05:30" both count.
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digitsAt(s, i, 2, 2)) return false;
  }
  return i == s.size();
}

}  // namespace

Node ResolvePlain(std::string_view text) {
  // The empty text resolves to null as well.
  if (isAnyOf(text, {"", "~", "null", "Null", "NULL"})) return Node();
  if (isAnyOf(text, {"true", "True", "TRUE"})) return Node(true);
  if (isAnyOf(text, {"false", "False", "FALSE"})) return Node(false);
  if (auto number = parseNumber(text)) return std::move(*number);
  return Node(std::string(text));
}

bool PlainReadsAsOther(std::string_view text) {
  // Words that older readers take as booleans, plus the merge key "<<" and the value key "=".
  if (isAnyOf(text, {"y", "Y", "n", "N", "yes", "Yes", "YES", "no", "No", "NO", "on", "On", "ON",
                     "off", "Off", "OFF", "<<", "="})) {
    return true;
  }
  // Any null, flag or number in the current rules counts as reading differently.
  if (ResolvePlain(text).kind() != Node::Kind::Text) return true;
  return isOldInteger(text) || isOldReal(text) || isTimestamp(text);
}

}  // namespace vexmar::config
