#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace vexmar::base {

// An error: its full text, and optionally the error it wraps and a system error code, so
// callers can test what went wrong without parsing text.
class Error {
 public:
  // An error whose text is `message`, with no cause.
  explicit Error(std::string message) : message_(std::move(message)) {}
  // An error whose text is `message` and that keeps `cause` attached.
  Error(std::string message, std::shared_ptr<const Error> cause)
      : message_(std::move(message)), cause_(std::move(cause)) {}

  // The full text, causes included.
  const std::string& message() const { return message_; }
  // The wrapped error, or null.
  const Error* cause() const { return cause_.get(); }
  // The system error code, if one is attached here or on a cause.
  std::error_code code() const;
  // The same error with `code` attached.
  Error WithCode(std::error_code code) const&;

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
  std::error_code code_;
};

// An error for the system error `ec`, prefixed by `context`: "open x: no such file or directory".
Error SystemError(std::string_view context, std::error_code ec);
// The same, from an errno value.
Error ErrnoError(std::string_view context, int errnum);
// "context: cause", keeping `cause` attached.
Error Wrap(std::string_view context, const Error& cause);
// `context` joined directly to the cause's text, keeping `cause` attached.
Error Prefix(std::string_view context, const Error& cause);

// A value or an Error; member names follow std::expected.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success or an Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

// --- Inline implementations ---

inline std::error_code Error::code() const {
  if (code_) return code_;
  return cause_ ? cause_->code() : std::error_code{};
}

inline Error Error::WithCode(std::error_code code) const& {
  Error copy = *this;
  copy.code_ = code;
  return copy;
}

}  // namespace vexmar::base
