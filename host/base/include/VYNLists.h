#ifndef VYNLists_H
#define VYNLists_H

#include <algorithm>
#include <vector>

#include "VYNFatalError.h"

/// The host's value list. Positions count from 1; `Locate` answers 0 for an absent value;
/// `RemovePosition` moves the later elements down by one. A position outside the list is
/// a broken invariant of the caller and stops the process through the fatal-error service.
template <class T>
class VYNListVal {
 public:
  VYNListVal() = default;

  int Size() const { return static_cast<int>(_items.size()); }
  void Append(const T& value) { _items.push_back(value); }
  /// Inserts `value` so that it stands at `position` (1 to Size() + 1).
  void InsertAt(int position, const T& value) {
    Check(position, Size() + 1);
    _items.insert(_items.begin() + (position - 1), value);
  }
  T& operator[](int position) {
    Check(position, Size());
    return _items[static_cast<std::size_t>(position - 1)];
  }
  const T& operator[](int position) const {
    Check(position, Size());
    return _items[static_cast<std::size_t>(position - 1)];
  }
  int Locate(const T& value) const {
    auto found = std::find(_items.begin(), _items.end(), value);
    return found == _items.end() ? 0 : static_cast<int>(found - _items.begin()) + 1;
  }
  void RemovePosition(int position) {
    Check(position, Size());
    _items.erase(_items.begin() + (position - 1));
  }
  void RemoveAll() { _items.clear(); }

  typename std::vector<T>::const_iterator begin() const { return _items.begin(); }
  typename std::vector<T>::const_iterator end() const { return _items.end(); }

 private:
  static void Check(int position, int last) {
    if (position < 1 || position > last) VYNFatalError("AssertionFailed:position in list", __FILE__, __LINE__);
  }
  std::vector<T> _items;
};

/// The host's list of untyped pointers, with the positions of `VYNListVal`.
using VYNRawCollPV = VYNListVal<void*>;

#endif
