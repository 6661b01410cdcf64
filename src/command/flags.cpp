#include "command/flags.hpp"

#include <optional>

#include "base/format.hpp"
#include "base/parse_bool.hpp"

namespace vexmar::command {
namespace {

using WordIter = Words::const_iterator;

base::Result<void> setFlag(const Flag& flag, std::string_view value, FlagValues& values) {
  // A text flag takes any value; only a switch's value must spell a flag.
  std::optional<bool> on = flag.kind == FlagKind::Switch ? base::ParseBool(value) : false;
  if (!on) {
    std::string name;
    if (flag.shorthand != 0) name = std::string("-") + flag.shorthand + ", ";
    name += "--";
    name += flag.name;
    return base::Errorf("invalid argument %q for %q flag: %w", value, name,
                        base::ParseBoolError(value));
  }
  values.Set(flag, flag.kind == FlagKind::Text ? value : std::string_view{}, *on);
  return {};
}

// `--name`, `--name=value` or `--name value`; `next` advances past a value taken from it.
base::Result<void> parseLong(const Command& cmd, std::string_view word, WordIter& next,
                             WordIter end, FlagValues& values) {
  std::string_view name = word.substr(2);
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return base::Errorf("bad flag syntax: %s", word);
  }
  std::size_t equals = name.find('=');
  const Flag* flag = cmd.LookupFlag(name.substr(0, equals));
  if (flag == nullptr) return base::Errorf("unknown flag: --%s", name.substr(0, equals));
  if (equals != std::string_view::npos) return setFlag(*flag, name.substr(equals + 1), values);
  if (flag->kind == FlagKind::Switch) return setFlag(*flag, "true", values);
  if (next == end) return base::Errorf("flag needs an argument: %s", word);
  return setFlag(*flag, *next++, values);
}

// One letter of a `-abc` group; returns how many letters of `letters` it used up.
base::Result<std::size_t> parseShort(const Command& cmd, std::string_view letters, WordIter& next,
                                     WordIter end, FlagValues& values) {
  const Flag* flag = cmd.LookupShorthand(letters[0]);
  std::string quoted;
  if (flag == nullptr) {
    AppendQuotedChar(quoted, static_cast<unsigned char>(letters[0]));
    return base::Errorf("unknown shorthand flag: %s in -%s", quoted, letters);
  }
  base::Result<void> set;
  std::size_t used = letters.size();
  if (letters.size() > 2 && letters[1] == '=') {
    set = setFlag(*flag, letters.substr(2), values);
  } else if (flag->kind == FlagKind::Switch) {
    set = setFlag(*flag, "true", values);
    used = 1;
  } else if (letters.size() > 1) {
    set = setFlag(*flag, letters.substr(1), values);
  } else if (next != end) {
    set = setFlag(*flag, *next++, values);
  } else {
    AppendQuotedChar(quoted, static_cast<unsigned char>(letters[0]));
    return base::Errorf("flag needs an argument: %s in -%s", quoted, letters);
  }
  if (!set) return set.error();
  return used;
}

}  // namespace

base::Result<Words> ParseFlags(const Command& cmd, const Words& words, FlagValues& values) {
  Words positional;
  for (WordIter it = words.begin(); it != words.end();) {
    std::string_view word = *it++;
    if (word.size() < 2 || word[0] != '-') {
      positional.push_back(word);
    } else if (word == "--") {
      positional.insert(positional.end(), it, words.end());
      break;
    } else if (word[1] == '-') {
      base::Result<void> parsed = parseLong(cmd, word, it, words.end(), values);
      if (!parsed) return parsed.error();
    } else {
      for (std::string_view letters = word.substr(1); !letters.empty();) {
        base::Result<std::size_t> used = parseShort(cmd, letters, it, words.end(), values);
        if (!used) return used.error();
        letters.remove_prefix(*used);
      }
    }
  }
  return positional;
}

void AppendQuotedChar(std::string& out, unsigned char letter) {
  out += '\'';
  // A byte above ASCII reads as the code point of the same number.
  base::AppendEscapedRune(out, letter, '\'');
  out += '\'';
}

}  // namespace vexmar::command
