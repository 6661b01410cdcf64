#include "config/yaml_writer.hpp"

#include <cstdio>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/format.hpp"
#include "base/utf8.hpp"
#include "config/keys.hpp"
#include "config/yaml_scalar.hpp"

namespace vexmar::config {

namespace {

enum class Style { Plain, SingleQuoted, DoubleQuoted, Literal };

// Characters that may stand as they are in any YAML scalar; line feed is handled apart.
// NEL, LS and PS count as line breaks to YAML readers, so they are escaped too.
bool isPrintable(char32_t rune) {
  return (rune >= 0x20 && rune <= 0x7E) || (rune >= 0xA0 && rune <= 0xD7FF && rune != 0x2028 &&
                                            rune != 0x2029) ||
         (rune >= 0xE000 && rune <= 0xFFFD && rune != 0xFEFF) || rune >= 0x10000;
}

// True when the text holds a tab, a control character, another non-printable one or bytes
// that are not UTF-8: only double quotes with escapes can carry those.
bool needsEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    std::size_t len = base::DecodeUtf8(text.substr(i), rune);
    if (len == 0 || (rune != '\n' && !isPrintable(rune))) return true;
    i += len;
  }
  return false;
}

bool startsWithAny(std::string_view text, std::string_view chars) {
  return !text.empty() && chars.find(text[0]) != std::string_view::npos;
}

// Syntax that a plain scalar cannot carry in block context.
bool plainSyntaxForbidden(std::string_view text) {
  if (startsWithAny(text, "!\"#%&'*,>@[]`{}|")) return true;
  if (startsWithAny(text, "-?:") && (text.size() == 1 || text[1] == ' ')) return true;
  if (text.starts_with("---") || text.starts_with("...")) return true;
  if (text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos) {
    return true;
  }
  return text.back() == ':' || text.front() == ' ' || text.back() == ' ';
}

Style chooseStyle(std::string_view text) {
  if (needsEscapes(text)) return Style::DoubleQuoted;
  if (text.find('\n') != std::string_view::npos) {
    // A literal block cannot keep a blank before a line break or at the very end.
    bool blankAtLineEnd = text.back() == ' ' || text.find(" \n") != std::string_view::npos;
    return blankAtLineEnd ? Style::DoubleQuoted : Style::Literal;
  }
  if (text.empty() || PlainReadsAsOther(text)) return Style::DoubleQuoted;
  if (plainSyntaxForbidden(text)) return Style::SingleQuoted;
  return Style::Plain;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  out += buf;
}

void appendDoubleQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    std::size_t len = base::DecodeUtf8(text.substr(i), rune);
    if (len == 0) {
      // YAML carries characters only; WriteYaml refuses such a text before it gets here.
      out += "\\ufffd";
      ++i;
      continue;
    }
    switch (rune) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\0': out += "\\0"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case 0x1B: out += "\\e"; break;
      case 0x85: out += "\\N"; break;
      case 0x2028: out += "\\L"; break;
      case 0x2029: out += "\\P"; break;
      default:
        if (isPrintable(rune)) {
          out.append(text.substr(i, len));
        } else if (rune <= 0xFF) {
          appendEscape(out, "\\x%02x", static_cast<unsigned>(rune));
        } else if (rune <= 0xFFFF) {
          appendEscape(out, "\\u%04x", static_cast<unsigned>(rune));
        } else {
          appendEscape(out, "\\U%08x", static_cast<unsigned>(rune));
        }
    }
    i += len;
  }
  out += '"';
}

