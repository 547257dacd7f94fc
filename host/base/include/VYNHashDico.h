#ifndef VYNHashDico_H
#define VYNHashDico_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_set>

#include "VYNUnicodeString.h"

class VYNHashDico;

/// Position in a `VYNHashDico`; stays valid while entries are inserted, not across the
/// removal of the entry it stands on.
class VYNHashCodeIter {
 public:
  bool IsAtEnd() const;
  VYNHashCodeIter& operator++();

 private:
  friend class VYNHashDico;
  using Position = std::map<VYNUnicodeString, void*>::const_iterator;
  VYNHashCodeIter(const VYNHashDico* table, Position position) : _table(table), _position(position) {}
  const VYNHashDico* _table;
  Position _position;
};

/// The host's table of untyped pointers under unique `VYNUnicodeString` keys.
///
/// The table walks its keys in ascending order of the `VYNUnicodeString` less-than, so that
/// "the first match of a walk" is the first line a user sees in a sorted list, and every
/// result that depends on the walk is reproducible. The capacity is only a hint.
///
/// Beside the ordered entries the table keeps a hash index of their positions, so that a
/// lookup by key costs no string comparisons along a tree path. Small tables, where the tree
/// path is short, go without it.
class VYNHashDico {
 public:
  explicit VYNHashDico(int capacity = 10);
  VYNHashDico(const VYNHashDico& other);
  VYNHashDico(VYNHashDico&& other) noexcept;
  VYNHashDico& operator=(const VYNHashDico& other);
  VYNHashDico& operator=(VYNHashDico&& other) noexcept;
  ~VYNHashDico();

  /// Stores the pair and answers 1; answers 0 and stores nothing when the key is present.
  int Insert(const VYNUnicodeString& key, void* value);
  void* Locate(const VYNUnicodeString& key) const;
  /// As `Locate`; the two positions receive the rank of the entry in the walk and 0.
  void* LocatePosition(const VYNUnicodeString& key, int& bucket, int& rank) const;
  /// Takes the pair out and answers its value, or null when the key is absent.
  void* Remove(const VYNUnicodeString& key);
  void RemoveAll();
  int Size() const { return static_cast<int>(_entries.size()); }
  int Capacity() const { return _capacity; }

  /// The walk by key: `Next(nullptr, &key)` answers the first value, `Next(&key, &key)` the
  /// one after `key`; null at the end. `after` and `foundKey` may be the same string.
  void* Next(const VYNUnicodeString* after, VYNUnicodeString* foundKey) const;
  /// The walk by position: start with both at 0; each call answers the entry at rank
  /// `bucket` and moves on. `rank` is left for compatibility and set to 0.
  void* Next(int& bucket, int& rank, VYNUnicodeString* foundKey) const;

  VYNHashCodeIter CreateIterator() const { return VYNHashCodeIter(this, _entries.begin()); }
  void* operator[](const VYNHashCodeIter& position) const;
  const VYNUnicodeString* ItemName(const VYNHashCodeIter& position) const;

  /// Calls `function` on each value after `start` (from the first when null) until it
  /// answers non-zero; then `foundKey` and `answer` receive that entry's key and answer.
  /// Answers the number of values visited.
  int ApplyGlobalFunct(int (*function)(void*), const VYNUnicodeString* start, VYNUnicodeString* foundKey,
                       int* answer) const;

  friend bool operator==(const VYNHashDico& a, const VYNHashDico& b) { return a._entries == b._entries; }

  using Position = std::map<VYNUnicodeString, void*>::const_iterator;

 private:
  friend class VYNHashCodeIter;
  using Entries = std::map<VYNUnicodeString, void*>;

  // The index holds positions in `_entries` and is searched by key.
  struct PositionHash {
    using is_transparent = void;
    std::size_t operator()(const VYNUnicodeString& key) const { return std::hash<VYNUnicodeString>()(key); }
    std::size_t operator()(Position position) const { return (*this)(position->first); }
  };
  struct PositionEqual {
    using is_transparent = void;
    bool operator()(Position a, Position b) const { return a == b; }
    bool operator()(const VYNUnicodeString& key, Position position) const { return key == position->first; }
    bool operator()(Position position, const VYNUnicodeString& key) const { return position->first == key; }
  };

  Position find(const VYNUnicodeString& key) const;
  /// The first position whose key follows `key`.
  Position after(const VYNUnicodeString& key) const;
  void rebuildIndex();

  // The index is kept, complete, from the first time the table holds more entries than this.
  static constexpr std::size_t kIndexFrom = 16;

  Entries _entries;
  std::unordered_set<Position, PositionHash, PositionEqual> _index;
  /// Changes with every removal (see the walk by key).
  std::uint64_t _stamp;
  bool _indexed = false;
  int _capacity;
};

#endif
