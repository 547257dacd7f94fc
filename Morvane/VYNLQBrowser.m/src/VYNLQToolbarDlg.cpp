/*
 * Puts two push buttons next to a query editor: one opens a browser dialog, the other a type
 * wizard whose choices are pasted into the editor as text. SetEditor supplies the target and the
 * flags saying which choices may be pasted, and the buttons stay disabled while no living editor
 * is known. Editor, browser and wizard are held as plain pointers that the toolbar does not own,
 * so the getters check them at each use. Callbacks tie the parts together: the dialogs announce a
 * choice or their closing, and the handlers here paste, or unsubscribe and forget the dialog.
 */
#include "VYNLQToolbarDlg.h"

#include <utility>

#include "VYNApplicationFrame.h"
#include "VYNFatalError.h"
#include "VYNIType.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserDlgClosedNotification.h"
#include "VYNLQEditorDlg.h"
#include "VYNLqeTypeWizard.h"
#include "VYNMrvServices.h"
#include "VYNLQBrowserNames.h"

VYN_IMPLEMENT_CLASS(VYNLQToolbarDlg, VYNDlgFrame, "VYNNull")

namespace {

constexpr const char* kSource = "Morvane/VYNLQBrowser.m/src/VYNLQToolbarDlg";
// The reports of these two broken invariants name fixed places, whatever the layout of
// this file.
constexpr int kNullBrowserLine = 161;
constexpr int kNoEditorLine = 197;

constexpr unsigned long long kFrameStyle = 0xc0000;
// Bits of the flags given to SetEditor, each letting one kind of wizard choice through. Flags of 5
// (1 + 4) paste attributes and types, while a chosen method is ignored.
constexpr std::uint32_t kPasteAttribute = 1;
constexpr std::uint32_t kPasteMethod = 2;
constexpr std::uint32_t kPasteType = 4;

// The toolkit deletes dialogs with their parent windows, and the embedding dialog may delete
// the editor first: a pointer is used only while its object is alive.
template <class T>
T* alive(T* iObject) {
  return VYNCommand::IsAlive(iObject) ? iObject : nullptr;
}

// The window under which a dialog opened from the toolbar is made: a control that hangs
// under no window puts it under the main window, so that the toolkit still owns it.
VYNDlgWindow* windowFor(const VYNDialog* iControl) {
  if (VYNDlgWindow* window = iControl->GetFatherWindow()) return window;
  return VYNApplicationFrame::GetFrame()->GetMainWindow();
}

}  // namespace

// The description is kept as a raw pointer, so the toolbar takes a reference of its own here and
// gives it back in the destructor. The last argument is not used.
VYNLQToolbarDlg::VYNLQToolbarDlg(VYNDialog* iParent, const VYNString& iName,
                                 VYNILQBrowserDescription_var iDescription, unsigned long long)
    : VYNDlgFrame(iParent, iName, kFrameStyle), _description(iDescription.Get()) {
  if (_description != nullptr) _description->AddRef();
  Build();
}

VYNLQToolbarDlg::~VYNLQToolbarDlg() {
  // Removal by identifier and by source address: neither reaches the dialogs, which the
  // toolkit may have deleted already.
  if (_browserDlg != nullptr) RemoveAnalyseNotificationCB(_browserDlg, VYNLQBrowserDlgClosedNotification::ClassName());
  // Each stored identifier is set to 0 as it is handed over, so none is handed over twice.
  for (VYNCallbackId& id : _wizardCallbacks) RemoveAnalyseNotificationCB(std::exchange(id, 0));
  GetCallbackManager()->RemoveSubscriberCallbacks(this);
  _editorDlg = nullptr;
  _browserDlg = nullptr;
  _typeWizard = nullptr;
  _browserButton = nullptr;
  _browser2Button = nullptr;
  if (_description != nullptr) _description->Release();
  _description = nullptr;
}

// Index 0 names this class's own resource file. Higher ones are shifted down by one for the base
// class, so index 1 here is its index 0.
const char* VYNLQToolbarDlg::GetResourceFilename(int iIndex) const {
  if (iIndex <= 0) return "VYNLQToolbarDlg";
  return VYNDlgFrame::GetResourceFilename(iIndex - 1);
}

