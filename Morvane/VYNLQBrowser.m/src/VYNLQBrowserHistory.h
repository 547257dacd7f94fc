#ifndef VYNLQBrowserHistory_H
#define VYNLQBrowserHistory_H

#include "VYNLists.h"
#include "VYNUnicodeString.h"

/// The back/forward history rules that the browser dialog and the type-browser frame share,
/// on their own list of `VYNLQBrowserState` entries (one reference held on each) and their
/// position (1-based; 0 while the list is empty).
class VYNLQBrowserHistory {
 public:
  /// Drops the entries after the shown one, appends the triple unless it equals the shown
  /// entry (an empty history takes it without comparison), then shows the last entry.
  static void Append(VYNRawCollPV& ioHistory, int& ioPosition, const VYNUnicodeString& iDictionary,
                     const VYNUnicodeString& iSection, const VYNUnicodeString& iSubSection);
  /// The three names of the entry at `iPosition`; "" for each outside the list or for a null entry.
  static void Entry(const VYNRawCollPV& iHistory, int iPosition, VYNUnicodeString& oDictionary,
                    VYNUnicodeString& oSection, VYNUnicodeString& oSubSection);
  /// Releases the entries from the last to the first and empties the list.
  static void ReleaseAll(VYNRawCollPV& ioHistory);

 private:
  static void releaseAfter(VYNRawCollPV& ioHistory, int iPosition);
};

#endif
