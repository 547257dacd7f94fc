#include "VYNHashDico.h"

#include <atomic>
#include <iterator>
#include <utility>

namespace {

// Each table, and each table after a removal, gets a stamp never given before, so that a
// position remembered for a stamp is one of that table's live positions.
std::atomic<std::uint64_t> lastStamp{0};
std::uint64_t newStamp() { return lastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

// The last step of a walk by key on this thread: a walk asks for the entry after the key it
// was given last, which is then one step along the order, with no lookup.
struct WalkCursor {
  std::uint64_t stamp = 0;
  VYNHashDico::Position position;
};
thread_local WalkCursor walkCursor;

}  // namespace

bool VYNHashCodeIter::IsAtEnd() const { return _table == nullptr || _position == _table->_entries.end(); }

VYNHashCodeIter& VYNHashCodeIter::operator++() {
  if (!IsAtEnd()) ++_position;
  return *this;
}

VYNHashDico::VYNHashDico(int capacity) : _stamp(newStamp()), _capacity(capacity) {}

VYNHashDico::~VYNHashDico() = default;

VYNHashDico::VYNHashDico(const VYNHashDico& other)
    : _entries(other._entries), _stamp(newStamp()), _capacity(other._capacity) {
  rebuildIndex();
}

VYNHashDico::VYNHashDico(VYNHashDico&& other) noexcept
    : _entries(std::move(other._entries)), _stamp(newStamp()), _capacity(other._capacity) {
  other.RemoveAll();
  rebuildIndex();
}

VYNHashDico& VYNHashDico::operator=(const VYNHashDico& other) {
  if (this != &other) {
    _stamp = newStamp();
    _index.clear();
    _entries = other._entries;
    _capacity = other._capacity;
    rebuildIndex();
  }
  return *this;
}

VYNHashDico& VYNHashDico::operator=(VYNHashDico&& other) noexcept {
  if (this != &other) {
    _stamp = newStamp();
    _index.clear();
    _entries = std::move(other._entries);
    _capacity = other._capacity;
    other.RemoveAll();
    rebuildIndex();
  }
  return *this;
}

void VYNHashDico::rebuildIndex() {
  _index.clear();
  _indexed = _entries.size() > kIndexFrom;
  if (!_indexed) return;
  _index.reserve(_entries.size());
  for (auto position = _entries.cbegin(); position != _entries.cend(); ++position) _index.insert(position);
}

VYNHashDico::Position VYNHashDico::find(const VYNUnicodeString& key) const {
  if (!_indexed) return _entries.find(key);
  auto found = _index.find(key);
  return found == _index.end() ? _entries.end() : *found;
}

int VYNHashDico::Insert(const VYNUnicodeString& key, void* value) {
  if (_indexed && _index.find(key) != _index.end()) return 0;
  auto [position, inserted] = _entries.emplace(key, value);
  if (!inserted) return 0;
  if (_indexed)
    _index.insert(Position(position));
  else if (_entries.size() > kIndexFrom)
    rebuildIndex();
  return 1;
}

void* VYNHashDico::Locate(const VYNUnicodeString& key) const {
  auto found = find(key);
  return found == _entries.end() ? nullptr : found->second;
}

void* VYNHashDico::LocatePosition(const VYNUnicodeString& key, int& bucket, int& rank) const {
  auto found = find(key);
  if (found == _entries.end()) return nullptr;
  bucket = static_cast<int>(std::distance(_entries.begin(), found));
  rank = 0;
  return found->second;
}

void* VYNHashDico::Remove(const VYNUnicodeString& key) {
  const Position found = find(key);
  if (found == _entries.end()) return nullptr;
  void* value = found->second;
  _stamp = newStamp();
  if (_indexed) _index.erase(found);
  _entries.erase(found);
  return value;
}

void VYNHashDico::RemoveAll() {
  _stamp = newStamp();
  _index.clear();
  _indexed = false;
  _entries.clear();
}

VYNHashDico::Position VYNHashDico::after(const VYNUnicodeString& key) const {
  if (walkCursor.stamp == _stamp && walkCursor.position != _entries.end() && walkCursor.position->first == key)
    return std::next(walkCursor.position);
  // A walk names the key it stands on: the index finds it without a tree path, and the next
  // entry is one step along the order. A key that is not in the table has its place found.
  if (_indexed) {
    auto found = _index.find(key);
    if (found != _index.end()) return std::next(*found);
  }
  return _entries.upper_bound(key);
}

void* VYNHashDico::Next(const VYNUnicodeString* after, VYNUnicodeString* foundKey) const {
  auto position = after == nullptr ? _entries.begin() : this->after(*after);
  if (position == _entries.end()) return nullptr;
  walkCursor.stamp = _stamp;
  walkCursor.position = position;
  if (foundKey != nullptr) *foundKey = position->first;
  return position->second;
}

void* VYNHashDico::Next(int& bucket, int& rank, VYNUnicodeString* foundKey) const {
  rank = 0;
  if (bucket < 0 || bucket >= Size()) return nullptr;
  auto position = std::next(_entries.begin(), bucket);
  ++bucket;
  if (foundKey != nullptr) *foundKey = position->first;
  return position->second;
}

void* VYNHashDico::operator[](const VYNHashCodeIter& position) const {
  if (position._table != this || position.IsAtEnd()) return nullptr;
  return position._position->second;
}

const VYNUnicodeString* VYNHashDico::ItemName(const VYNHashCodeIter& position) const {
  if (position._table != this || position.IsAtEnd()) return nullptr;
  return &position._position->first;
}

int VYNHashDico::ApplyGlobalFunct(int (*function)(void*), const VYNUnicodeString* start, VYNUnicodeString* foundKey,
                                  int* answer) const {
  if (function == nullptr) return 0;
  int visited = 0;
  for (auto position = start == nullptr ? _entries.begin() : after(*start);
       position != _entries.end(); ++position) {
    ++visited;
    const int result = function(position->second);
    if (result != 0) {
      if (foundKey != nullptr) *foundKey = position->first;
      if (answer != nullptr) *answer = result;
      break;
    }
  }
  return visited;
}
