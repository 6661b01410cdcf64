#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::base {

// One argument of a message template: a text, an integer, a real number, a flag or an error.
class FormatArg {
 public:
  enum class Kind { Text, Signed, Unsigned, Real, Flag, Err };

  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  FormatArg(const char* text) : kind_(Kind::Text), text_(text) {}       // NOLINT
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  FormatArg(bool flag) : kind_(Kind::Flag), int_(flag ? 1 : 0) {}       // NOLINT
  template <std::signed_integral I>
  FormatArg(I value) : kind_(Kind::Signed), int_(value) {}  // NOLINT
  template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>)
  FormatArg(U value) : kind_(Kind::Unsigned), uint_(value) {}  // NOLINT
  FormatArg(double value) : kind_(Kind::Real), real_(value) {}  // NOLINT
  FormatArg(const Error& error) : kind_(Kind::Err), error_(&error) {}  // NOLINT

  Kind kind() const { return kind_; }
  // True for texts; errors, numbers and flags are not texts.
  bool IsText() const { return kind_ == Kind::Text; }
  // The text of a Text argument.
  std::string_view text() const { return text_; }
  // The error of an Err argument.
  const Error* error() const { return error_; }
  // Appends the default text form ("%v") to `out`.
  void AppendValue(std::string& out) const;

 private:
  Kind kind_;
  std::string_view text_;
  std::int64_t int_ = 0;
  std::uint64_t uint_ = 0;
  double real_ = 0;
  const Error* error_ = nullptr;
};

// Expands `tmpl` with `args`: %s (text), %d (integer), %v (default form), %q (quoted text),
// %w (an error, like %v), %% (a percent sign). A verb without an argument is written as
// "%!v(MISSING)"; extra arguments are ignored.
std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args);

// Appends `text` in double quotes with backslash escapes for quotes, backslashes, characters
// that are not printable (IsPrintable) and invalid UTF-8; printable Unicode stays as it is.
void AppendQuoted(std::string& out, std::string_view text);
// Appends one character as it stands inside a text quoted with `quote`: the quote and the
// backslash escaped, a printable character as it is, others as \a..\v, \xHH (ASCII controls),
// \uHHHH or \UHHHHHHHH.
void AppendEscapedRune(std::string& out, char32_t rune, char quote);
// `text` in double quotes, as AppendQuoted writes it.
std::string Quote(std::string_view text);
// Shortest decimal form of `value` that reads back the same, never with an exponent.
std::string FormatReal(double value);

// Formatted text from a template and arguments.
template <typename... Args>
std::string Sprintf(std::string_view tmpl, const Args&... args) {
  return Format(tmpl, {FormatArg(args)...});
}

// An error built from a template; the first %w argument becomes its cause.
Error ErrorfArgs(std::string_view tmpl, std::initializer_list<FormatArg> args);

// An error built from a template; the first %w argument becomes its cause.
template <typename... Args>
Error Errorf(std::string_view tmpl, const Args&... args) {
  return ErrorfArgs(tmpl, {FormatArg(args)...});
}

}  // namespace vexmar::base
