/*
 * Keeps a registry of trace channels by name: construction enters a channel, destruction removes
 * it and Find looks it up, while Write prints the lines its level admits.
 */
#include "VYNTrace.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {
std::map<std::string, const VYNTrace*>& channels() {
  // Allocated and never deleted, so traces with static lifetime can still unregister during
  // program exit.
  static auto* instance = new std::map<std::string, const VYNTrace*>;
  return *instance;
}
}  // namespace

VYNTrace::VYNTrace(const char* name, const char* title, int level, const char* output, int bufferSize)
    : _name(name ? name : ""), _title(title ? title : ""), _level(level), _output(output ? output : "STDERR"),
      _bufferSize(bufferSize) {
  // A later channel of the same name replaces the earlier one.
  channels()[_name] = this;
}

VYNTrace::~VYNTrace() {
  auto found = channels().find(_name);
  // The pointer test keeps a replaced channel from removing its successor's entry.
  if (found != channels().end() && found->second == this) channels().erase(found);
}

void VYNTrace::Write(int level, const std::string& line) const {
  // A channel at level 2 prints levels 1 and 2; at 0 or below it prints nothing.
  if (_level <= 0 || level > _level) return;
  std::FILE* stream = _output == "STDOUT" ? stdout : stderr;
  std::fprintf(stream, "%s: %s\n", _name.c_str(), line.c_str());
}

const VYNTrace* VYNTrace::Find(const std::string& name) {
  auto found = channels().find(name);
  return found == channels().end() ? nullptr : found->second;
}

const char* VYNGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }
