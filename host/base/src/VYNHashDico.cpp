#include "VYNHashDico.h"

#include <iterator>

bool VYNHashCodeIter::IsAtEnd() const { return _table == nullptr || _position == _table->_entries.end(); }

VYNHashCodeIter& VYNHashCodeIter::operator++() {
  if (!IsAtEnd()) ++_position;
  return *this;
}

int VYNHashDico::Insert(const VYNUnicodeString& key, void* value) { return _entries.emplace(key, value).second ? 1 : 0; }

void* VYNHashDico::Locate(const VYNUnicodeString& key) const {
  auto found = _entries.find(key);
  return found == _entries.end() ? nullptr : found->second;
}

void* VYNHashDico::LocatePosition(const VYNUnicodeString& key, int& bucket, int& rank) const {
  auto found = _entries.find(key);
  if (found == _entries.end()) return nullptr;
  bucket = static_cast<int>(std::distance(_entries.begin(), found));
  rank = 0;
  return found->second;
}

void* VYNHashDico::Remove(const VYNUnicodeString& key) {
  auto found = _entries.find(key);
  if (found == _entries.end()) return nullptr;
  void* value = found->second;
  _entries.erase(found);
  return value;
}

void* VYNHashDico::Next(const VYNUnicodeString* after, VYNUnicodeString* foundKey) const {
  auto position = after == nullptr ? _entries.begin() : _entries.upper_bound(*after);
  if (position == _entries.end()) return nullptr;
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
  for (auto position = start == nullptr ? _entries.begin() : _entries.upper_bound(*start);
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
