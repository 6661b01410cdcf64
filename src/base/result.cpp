#include "base/result.hpp"

#include <cstring>

#include "base/ascii.hpp"
#include "base/format.hpp"

namespace vexmar::base {

namespace {

// The system's reason in lower case, the way operators see it in our messages.
std::string lowerReason(const std::error_code& ec) {
  std::string reason = ec.message();
  if (!reason.empty() && IsAsciiUpper(reason[0]) &&
      (reason.size() < 2 || IsAsciiLower(reason[1]))) {
    reason[0] = AsciiLower(reason[0]);
  }
  return reason;
}

}  // namespace

Error SystemError(std::string_view context, std::error_code ec) {
  std::string text(context);
  text += ": ";
  text += lowerReason(ec);
  return Error(std::move(text)).WithCode(ec);
}

Error ErrnoError(std::string_view context, int errnum) {
  return SystemError(context, std::error_code(errnum, std::generic_category()));
}

Error Wrap(std::string_view context, const Error& cause) {
  return Errorf("%s: %w", context, cause);
}

Error Prefix(std::string_view context, const Error& cause) {
  return Errorf("%s%w", context, cause);
}

}  // namespace vexmar::base
