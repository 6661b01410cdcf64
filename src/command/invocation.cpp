#include "command/invocation.hpp"

#include <utility>

namespace vexmar::command {

void FlagValues::Set(const Flag& flag, std::string_view value, bool on) {
  for (Entry& entry : entries_) {
    if (entry.flag == &flag) {
      entry.value = value;
      entry.on = on;
      return;
    }
  }
  entries_.push_back({&flag, value, on});
}

const FlagValues::Entry* FlagValues::find(const Flag& flag) const {
  for (const Entry& entry : entries_) {
    if (entry.flag == &flag) return &entry;
  }
  return nullptr;
}

bool FlagValues::Changed(const Flag& flag) const { return find(flag) != nullptr; }

std::string_view FlagValues::Value(const Flag& flag) const {
  const Entry* entry = find(flag);
  return entry != nullptr ? entry->value : flag.default_value;
}

bool FlagValues::On(const Flag& flag) const {
  const Entry* entry = find(flag);
  return entry != nullptr && entry->on;
}

std::string_view Invocation::FlagValue(std::string_view name) const {
  const Flag* flag = selected->LookupFlag(name);
  return flag != nullptr ? values.Value(*flag) : std::string_view{};
}

bool Invocation::FlagOn(std::string_view name) const {
  const Flag* flag = selected->LookupFlag(name);
  return flag != nullptr && values.On(*flag);
}

Resolution Invocation::Resolve(Words words) const {
  return command::Resolve(Root(), std::move(words), request);
}

}  // namespace vexmar::command