// The first button doubles as the mark that the toolbar is built: a further call returns at once
// instead of adding a second pair of buttons and callbacks.
void VYNLQToolbarDlg::Build() {
  if (_browserButton != nullptr) return;
  _browserButton = new VYNDlgPushButton(this, VYNLQBrowserNames::kBrowserButton, 0);
  _browserButton->SetVisibility(VYNDlgShow);
  _browserButton->SetSensitivity(VYNDlgDisable);
  AddAnalyseNotificationCB(_browserButton, _browserButton->GetPushBActivateNotification(),
                           &VYNLQToolbarDlg::onBrowserNotification, nullptr);

  _browser2Button = new VYNDlgPushButton(this, VYNLQBrowserNames::kWizardButton, 0);
  _browser2Button->SetSensitivity(VYNDlgDisable);
  AddAnalyseNotificationCB(_browser2Button, _browser2Button->GetPushBActivateNotification(),
                           &VYNLQToolbarDlg::onBrowser2Notification, nullptr);

  // One row, "browser" first: the toolkit lays out on grids only.
  _browserButton->SetGridConstraints(0, 0, 1, 1, 0);
  _browser2Button->SetGridConstraints(0, 1, 1, 1, 0);
}

VYNLQEditorDlg* VYNLQToolbarDlg::GetEditor() const { return alive(_editorDlg); }

VYNLQBrowserDlg* VYNLQToolbarDlg::GetBrowser() const { return alive(_browserDlg); }

VYNLqeTypeWizard* VYNLQToolbarDlg::GetTypeWizard() const { return alive(_typeWizard); }

// A browser that is already open is pointed at the new editor too, so that it does not go on
// inserting into the previous one. A null editor is accepted and disables both buttons.
void VYNLQToolbarDlg::SetEditor(VYNLQEditorDlg* iEditor, const unsigned long& iFlags) {
  _insertionFlags = static_cast<std::uint32_t>(iFlags);
  _editorDlg = iEditor;
  if (VYNLQBrowserDlg* browser = GetBrowser()) browser->SetInsertionEditor(iEditor);
  UpdateButtonsSensitivity();
}

// The browser button reuses a dialog set here as long as it is alive, and makes a new one only
// after that.
void VYNLQToolbarDlg::SetBrowser(VYNLQBrowserDlg* iBrowser) {
  if (iBrowser == nullptr) VYNFatalError("AssertionFailed:iBrowser", kSource, kNullBrowserLine);
  _browserDlg = iBrowser;
  UpdateButtonsSensitivity();
}

void VYNLQToolbarDlg::UpdateButtonsSensitivity() {
  const int sensitivity = GetEditor() != nullptr ? VYNDlgEnable : VYNDlgDisable;
  if (_browserButton != nullptr) _browserButton->SetSensitivity(sensitivity);
  if (_browser2Button != nullptr) _browser2Button->SetSensitivity(sensitivity);
}

void VYNLQToolbarDlg::OnTokenUnderCursorChange(const VYNUnicodeString& iToken) {
  if (VYNLqeTypeWizard* wizard = GetTypeWizard()) wizard->OnStringSelection(iToken);
}

// Returns 1 when a living wizard was given the object, and 0 when there was none to take it.
int VYNLQToolbarDlg::OnFeatureSelected(const VYNBaseUnknown_var& iObject) {
  VYNLqeTypeWizard* wizard = GetTypeWizard();
  if (wizard == nullptr) return 0;
  wizard->OnObjectSelection(iObject);
  return 1;
}

// True only for an editor that was set and has since been destroyed; one that was never set gives
// false. The dead pointer is cleared and the buttons are disabled on the way, so a second call
// answers false.
bool VYNLQToolbarDlg::editorGone() {
  if (_editorDlg == nullptr || GetEditor() != nullptr) return false;
  _editorDlg = nullptr;
  UpdateButtonsSensitivity();
  return true;
}

void VYNLQToolbarDlg::onBrowserNotification(VYNCommand*, VYNNotification*, void*) {
  // An editor destroyed by the embedding dialog is no broken invariant: the buttons were
  // sensitive when the user pressed.
  if (editorGone()) return;
  // Past editorGone the pointer is either null or alive, so this check concerns null alone.
  if (_editorDlg == nullptr) VYNFatalError("AssertionFailed:_editorDlg!= NULL", kSource, kNoEditorLine);
  VYNLQEditorDlg* editor = _editorDlg;
  // Turns the pointer to a deleted browser into null, so that the branch below makes a new one.
  _browserDlg = GetBrowser();
  if (_browserDlg == nullptr) {
    _browserDlg = new VYNLQBrowserDlg(windowFor(editor), VYNILQBrowserDescription_var(_description), 1);
    _browserDlg->SetFather(this);
    _browserDlg->Build();
    AddAnalyseNotificationCB(_browserDlg, VYNLQBrowserDlgClosedNotification::ClassName(),
                             &VYNLQToolbarDlg::onCloseBrowserDlgNotification, nullptr);
  }
  // A reused browser comes through here as well: a further press shows it again, gives it the
  // current editor and moves it to the word now under the cursor.
  _browserDlg->SetVisibility(VYNDlgShow);
  _browserDlg->SetInsertionEditor(editor);
  VYNUnicodeString token;
  editor->GetTokenBelowCursor(token, 0);
  _browserDlg->jumpToKeyword(token);
}

