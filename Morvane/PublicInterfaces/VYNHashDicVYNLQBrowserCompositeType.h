#ifndef VYNHashDicVYNLQBrowserCompositeType_H
#define VYNHashDicVYNLQBrowserCompositeType_H

#include "VYNHashDico.h"
#include "VYNLQBrowserExport.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserCompositeType;

/// Typed front of the host's string-keyed table for browser types.
///
/// The table does not own its values: storing or removing changes no reference count and
/// destroying the table releases nothing. Its owner takes a reference for each value that
/// it stores and gives them back before deleting the table.
class ExportedByVYNLQBrowser VYNHashDicVYNLQBrowserCompositeType {
 public:
  VYNHashDicVYNLQBrowserCompositeType() : _table(10) {}
  explicit VYNHashDicVYNLQBrowserCompositeType(int iCapacity) : _table(iCapacity) {}
  VYNHashDicVYNLQBrowserCompositeType(const VYNHashDicVYNLQBrowserCompositeType& other) = default;
  VYNHashDicVYNLQBrowserCompositeType& operator=(const VYNHashDicVYNLQBrowserCompositeType& other) = default;
  virtual ~VYNHashDicVYNLQBrowserCompositeType();

  int operator==(const VYNHashDicVYNLQBrowserCompositeType& other) const { return _table == other._table ? 1 : 0; }
  int operator!=(const VYNHashDicVYNLQBrowserCompositeType& other) const { return _table == other._table ? 0 : 1; }

  /// Non-zero when the pair was stored, 0 when the key was present already.
  int Insert(const VYNUnicodeString& iKey, VYNLQBrowserCompositeType* iValue) { return _table.Insert(iKey, iValue); }
  VYNLQBrowserCompositeType* Locate(const VYNUnicodeString& iKey) const { return cast(_table.Locate(iKey)); }
  VYNLQBrowserCompositeType* LocatePosition(const VYNUnicodeString& iKey, int& oBucket, int& oRank) const {
    return cast(_table.LocatePosition(iKey, oBucket, oRank));
  }
  VYNLQBrowserCompositeType* Remove(const VYNUnicodeString& iKey) { return cast(_table.Remove(iKey)); }
  void RemoveAll() { _table.RemoveAll(); }
  int Size() const { return _table.Size(); }
  /// The walk by key: Next(nullptr, &key) first, then Next(&key, &key) until null.
  VYNLQBrowserCompositeType* Next(const VYNUnicodeString* iAfter, VYNUnicodeString* oKey) const {
    return cast(_table.Next(iAfter, oKey));
  }
  VYNLQBrowserCompositeType* Next(int& ioBucket, int& ioRank, VYNUnicodeString* oKey) const {
    return cast(_table.Next(ioBucket, ioRank, oKey));
  }
  VYNHashCodeIter CreateIterator() const { return _table.CreateIterator(); }
  VYNLQBrowserCompositeType* operator[](const VYNHashCodeIter& iPosition) const { return cast(_table[iPosition]); }
  const VYNUnicodeString* ItemName(const VYNHashCodeIter& iPosition) const { return _table.ItemName(iPosition); }
  int ApplyGlobalFunct(int (*iFunction)(VYNLQBrowserCompositeType*), const VYNUnicodeString* iStart,
                       VYNUnicodeString* oKey, int* oAnswer) const;

 private:
  static VYNLQBrowserCompositeType* cast(void* value) { return static_cast<VYNLQBrowserCompositeType*>(value); }
  VYNHashDico _table;
};

#endif
