#ifndef VYNLQBrowserSelectorLines_H
#define VYNLQBrowserSelectorLines_H

#include <utility>
#include <vector>

#include "VYNHandle.h"
#include "VYNUnicodeString.h"

class VYNDlgSelectorList;
class VYNHashDicVYNLQBrowserCompositeType;
class VYNILQBrowserDescription;
class VYNLQBrowserDictionnary;
class VYNLQBrowserTypeFactory;

/// The list and table procedures that the browser dialog and the type-browser frame share.
class VYNLQBrowserSelectorLines {
 public:
  /// Inserts `iLine` before the first line that compares greater, so that a list filled only
  /// this way stays in ascending order and equal lines keep their order of arrival.
  static void InsertSorted(VYNDlgSelectorList& ioList, const VYNUnicodeString& iLine);
  /// The text of the selected line, "" when none is selected.
  static VYNUnicodeString SelectedText(const VYNDlgSelectorList* iList);
  static bool Holds(const VYNDlgSelectorList& iList, const VYNUnicodeString& iLine);

  /// The displayed names of the factory's dictionaries, in its table's walk order.
  static std::vector<VYNUnicodeString> DictionaryNames(const VYNLQBrowserTypeFactory& iFactory);
  /// The keys of the dictionary's entries that are shown, in its table's walk order (this
  /// loads the dictionary on first use).
  static std::vector<VYNUnicodeString> ShownKeys(const VYNLQBrowserDictionnary& iDictionary);
  /// The dictionary of the selected line of `iDictionaryList` (the first line when none is
  /// selected) with a reference for the caller, or null for an empty line.
  static VYNLQBrowserDictionnary* LineDictionary(const VYNDlgSelectorList& iDictionaryList,
                                                 VYNILQBrowserDescription* iDescription,
                                                 VYNLQBrowserTypeFactory& ioFactory);
  /// Releases every value of a table that holds one reference on each, and empties it.
  static void ReleaseValues(VYNHashDicVYNLQBrowserCompositeType& ioTable);

  using Entry = std::pair<VYNUnicodeString, VYNBaseUnknown_var>;
  /// The table's keys and values in its walk order, each value held by a handle: a walk over
  /// the copy is not disturbed by what reading an entry loads and adds to the table.
  static std::vector<Entry> Entries(const VYNHashDicVYNLQBrowserCompositeType* iTable);
};

#endif
