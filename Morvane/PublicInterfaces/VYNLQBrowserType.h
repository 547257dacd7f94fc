#ifndef VYNLQBrowserType_H
#define VYNLQBrowserType_H

#include "VYNBaseUnknown.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNUnicodeString.h"

/// An entry of the browser: a name, the text pasted into an editor, a description text,
/// the shown and writeable flags, and the description that fills it on demand.
/// Browser types are made by the type factory only and shared through handles.
class ExportedByVYNLQBrowser VYNLQBrowserType : public VYNBaseUnknown {
  VYN_DECLARE_CLASS

 public:
  /// E_FAIL for an empty type name: the factory discards such an object.
  virtual HRESULT InitObject() const;
  virtual HRESULT GetTypeName(VYNUnicodeString& oTypeName) const;
  virtual HRESULT setPastableText(const VYNUnicodeString& iPastableText);
  virtual HRESULT getPastableText(VYNUnicodeString& oPastableText) const;
  virtual HRESULT getDescription(VYNUnicodeString& oDescription) const;
  virtual HRESULT setDescription(const VYNUnicodeString& iDescription);
  virtual int IsShown() const;
  virtual void Show(int iShown);
  virtual int IsWriteable() const;
  virtual void SetWriteable(int iWriteable);

  /// 1 once the type has asked its description to fill it.
  int isLoaded() const { return _loaded; }

 protected:
  VYNLQBrowserType(const VYNILQBrowserDescription_var& iDescription, const VYNUnicodeString& iTypeName,
                   const VYNUnicodeString& iPastableText);
  ~VYNLQBrowserType() override;

  VYNILQBrowserDescription_var _description;
  int _loaded = 0;
  VYNUnicodeString _typeName;
  VYNUnicodeString _pastableText;
  VYNUnicodeString _descriptionText;
  int _shown = 1;
  int _writeable = 1;
};

#endif
