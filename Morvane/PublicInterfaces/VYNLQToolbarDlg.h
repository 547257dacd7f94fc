#ifndef VYNLQToolbarDlg_H
#define VYNLQToolbarDlg_H

#include <cstdint>

#include "VYNCallbackManager.h"
#include "VYNDialog.h"
#include "VYNHandle.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserExport.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserDlg;
class VYNLQEditorDlg;
class VYNLqeTypeWizard;
class VYNNotification;

/// A frame of two push buttons that an embedding dialog places beside a formula editor.
///
/// "browser" opens the dictionary browser on the token under the editor's caret and links it
/// to the editor; "browser2" opens the type wizard, whose choices are pasted into the editor
/// (an attribute, a method or a type, each only when its bit of the insertion flags is set:
/// 1 attribute, 2 method, 4 type). Both buttons are sensitive only while an editor is attached.
///
/// The toolbar is the father command of the browser dialog and of the wizard it opens, and
/// owns neither: the browser destroys itself when it closes, the wizard is destroyed on the
/// toolbar's request when it closes, and whatever is still open when the toolbar goes stays
/// with its parent window. The toolbar forgets a dialog that is destroyed under it.
class ExportedByVYNLQBrowser VYNLQToolbarDlg : public VYNDlgFrame {
  VYN_DECLARE_CLASS

 public:
  /// Makes the frame under `iParent` and builds its buttons. The toolbar takes a reference on
  /// the description (null allowed), which it hands to the browser dialogs it makes. The
  /// style is not used: the frame has its own.
  VYNLQToolbarDlg(VYNDialog* iParent, const VYNString& iName, VYNILQBrowserDescription_var iDescription,
                  unsigned long long iStyle);
  /// Removes the toolbar's own callbacks and forgets its pointers; it calls neither the
  /// editor, which may be gone, nor the dialogs it opened.
  ~VYNLQToolbarDlg() override;

  /// Makes the two buttons, insensitive, side by side in row 0 of the frame. A second call
  /// does nothing.
  void Build() override;
  /// Level 0 (or less): "VYNLQToolbarDlg"; higher levels: those of the frame.
  const char* GetResourceFilename(int iIndex) const override;

  /// Attaches `iEditor` (null detaches) and the insertion flags; a known browser dialog is
  /// linked to the new editor (or let go); then updates the buttons.
  void SetEditor(VYNLQEditorDlg* iEditor, const unsigned long& iFlags);
  /// Attaches a browser dialog made elsewhere. It must not be null (a broken invariant), and
  /// must stay alive while attached: the toolbar hears of the closing only of a browser dialog
  /// it made itself. It is not linked to the editor.
  void SetBrowser(VYNLQBrowserDlg* iBrowser);
  /// Both buttons sensitive while an editor is attached, insensitive otherwise.
  void UpdateButtonsSensitivity();

  /// The embedding dialog's report of the editor's token under the caret: passed on to the
  /// open type wizard, if any.
  void OnTokenUnderCursorChange(const VYNUnicodeString& iToken);
  /// The embedding dialog's report of an object that the user selected: passed on to the open
  /// type wizard. Answers 1 when a wizard took it, 0 when none is open.
  int OnFeatureSelected(const VYNBaseUnknown_var& iObject);

  /// "browser" pressed: opens (or shows again) the browser dialog, links it to the editor
  /// and jumps to the editor's token under the caret. An editor must be attached.
  virtual void onBrowserNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  /// "browser2" pressed: opens the type wizard, unless one is open.
  virtual void onBrowser2Notification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  /// The browser dialog announced its closing: the toolbar lets it go.
  virtual void onCloseBrowserDlgNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);

  /// The attached editor, the known browser dialog and the open type wizard: each null when
  /// there is none or it has been destroyed meanwhile.
  VYNLQEditorDlg* GetEditor() const;
  VYNLQBrowserDlg* GetBrowser() const;
  VYNLqeTypeWizard* GetTypeWizard() const;
  /// The flags of the last SetEditor.
  unsigned long GetInsertionFlags() const { return _insertionFlags; }

 private:
  void OnAttributeChosen(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  void OnMethodChosen(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  void OnTypeChosen(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  void OnWizardCloseNotification(VYNCommand* iSender, VYNNotification* iNotification, void* iData);

  /// Whether the attached editor has been destroyed meanwhile; the toolbar then forgets it.
  bool editorGone();
  void forgetWizard();
  /// Pastes `iText` and one blank into the editor, when it is alive.
  void paste(const VYNUnicodeString& iText);

  VYNLQEditorDlg* _editorDlg = nullptr;
  VYNDlgPushButton* _browserButton = nullptr;
  VYNDlgPushButton* _browser2Button = nullptr;
  VYNLQBrowserDlg* _browserDlg = nullptr;
  VYNILQBrowserDescription* _description = nullptr;
  VYNLqeTypeWizard* _typeWizard = nullptr;
  std::uint32_t _insertionFlags = 0;
  // The toolbar's callbacks on the open wizard.
  VYNCallbackId _wizardCallbacks[4] = {};
};

#endif
