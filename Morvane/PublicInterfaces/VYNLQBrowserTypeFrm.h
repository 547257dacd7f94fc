#ifndef VYNLQBrowserTypeFrm_H
#define VYNLQBrowserTypeFrm_H

#include <memory>

#include "VYNDialog.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNLists.h"
#include "VYNNotification.h"
#include "VYNUnicodeString.h"

class VYNHashDicVYNLQBrowserCompositeType;
class VYNLQBrowserNavigator;

/// Sent by a type-browser frame to its parent command each time an entry is chosen. It
/// carries nothing: the receiver asks the frame (`GetTypeSelected`) for the choice.
class ExportedByVYNLQBrowser TypeSelectedNotification : public VYNNotification {
  VYN_DECLARE_CLASS

 public:
  TypeSelectedNotification();

 protected:
  ~TypeSelectedNotification() override;
};

/// The type browser placed in a dialog: the dictionaries, the entries of the chosen one, a
/// back/forward history of its own, browsing to a type and to a super type, and a read-only
/// editor with the name of the chosen entry.
///
/// Choosing an entry sends a `TypeSelectedNotification` to the parent and records a history
/// entry. Back and forward restore an entry with silent selections (nothing is sent or
/// recorded), then show the restored entry's name in the editor and the restored
/// dictionary's title above the entry list, so that the editor always names what
/// `GetTypeSelected` answers. The two browse operations search every dictionary, loading
/// those that were never opened, and record only the entry they arrive at.
///
///   auto* frame = new VYNLQBrowserTypeFrm(dialog, "BrowserFrm", description);
///   frame->Build();
///   VYNUnicodeString type;
///   frame->GetTypeSelected(type);
class ExportedByVYNLQBrowser VYNLQBrowserTypeFrm : public VYNDlgFrame {
 public:
  /// Registers the description's dictionaries in the type factory; makes no control yet.
  VYNLQBrowserTypeFrm(VYNDialog* iParent, const VYNString& iName, VYNILQBrowserDescription_var iDescription);
  /// Drops the type factory when no other browser dialog or type frame is alive.
  ~VYNLQBrowserTypeFrm() override;

  /// Makes the controls, fills the dictionary list and chooses the first entry of the first
  /// dictionary (the first history entry). No notification is sent for that first choice.
  void Build() override;

  /// The text of the entry list's selected line; the argument is left as it was before
  /// `Build` and while no line is selected.
  void GetTypeSelected(VYNUnicodeString& oTypeSelected);
  /// The notification sent on each choice; null before `Build`. No reference is added.
  VYNNotification* GetTypeSelectedNotification() const;

  const char* GetResourceFilename(int iLevel) const override;

  /// Adds every dictionary of the type factory to the dictionary list.
  void UpdateDataRepresention();

  int GetHistorySize() const { return _history.Size(); }
  int GetHistoryPosition() const { return _historyPosition; }
  /// The history entry at `iPosition` (1-based) as its three names; "" outside the history.
  void GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                       VYNUnicodeString& oSubSection) const;

 private:
  virtual void onBrowseSuperTypeNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onSubSectionListNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onSectionListNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onForwardNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onBackNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onBrowseTypeNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onDictionnaryNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);

  void BuildDataModel();
  void AppendState();
  void AppendStateWithContext(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                              const VYNUnicodeString& iSubSection);
  void UpdateSubSectionList(const VYNUnicodeString& iSubSection);
  void getSectionAndSubSectionNLSNames(VYNUnicodeString& oSectionTitle, VYNUnicodeString& oSubSectionTitle) const;
  VYNLQBrowserDictionnary* getSelectedDictionnary() const;
  void setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector);

  void ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                 const VYNUnicodeString& iSubSection);

  enum Control {
    Dictionnary, SectionTitle, SectionList, DicoList, Frame040, Back, Forward, BrowseType, BrowseSuperType,
    TypeSelected, ControlCount
  };
  VYNDialog* _controls[ControlCount] = {};
  VYNDlgSelectorList* list(Control iControl) const;
  VYNDlgPushButton* button(Control iControl) const;

  VYNHashDicVYNLQBrowserCompositeType* _attributes = nullptr;
  VYNRawCollPV _history;
  int _historyPosition = 0;
  bool _recordHistory = true;
  VYNILQBrowserDescription* _description = nullptr;
  TypeSelectedNotification* _typeSelectedNotification = nullptr;
  /// The navigation shared with the browser dialog, on the members above.
  std::unique_ptr<VYNLQBrowserNavigator> _navigator;
};

#endif
