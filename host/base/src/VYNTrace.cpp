/*
 * Prints levelled trace lines to stdout or stderr through named channels. A channel joins a shared
 * map on construction and leaves it on destruction, and lookup by name reads that map.
 */
#include "VYNTrace.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {
// The live channels of each name, oldest first; the newest answers for the name, and when it
// goes the one before it answers again.
std::map<std::string, std::vector<const VYNTrace*>>& channels() {
  // Allocated once and never deleted, so channels destroyed during static destruction still find
  // the map.
  static auto* instance = new std::map<std::string, std::vector<const VYNTrace*>>;
  return *instance;
}
}  // namespace

VYNTrace::VYNTrace(const char* name, const char* title, int level, const char* output, int bufferSize)
    : _name(name ? name : ""), _title(title ? title : ""), _level(level), _output(output ? output : "STDERR"),
      _bufferSize(bufferSize) {
  channels()[_name].push_back(this);
}

VYNTrace::~VYNTrace() {
  auto found = channels().find(_name);
  if (found == channels().end()) return;
  std::vector<const VYNTrace*>& live = found->second;
  std::erase(live, this);
  if (live.empty()) channels().erase(found);
}

void VYNTrace::Write(int level, const std::string& line) const {
  // At _level 2, lines of level 1 and 2 pass and 3 is dropped; at 0 or below nothing is written.
  if (_level <= 0 || level > _level) return;
  std::FILE* stream = _output == "STDOUT" ? stdout : stderr;
  std::fprintf(stream, "%s: %s\n", _name.c_str(), line.c_str());
}

const VYNTrace* VYNTrace::Find(const std::string& name) {
  auto found = channels().find(name);
  return found == channels().end() || found->second.empty() ? nullptr : found->second.back();
}

const char* VYNGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }
