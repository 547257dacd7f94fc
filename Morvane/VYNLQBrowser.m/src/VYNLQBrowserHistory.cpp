/*
 * Maintains a linear back/forward list in which a new entry replaces whatever lay ahead of the
 * shown one. Append cuts the tail first, so the last entry left is the shown one and serves for
 * the duplicate test.
 */
#include "VYNLQBrowserHistory.h"

#include "VYNLQBrowserState.h"

void VYNLQBrowserHistory::releaseAfter(VYNRawCollPV& ioHistory, int iPosition) {
  while (ioHistory.Size() > iPosition && ioHistory.Size() > 0) {
    auto* dropped = static_cast<VYNLQBrowserState*>(ioHistory[ioHistory.Size()]);
    ioHistory.RemovePosition(ioHistory.Size());
    if (dropped != nullptr) dropped->Release();
  }
}

void VYNLQBrowserHistory::Append(VYNRawCollPV& ioHistory, int& ioPosition, const VYNUnicodeString& iDictionary,
                                 const VYNUnicodeString& iSection, const VYNUnicodeString& iSubSection) {
  releaseAfter(ioHistory, ioPosition);
  auto* state = new VYNLQBrowserState(iDictionary, iSection, iSubSection);
  // With entries A, B, C at position 2, C has just been released; adding B again changes nothing,
  // while adding D gives A, B, D at position 3.
  auto* last = ioPosition < 1 || ioHistory.Size() < 1 ? nullptr : static_cast<VYNLQBrowserState*>(ioHistory[ioHistory.Size()]);
  if (last != nullptr && *state == *last) {
    state->Release();
  } else {
    ioHistory.Append(state);
  }
  ioPosition = ioHistory.Size();
}

void VYNLQBrowserHistory::Entry(const VYNRawCollPV& iHistory, int iPosition, VYNUnicodeString& oDictionary,
                                VYNUnicodeString& oSection, VYNUnicodeString& oSubSection) {
  oDictionary = oSection = oSubSection = "";
  if (iPosition < 1 || iPosition > iHistory.Size()) return;
  if (auto* state = static_cast<VYNLQBrowserState*>(iHistory[iPosition])) state->getState(oDictionary, oSection, oSubSection);
}

void VYNLQBrowserHistory::ReleaseAll(VYNRawCollPV& ioHistory) { releaseAfter(ioHistory, 0); }
