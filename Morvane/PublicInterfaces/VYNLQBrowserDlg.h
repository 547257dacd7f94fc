#ifndef VYNLQBrowserDlg_H
#define VYNLQBrowserDlg_H

#include <memory>

#include "VYNDialog.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNLQBrowserTypeHandles.h"
#include "VYNLists.h"
#include "VYNUnicodeString.h"

class VYNHashDicVYNLQBrowserCompositeType;
class VYNLQBrowserNavigator;
class VYNLQEditorDlg;
class VYNNotification;

/// The dictionary browser: the dictionaries of the knowledge language, the entries of the
/// chosen one and the attributes and methods of the chosen entry, in three sorted lists,
/// with a description line, a back/forward history, browsing to types and super types,
/// a keyword jump and insertion into an attached formula editor.
///
/// Selections made with notification run the selection handlers inside the call: the
/// dictionary handler selects the first section, whose handler appends a history entry.
/// Back and forward restore an entry with silent selections, so nothing is recorded then.
class ExportedByVYNLQBrowser VYNLQBrowserDlg : public VYNLqeRememberSizePositionDlg {
  VYN_DECLARE_CLASS

 public:
  VYNLQBrowserDlg(VYNDlgWindow* iParent, VYNILQBrowserDescription_var iDescription, int iPrefixAttributesWithDot);
  ~VYNLQBrowserDlg() override;

  void Build() override;
  const char* GetResourceFilename(int iLevel) const override;

  /// Shows the first entry of an already loaded dictionary whose pastable text (or, with
  /// none, whose key) begins with the keyword, or the first such attribute of a loaded
  /// feature type; as a history entry of its own.
  void jumpToKeyword(const VYNUnicodeString& iKeyword);
  /// Attaches the editor that receives insertions (null detaches).
  void SetInsertionEditor(VYNLQEditorDlg* iEditor);
  VYNLQEditorDlg* GetInsertionEditor() const { return _insertionEditor; }

  /// Records what the lists show now.
  void AppendState();
  /// Records a given triple; entries after the shown one are dropped first, and a triple equal
  /// to the shown one is not recorded again.
  void AppendStateWithContext(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                              const VYNUnicodeString& iSubSection);
  /// Recomposes the description line for the entry (none for a null handle).
  void updateDescription(const VYNLQBrowserCompositeType_var& iEntry);
  /// Adds every dictionary of the factory to the dictionary list.
  void UpdateDataRepresention();
  /// Fills the sub-section list from the attribute table and selects the line `iSelect`.
  void UpdateSubSectionList(const VYNUnicodeString& iSelect);

  int GetHistorySize() const { return _history.Size(); }
  int GetHistoryPosition() const { return _historyPosition; }
  /// The history entry at `iPosition` (1-based) as its three names.
  void GetHistoryEntry(int iPosition, VYNUnicodeString& oDictionary, VYNUnicodeString& oSection,
                       VYNUnicodeString& oSubSection) const;

  virtual void onInheritedAttrsNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onBrowseSuperTypeNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onSubSectionListNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onSectionListNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onForwardNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onBackNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onBrowseTypeNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onInsertDefinitionNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onDictionnaryNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  virtual void onCloseNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);

  void onEditorModifyNotification(const char* iEvent, void* iPublisher, VYNNotification* iNotification,
                                  void* iClientData, long iCallback);
  void onEditorSelectionChangeNotification(const char* iEvent, void* iPublisher, VYNNotification* iNotification,
                                           void* iClientData, long iCallback);

 private:
  void BuildDataModel();
  VYNLQBrowserDictionnary* getSelectedDictionnary() const;
  void setSortedLineForSelector(const VYNUnicodeString& iLine, VYNDlgSelectorList* iSelector);
  void UpdateHelp();
  void StoreHelp();
  void RestoreHelp();
  void ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                 const VYNUnicodeString& iSubSection);
  void detachEditor();

  enum Control {
    Frame037, Dictionnary, SectionTitle, SubSectionTitle, SectionList, SubSectionList, DicoList, Frame040, Back,
    Forward, BrowseType, BrowseSuperType, InsertDefinition, InheritedAttrs, Infos, Bidon, CommentName1, Close,
    ControlCount
  };
  VYNDialog* _controls[ControlCount] = {};

  VYNDlgSelectorList* list(Control iControl) const;
  VYNDlgPushButton* button(Control iControl) const;

  VYNUnicodeString _savedHelp;
  VYNLQEditorDlg* _insertionEditor = nullptr;
  VYNHashDicVYNLQBrowserCompositeType* _attributes = nullptr;
  VYNRawCollPV _history;
  int _historyPosition = 0;
  bool _recordHistory = true;
  bool _showInheritedAttributes = false;
  bool _prefixAttributesWithDot = false;
  VYNILQBrowserDescription* _description = nullptr;
  /// The navigation shared with the type-browser frame, on the members above.
  std::unique_ptr<VYNLQBrowserNavigator> _navigator;
};

#endif