void VYNLQToolbarDlg::onCloseBrowserDlgNotification(VYNCommand*, VYNNotification*, void*) {
  // The subscription is found by the dialog's address, so it has to go before the pointer is
  // cleared. The dialog itself is not deleted here, and the next press of the button makes
  // another.
  if (_browserDlg != nullptr) RemoveAnalyseNotificationCB(_browserDlg, VYNLQBrowserDlgClosedNotification::ClassName());
  _browserDlg = nullptr;
}

void VYNLQToolbarDlg::onBrowser2Notification(VYNCommand*, VYNNotification*, void*) {
  if (GetTypeWizard() != nullptr || editorGone()) return;
  // A wizard deleted without a close notification leaves its identifiers behind; they are dropped
  // before the new ones take their places.
  forgetWizard();
  _typeWizard = new VYNLqeTypeWizard(windowFor(this));
  _typeWizard->SetFather(this);
  _typeWizard->Build();
  _typeWizard->SetVisibility(VYNDlgShow);
  // The identifiers are kept so that the subscriptions can be ended later without touching a
  // wizard that may be gone.
  _wizardCallbacks[0] = AddAnalyseNotificationCB(_typeWizard, _typeWizard->GetWindCloseNotification(),
                                                 &VYNLQToolbarDlg::OnWizardCloseNotification, nullptr);
  _wizardCallbacks[1] = AddAnalyseNotificationCB(_typeWizard, _typeWizard->GetAttributeChosenNotification(),
                                                 &VYNLQToolbarDlg::OnAttributeChosen, nullptr);
  _wizardCallbacks[2] = AddAnalyseNotificationCB(_typeWizard, _typeWizard->GetMethodChosenNotification(),
                                                 &VYNLQToolbarDlg::OnMethodChosen, nullptr);
  _wizardCallbacks[3] = AddAnalyseNotificationCB(_typeWizard, _typeWizard->GetTypeChosenNotification(),
                                                 &VYNLQToolbarDlg::OnTypeChosen, nullptr);
}

void VYNLQToolbarDlg::forgetWizard() {
  for (VYNCallbackId& id : _wizardCallbacks) RemoveAnalyseNotificationCB(std::exchange(id, 0));
  _typeWizard = nullptr;
}

// The trailing blank keeps the next insertion apart from this one. Without a living editor the
// text is dropped.
void VYNLQToolbarDlg::paste(const VYNUnicodeString& iText) {
  if (VYNLQEditorDlg* editor = GetEditor()) editor->AddText(iText + " ");
}

void VYNLQToolbarDlg::OnAttributeChosen(VYNCommand*, VYNNotification*, void*) {
  if ((_insertionFlags & kPasteAttribute) == 0) return;
  VYNLqeTypeWizard* wizard = GetTypeWizard();
  const VYNAttributeInfos* attribute = wizard != nullptr ? wizard->GetSelectedAttribute() : nullptr;
  if (attribute == nullptr) return;
  // The leading dot lets the name continue the expression before it: an attribute Length reaches
  // the editor as ".Length ".
  paste("." + attribute->Name());
}

void VYNLQToolbarDlg::OnMethodChosen(VYNCommand*, VYNNotification*, void*) {
  if ((_insertionFlags & kPasteMethod) == 0) return;
  VYNLqeTypeWizard* wizard = GetTypeWizard();
  if (wizard == nullptr) return;
  VYNIPymSignature_var method = wizard->GetSelectedMethod();
  if (!method) return;
  const VYNUnicodeString text = VYNMrvServices::GetStringToPasteInEditor(method);
  // An empty text is held back, since paste would still insert its blank.
  if (!text.IsEmpty()) paste(text);
}

void VYNLQToolbarDlg::OnTypeChosen(VYNCommand*, VYNNotification*, void*) {
  if ((_insertionFlags & kPasteType) == 0) return;
  VYNLqeTypeWizard* wizard = GetTypeWizard();
  if (wizard == nullptr) return;
  VYNIType_var type = wizard->GetSelectedType();
  if (!type) return;
  VYNUnicodeString name;
  type->GetName(name);
  if (!name.IsEmpty()) paste(name);
}

// Copies the pointer before forgetWizard clears it. The wizard is the sender of this notification
// and still at work, so its destruction is requested for later instead of being done inside its
// own call.
void VYNLQToolbarDlg::OnWizardCloseNotification(VYNCommand*, VYNNotification*, void*) {
  // A parent window of the kind VYNLqeRememberSizePositionDlg keeps no pointer of the
  // wizard's in this toolkit, so there is nothing to clear there.
  VYNLqeTypeWizard* wizard = GetTypeWizard();
  forgetWizard();
  if (wizard != nullptr) wizard->RequestDelayedDestruction();
}
