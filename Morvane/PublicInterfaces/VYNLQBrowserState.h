#ifndef VYNLQBrowserState_H
#define VYNLQBrowserState_H

#include "VYNBaseUnknown.h"
#include "VYNHandle.h"
#include "VYNLQBrowserExport.h"
#include "VYNUnicodeString.h"

/// What a browser shows, as three names: the dictionary, the section (an entry of that
/// dictionary, "" for none) and the sub-section (an attribute or method, "" for none).
class ExportedByVYNLQBrowser VYNLQBrowserState : public VYNBaseUnknown {
  VYN_DECLARE_CLASS

 public:
  VYNLQBrowserState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                    const VYNUnicodeString& iSubSection);
  VYNLQBrowserState(const VYNLQBrowserState& iOther);
  VYNLQBrowserState& operator=(const VYNLQBrowserState& iOther);

  /// 1 for the same object, or when the three names are equal in turn.
  unsigned char operator==(const VYNLQBrowserState& iOther) const;

  long getDico(VYNUnicodeString& oDictionary) const;
  long getSection(VYNUnicodeString& oSection) const;
  long getSubSection(VYNUnicodeString& oSubSection) const;
  long getState(VYNUnicodeString& oDictionary, VYNUnicodeString& oSection, VYNUnicodeString& oSubSection) const;

 protected:
  ~VYNLQBrowserState() override;

 private:
  VYNUnicodeString _dictionary;
  VYNUnicodeString _section;
  VYNUnicodeString _subSection;
};

using VYNLQBrowserState_var = VYNClassVar<VYNLQBrowserState>;

#endif
