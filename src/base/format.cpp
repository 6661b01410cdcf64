#include "base/format.hpp"

#include <charconv>
#include <cstdio>

#include "base/utf8.hpp"

namespace vexmar::base {

namespace {

void appendHex(std::string& out, const char* prefix, unsigned value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*x", prefix, width, value);
  out += buf;
}

}  // namespace

void AppendEscapedRune(std::string& out, char32_t rune, char quote) {
  if (rune == static_cast<char32_t>(quote) || rune == '\\') {
    out += '\\';
    out += static_cast<char>(rune);
    return;
  }
  if (IsPrintable(rune)) {
    AppendUtf8(out, rune);
    return;
  }
  switch (rune) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (rune < 0x80) {
    appendHex(out, "\\x", static_cast<unsigned>(rune), 2);
  } else if (rune < 0x10000) {
    appendHex(out, "\\u", static_cast<unsigned>(rune), 4);
  } else {
    appendHex(out, "\\U", static_cast<unsigned>(rune), 8);
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    char32_t rune = 0;
    std::size_t len = DecodeUtf8(text, rune);
    if (len == 0) {
      appendHex(out, "\\x", static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    AppendEscapedRune(out, rune, '"');
    text.remove_prefix(len);
  }
  out += '"';
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

std::string FormatReal(double value) {
  // The shortest digits come from the exponent form; the fixed form of to_chars would print
  // the exact binary value instead (1e23 as 99999999999999991611392).
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return "NaN";
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  std::size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);  // inf, nan
  std::string out;
  std::size_t i = 0;
  if (text[0] == '-') out += text[i++];
  std::string digits;
  for (; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
  int power = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
  // The point stands after `point` digits; outside them, zeros fill the gap.
  const long point = static_cast<long>(power) + 1;
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

void FormatArg::AppendValue(std::string& out) const {
  switch (kind_) {
    case Kind::Text: out.append(text_); break;
    case Kind::Signed: out += std::to_string(int_); break;
    case Kind::Unsigned: out += std::to_string(uint_); break;
    case Kind::Real: out += FormatReal(real_); break;
    case Kind::Flag: out += int_ != 0 ? "true" : "false"; break;
    case Kind::Err: out += error_->message(); break;
  }
}

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(tmpl.size() + 32);
  const FormatArg* next = args.begin();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (c != '%' || i + 1 == tmpl.size()) {
      out += c;
      continue;
    }
    char verb = tmpl[++i];
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) {
      out += "%!";
      out += verb;
      out += "(MISSING)";
      continue;
    }
    const FormatArg& arg = *next++;
    if (verb == 'q' && arg.IsText()) {
      AppendQuoted(out, arg.text());
    } else if (verb == 'q') {
      std::string plain;
      arg.AppendValue(plain);
      AppendQuoted(out, plain);
    } else {
      arg.AppendValue(out);
    }
  }
  return out;
}

Error ErrorfArgs(std::string_view tmpl, std::initializer_list<FormatArg> args) {
  std::string text = Format(tmpl, args);
  // The cause is the argument that fills the first %w.
  const FormatArg* arg = args.begin();
  for (std::size_t i = 0; i + 1 < tmpl.size() && arg != args.end(); ++i) {
    if (tmpl[i] != '%') continue;
    char verb = tmpl[++i];
    if (verb == '%') continue;
    if (verb == 'w' && arg->error() != nullptr) {
      return Error(std::move(text), std::make_shared<const Error>(*arg->error()));
    }
    ++arg;
  }
  return Error(std::move(text));
}

}  // namespace vexmar::base
