#include "base/result.hpp"

#include <cctype>
#include <cstring>

#include "base/format.hpp"

namespace vexmar::base {

namespace {

// The system's reason in lower case, the way operators see it in our messages.
std::string lowerReason(const std::error_code& ec) {
  std::string reason = ec.message();
  if (!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) != 0 &&
      (reason.size() < 2 || std::islower(static_cast<unsigned char>(reason[1])) != 0)) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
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