void appendSingleQuoted(std::string& out, std::string_view text) {
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

// "|", an indentation digit when the first line starts with a blank or is empty, and the
// chomping mark: "-" without a final line break, none for one, "+" for more or for a text
// of line breaks only.
void appendLiteral(std::string& out, std::string_view text, int indent) {
  out += '|';
  if (text.front() == ' ' || text.front() == '\n') out += '2';
  if (text.back() != '\n') {
    out += '-';
  } else if (text.size() == 1 || text[text.size() - 2] == '\n') {
    out += '+';
  }
  out += '\n';
  const std::string margin(static_cast<std::size_t>(indent + 2), ' ');
  bool lineStart = true;
  for (char c : text) {
    if (c == '\n') {
      out += '\n';
      lineStart = true;
      continue;
    }
    if (lineStart) out += margin;
    lineStart = false;
    out += c;
  }
  // The caller ends the line; a text ending in a break has ended it already.
  if (text.back() == '\n') out.pop_back();
}

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t rune = 0;
    std::size_t len = base::DecodeUtf8(text.substr(i), rune);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

class Writer {
 public:
  std::string Take() { return std::move(out_); }
  // The dotted path of the key written next, for bad_field().
  void At(std::string_view path) { path_ = path; }
  // The first field whose text is not UTF-8, or empty.
  const std::string& bad_field() const { return bad_field_; }

  void Text(int indent, std::string_view key, std::string_view value) {
    check(value);
    keyLine(indent, key);
    out_ += ' ';
    appendText(value, indent);
    out_ += '\n';
  }
  void Flag(int indent, std::string_view key, bool value) {
    keyLine(indent, key);
    out_ += value ? " true\n" : " false\n";
  }
  void List(int indent, std::string_view key, const std::vector<std::string>& items) {
    keyLine(indent, key);
    if (items.empty()) {
      out_ += " []\n";
      return;
    }
    out_ += '\n';
    for (const std::string& item : items) {
      check(item);
      out_.append(static_cast<std::size_t>(indent + 2), ' ');
      out_ += "- ";
      appendText(item, indent + 2);
      out_ += '\n';
    }
  }
  // The key of a nested record, alone on its line.
  void Record(int indent, std::string_view key) {
    keyLine(indent, key);
    out_ += '\n';
  }

 private:
  // Notes the field of `value` when it is the first text that is not UTF-8: no YAML escape
  // reads back as such bytes.
  void check(std::string_view value) {
    if (!bad_field_.empty() || isUtf8(value)) return;
    bad_field_ = path_;
  }

  void keyLine(int indent, std::string_view key) {
    out_.append(static_cast<std::size_t>(indent), ' ');
    appendText(key, indent);
    out_ += ':';
  }
  void appendText(std::string_view text, int indent) { out_ += YamlText(text, indent); }

  std::string out_;
  std::string_view path_;
  std::string bad_field_;
};

}  // namespace

std::string YamlText(std::string_view text, int indent) {
  std::string out;
  switch (chooseStyle(text)) {
    case Style::Plain: out.append(text); break;
    case Style::SingleQuoted: appendSingleQuoted(out, text); break;
    case Style::DoubleQuoted: appendDoubleQuoted(out, text); break;
    case Style::Literal: appendLiteral(out, text, indent); break;
  }
  return out;
}

base::Result<std::string> WriteYaml(const Config& config) {
  Writer w;
  for (std::size_t i = 0; i < Keys().size(); ++i) {
    const Key& key = Keys()[i];
    const int indent = key.depth * 2;
    w.At(KeyPaths()[i]);
    std::visit(
        [&](auto field) {
          using Field = decltype(field);
          if constexpr (std::is_same_v<Field, const bool*>) {
            w.Flag(indent, key.name, *field);
          } else if constexpr (std::is_same_v<Field, const std::string*>) {
            w.Text(indent, key.name, *field);
          } else if constexpr (std::is_same_v<Field, const std::vector<std::string>*>) {
            w.List(indent, key.name, *field);
          } else {
            w.Record(indent, key.name);
          }
        },
        key.Field(config));
  }
  if (!w.bad_field().empty()) {
    return base::Error(base::Sprintf("yaml: %s: text is not valid UTF-8", w.bad_field()));
  }
  return w.Take();
}

}  // namespace vexmar::config
