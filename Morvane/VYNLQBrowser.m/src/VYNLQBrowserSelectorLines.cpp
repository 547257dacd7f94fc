/*
 * Moves text and entries between selector lists, hash tables and the type factory, keeping no
 * state of its own. Table walks go through Entries, which copies keys and handles first, so the
 * loops that call entry methods run on the copy and not on the live table. Null values stay in
 * that copy, and the loops over it test for them before use.
 */
#include "VYNLQBrowserSelectorLines.h"

#include "VYNDialog.h"
#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNLQBrowserCompositeType.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserTypeFactory.h"

void VYNLQBrowserSelectorLines::InsertSorted(VYNDlgSelectorList& ioList, const VYNUnicodeString& iLine) {
  // The list is sorted, so the first greater line is found by halving.
  int low = 0;
  int high = ioList.GetLineCount();
  VYNUnicodeString line;
  // Rows before low hold lines not greater than iLine, and rows from high on hold greater ones;
  // the loop ends when the two meet at the insertion row. Inserting C into A, C, C, E tries row 2
  // (low becomes 3), then row 3 (high becomes 3), so C lands at row 3, behind its equals. An empty
  // list gives row 0.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    ioList.GetLine(line, middle);
    if (iLine < line) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  ioList.SetLine(iLine, low, VYNDlgListInsert);
}

VYNUnicodeString VYNLQBrowserSelectorLines::SelectedText(const VYNDlgSelectorList* iList) {
  VYNUnicodeString text;
  if (iList != nullptr) iList->GetSelect(&text, 1);
  return text;
}

bool VYNLQBrowserSelectorLines::Holds(const VYNDlgSelectorList& iList, const VYNUnicodeString& iLine) {
  VYNUnicodeString line;
  for (int row = 0; row < iList.GetLineCount(); ++row) {
    iList.GetLine(line, row);
    if (line == iLine) return true;
  }
  return false;
}

std::vector<VYNLQBrowserSelectorLines::Entry> VYNLQBrowserSelectorLines::Entries(
    const VYNHashDicVYNLQBrowserCompositeType* iTable) {
  std::vector<Entry> entries;
  if (iTable == nullptr) return entries;
  entries.reserve(static_cast<std::size_t>(iTable->Size()));
  for (VYNHashCodeIter position = iTable->CreateIterator(); !position.IsAtEnd(); ++position)
    entries.emplace_back(*iTable->ItemName(position), VYNBaseUnknown_var(static_cast<VYNBaseUnknown*>((*iTable)[position])));
  return entries;
}

std::vector<VYNUnicodeString> VYNLQBrowserSelectorLines::DictionaryNames(const VYNLQBrowserTypeFactory& iFactory) {
  const VYNHashDicVYNLQBrowserCompositeType* dictionaries = nullptr;
  iFactory.getDictionnaries(dictionaries);
  std::vector<VYNUnicodeString> names;
  // The names come from the entries themselves and the table keys are ignored, whereas ShownKeys
  // answers keys.
  for (auto& [key, entry] : Entries(dictionaries)) {
    if (!entry) continue;
    VYNUnicodeString name;
    static_cast<VYNLQBrowserType*>(entry.Get())->GetTypeName(name);
    names.push_back(name);
  }
  return names;
}

std::vector<VYNUnicodeString> VYNLQBrowserSelectorLines::ShownKeys(const VYNLQBrowserDictionnary& iDictionary) {
  const VYNHashDicVYNLQBrowserCompositeType* types = nullptr;
  iDictionary.getTypes(types);
  std::vector<VYNUnicodeString> keys;
  for (auto& [key, entry] : Entries(types))
    if (!!entry && static_cast<VYNLQBrowserType*>(entry.Get())->IsShown() != 0) keys.push_back(key);
  return keys;
}

VYNLQBrowserDictionnary* VYNLQBrowserSelectorLines::LineDictionary(const VYNDlgSelectorList& iDictionaryList,
                                                                   VYNILQBrowserDescription* iDescription,
                                                                   VYNLQBrowserTypeFactory& ioFactory) {
  int row = 0;
  iDictionaryList.GetSelect(&row, 1);
  VYNUnicodeString name;
  iDictionaryList.GetLine(name, row);
  if (name.IsEmpty()) return nullptr;
  return ioFactory.getVYNLQBrowserDictionnary(VYNILQBrowserDescription_var(iDescription), name, "");
}

void VYNLQBrowserSelectorLines::ReleaseValues(VYNHashDicVYNLQBrowserCompositeType& ioTable) {
  // This gives back the table's own references, apart from the handles in the copy. The table must
  // be emptied afterwards, or a second call would release the same pointers again.
  for (auto& [key, entry] : Entries(&ioTable))
    if (!!entry) entry->Release();
  ioTable.RemoveAll();
}
