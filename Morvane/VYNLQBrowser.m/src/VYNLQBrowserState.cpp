/*
 * Holds one dictionary, section and sub-section triple as three texts, with no link to the entries
 * they name. The texts are set at construction and change afterwards only by assignment; readers
 * get copies, singly or all together through getState.
 */
#include "VYNLQBrowserState.h"

VYN_IMPLEMENT_CLASS(VYNLQBrowserState, VYNBaseUnknown, "VYNNull")

VYNLQBrowserState::VYNLQBrowserState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                                     const VYNUnicodeString& iSubSection)
    : _dictionary(iDictionary), _section(iSection), _subSection(iSubSection) {}

// The base is named explicitly because a hand-written copy constructor would otherwise
// default-construct it.
VYNLQBrowserState::VYNLQBrowserState(const VYNLQBrowserState& iOther)
    : VYNBaseUnknown(iOther), _dictionary(iOther._dictionary), _section(iOther._section),
      _subSection(iOther._subSection) {}

VYNLQBrowserState& VYNLQBrowserState::operator=(const VYNLQBrowserState& iOther) {
  if (this == &iOther) return *this;
  // A hand-written assignment must also assign the base part itself. A new member has to be added
  // here, in the copy constructor and in operator==.
  VYNBaseUnknown::operator=(iOther);
  _dictionary = iOther._dictionary;
  _section = iOther._section;
  _subSection = iOther._subSection;
  return *this;
}

VYNLQBrowserState::~VYNLQBrowserState() = default;

// Equality rests on the three texts alone, so two separate objects recorded for the same place
// compare equal.
unsigned char VYNLQBrowserState::operator==(const VYNLQBrowserState& iOther) const {
  if (this == &iOther) return 1;
  if (_dictionary != iOther._dictionary) return 0;
  if (_section != iOther._section) return 0;
  return _subSection == iOther._subSection ? 1 : 0;
}

long VYNLQBrowserState::getDico(VYNUnicodeString& oDictionary) const {
  oDictionary = _dictionary;
  return 0;
}

long VYNLQBrowserState::getSection(VYNUnicodeString& oSection) const {
  oSection = _section;
  return 0;
}

long VYNLQBrowserState::getSubSection(VYNUnicodeString& oSubSection) const {
  oSubSection = _subSection;
  return 0;
}

long VYNLQBrowserState::getState(VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                                 VYNUnicodeString& oSubSection) const {
  oDictionary = _dictionary;
  oSection = _section;
  oSubSection = _subSection;
  return 0;
}
