#ifndef VYNDialog_H
#define VYNDialog_H

#include <cstring>
#include <map>
#include <vector>

#include "VYNCommand.h"
#include "VYNDialogToolkit.h"
#include "VYNNotification.h"
#include "VYNUnicodeString.h"

/// Visibility values.
constexpr int VYNDlgShow = 2;
constexpr int VYNDlgHide = 4;
/// Sensitivity values.
constexpr int VYNDlgEnable = 8;
constexpr int VYNDlgDisable = 16;
/// Check button states.
constexpr int VYNDlgCheck = 0x40000;
constexpr int VYNDlgUncheck = 0x80000;
/// Selector list SetLine modes.
constexpr int VYNDlgListReplace = 0;
constexpr int VYNDlgListInsert = 64;

// Notifications of the controls: one class kind each, with VYNNotification as base.
#define VYN_DECLARE_DIALOG_NOTIFICATION(Name) \
  class Name : public VYNNotification {       \
    VYN_DECLARE_CLASS                         \
   protected:                                 \
    ~Name() override = default;               \
  };
VYN_DECLARE_DIALOG_NOTIFICATION(VYNPushBActivateNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNChkBModifyNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNListSelectNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNListActivateNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNEditModifyNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNEditSelectionChangeNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNWindCloseNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNDiaOKNotification)
VYN_DECLARE_DIALOG_NOTIFICATION(VYNDiaCANCELNotification)
#undef VYN_DECLARE_DIALOG_NOTIFICATION

class VYNDlgWindow;

/// A control of the headless toolkit: a node of a tree of controls and a command whose
/// father is its parent.
///
/// The parent owns its children: its destructor deletes those that remain, last made first,
/// and a child's destructor takes it out of its parent. Controls are shown and sensitive
/// when made. Setting a control's title, text, lines, state or selection from code raises
/// none of its notifications (but for the calls with `notify` 1); every change is reported
/// to the toolkit's observers.
///
/// A control sends its notifications starting at itself, `SendNotification(this, n)`: a
/// control that analyses its own notifications (an editor control of the module does) gets
/// them first, and otherwise they travel up the father chain to the dialog that analyses
/// them. Each control owns one notification object per kind, made on first use.
class VYNDialog : public VYNCommand {
  VYN_DECLARE_CLASS
 public:
  VYNDialog(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
  ~VYNDialog() override;

  VYNDialog* GetParent() const { return _parent; }
  const std::vector<VYNDialog*>& GetChildren() const { return _children; }
  /// The first descendant (depth first, children in creation order) of that name; null when
  /// none, and for a null name.
  VYNDialog* FindChild(const char* name) const;
  unsigned long long GetStyle() const { return _style; }

  /// Place in the parent's grid. Defaults: row 0, column 0, spans 1, justification 0.
  void SetGridConstraints(int row, int column, int columnSpan, int rowSpan, int justification);
  int GetGridRow() const { return _gridRow; }
  int GetGridColumn() const { return _gridColumn; }
  int GetGridColumnSpan() const { return _gridColumnSpan; }
  int GetGridRowSpan() const { return _gridRowSpan; }
  int GetGridJustification() const { return _gridJustification; }
  /// Whether a row or column of this control's own grid grows with it (0 when never set).
  void SetGridRowResizable(int row, int resizable = 1);
  void SetGridColumnResizable(int column, int resizable = 1);
  int IsGridRowResizable(int row) const;
  int IsGridColumnResizable(int column) const;

  /// VYNDlgEnable (8, the initial value) or VYNDlgDisable (16).
  void SetSensitivity(int sensitivity);
  int GetSensitivity() const { return _sensitivity; }
  /// VYNDlgShow (2, the initial value) or VYNDlgHide (4).
  void SetVisibility(int visibility);
  int GetVisibility() const { return _visibility; }
  /// Whether a user can reach the control: it and every ancestor are sensitive and shown.
  bool IsUsable() const;

  /// An explicit title, which then wins over the resource catalogs (an empty one too).
  void SetTitle(const VYNUnicodeString& title);
  /// The explicit title once set; otherwise the resource `<name>.Title`, looked up when
  /// asked: from this control up through its ancestors, and for each in the catalogs it
  /// names with GetResourceFilename(0), (1), ... up to the first empty name. The first
  /// catalog that holds the key wins; none: "".
  VYNUnicodeString GetTitle() const;
  /// The resource catalog of this control at `level`; "" (the toolkit default) ends the levels.
  virtual const char* GetResourceFilename(int level) const;

  /// The nearest window among this control and its ancestors, or null.
  VYNDlgWindow* GetFatherWindow() const;

  /// Makes the control's content. The toolkit's controls have none to make.
  virtual void Build();

 protected:
  /// This control's notification of class `N`, made on first use and released with the control.
  template <class N>
  VYNNotification* OwnNotification() {
    for (VYNNotification* notification : _notifications) {
      if (std::strcmp(notification->IsA(), N::ClassName()) == 0) return notification;
    }
    VYNNotification* made = new N;
    _notifications.push_back(made);
    return made;
  }
  void Changed(VYNDialogChange what) { VYNDialogToolkit::ReportChanged(this, what); }

 private:
  VYNDialog* _parent;
  std::vector<VYNDialog*> _children;
  unsigned long long _style;
  int _gridRow = 0;
  int _gridColumn = 0;
  int _gridColumnSpan = 1;
  int _gridRowSpan = 1;
  int _gridJustification = 0;
  std::map<int, int> _resizableRows;
  std::map<int, int> _resizableColumns;
  int _sensitivity = VYNDlgEnable;
  int _visibility = VYNDlgShow;
  bool _hasTitle = false;
  VYNUnicodeString _title;
  std::vector<VYNNotification*> _notifications;
};

/// A frame that groups controls.
class VYNDlgFrame : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgFrame(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
};

/// A label: a title and nothing else.
class VYNDlgLabel : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgLabel(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
};

class VYNDlgPushButton : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgPushButton(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
  /// Sent when the button is pressed.
  VYNNotification* GetPushBActivateNotification() { return OwnNotification<VYNPushBActivateNotification>(); }
};

class VYNDlgCheckButton : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgCheckButton(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
  /// VYNDlgCheck (ticked) or VYNDlgUncheck (unticked, the initial state); any state without
  /// the ticked bit unticks. With `notify` 1 the modify notification is sent inside the call.
  void SetState(int state, int notify = 0);
  int GetState() const { return _state; }
  VYNNotification* GetChkBModifyNotification() { return OwnNotification<VYNChkBModifyNotification>(); }

 private:
  int _state = VYNDlgUncheck;
};

/// A list of text lines with one line selected at most.
///
/// A selected line stays selected when lines are inserted before it (its row moves down)
/// and is deselected when it is replaced or removed.
class VYNDlgSelectorList : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgSelectorList(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);

  /// VYNDlgListInsert (64): inserts before `row`; a row of -1 or past the end appends.
  /// VYNDlgListReplace (0, and any other mode): replaces line `row`; -1 or past the end appends.
  void SetLine(const VYNUnicodeString& text, int row = -1, int mode = VYNDlgListReplace);
  /// Answers 1 with the line's text, or 0 with "" for a row that does not exist.
  int GetLine(VYNUnicodeString& text, int row) const;
  int GetLineCount() const { return static_cast<int>(_lines.size()); }
  /// Removes every line and the selection.
  void ClearLine();

  int GetSelectCount() const { return _selected < 0 ? 0 : 1; }
  /// Answer the number of selected lines and write up to `size` of them; with nothing
  /// selected they answer 0 and leave the outputs untouched.
  int GetSelect(int* rows, int size) const;
  int GetSelect(VYNUnicodeString* texts, int size) const;
  /// Selects the first of the `size` rows that exists (one line at most). When none exists
  /// (say line 0 of an empty list) the selection is cleared. With `notify` 1 the select
  /// notification is sent inside the call in every case, so its handler may see an empty
  /// selection.
  void SetSelect(int* rows, int size, int notify = 0);
  /// The same with texts: the first line that holds the first of the texts that some line holds.
  void SetSelect(VYNUnicodeString* texts, int size, int notify = 0);
  void ClearSelect();

  VYNNotification* GetListSelectNotification() { return OwnNotification<VYNListSelectNotification>(); }
  VYNNotification* GetListActivateNotification() { return OwnNotification<VYNListActivateNotification>(); }

  /// The row of the first line that holds `text`, or -1.
  int FindLine(const VYNUnicodeString& text) const;

 private:
  void Select(int row, int notify);

  std::vector<VYNUnicodeString> _lines;
  int _selected = -1;
};

struct VYNEditorAccess;

/// A text editor with a selection (start <= end, in characters; a caret when they are equal).
class VYNDlgEditor : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  /// Asked before a user edit with the text it would make; 0 refuses the edit.
  using VYNVerifyCallback = int (*)(const VYNUnicodeString& proposedText, void* clientData);

  VYNDlgEditor(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);

  VYNUnicodeString GetText() const { return _text; }
  /// Sets the text from code: the verify callback is not asked and no notification is sent
  /// (`notify` is ignored). The selection stays, clamped to the new length.
  void SetText(const VYNUnicodeString& text, int notify = 0);

  void GetSelection(int& start, int& end) const {
    start = _selectionStart;
    end = _selectionEnd;
  }
  /// Ordered and clamped to the text. Sends no notification (`notify` is ignored): only the
  /// user's moves do (VYNUser::MoveCaret, Select, Type, Erase).
  void SetSelection(int start, int end, int notify = 0);

  /// The first line shown (not below 0).
  int GetFirstLine() const { return _firstLine; }
  void SetFirstLine(int line);
  int GetVisibleTextWidth() const { return _visibleTextWidth; }
  void SetVisibleTextWidth(int width);
  /// Recorded only: typing is not cut to it.
  int GetMaxWidth() const { return _maxWidth; }
  void SetMaxWidth(int width);

  void SetVerifyCallback(VYNVerifyCallback callback, void* clientData);
  VYNVerifyCallback GetVerifyCallback() const { return _verify; }
  void* GetVerifyClientData() const { return _verifyData; }

  VYNNotification* GetEditModifyNotification() { return OwnNotification<VYNEditModifyNotification>(); }
  VYNNotification* GetEditSelectionChangeNotification() {
    return OwnNotification<VYNEditSelectionChangeNotification>();
  }

 private:
  friend struct VYNEditorAccess;
  VYNUnicodeString _text;
  int _selectionStart = 0;
  int _selectionEnd = 0;
  int _firstLine = 0;
  int _visibleTextWidth = 0;
  int _maxWidth = 0;
  VYNVerifyCallback _verify = nullptr;
  void* _verifyData = nullptr;
};

/// A window. It sends its own notifications starting at itself, so callbacks that a window
/// registers on itself with itself as source receive them.
class VYNDlgWindow : public VYNDialog {
  VYN_DECLARE_CLASS
 public:
  VYNDlgWindow(VYNDialog* parent, const VYNString& name, unsigned long long style = 0);
  ~VYNDlgWindow() override;
  /// Sent when the user closes the window.
  VYNNotification* GetWindCloseNotification() { return OwnNotification<VYNWindCloseNotification>(); }
};

/// The session's main window (see VYNApplicationFrame).
class VYNDlgMainWindow : public VYNDlgWindow {
  VYN_DECLARE_CLASS
 public:
  explicit VYNDlgMainWindow(const VYNString& name = "MainWindow");
  ~VYNDlgMainWindow() override;
};

/// A dialog window: its parent is another window, or null for a top-level one (which its
/// maker deletes).
class VYNDlgDialog : public VYNDlgWindow {
  VYN_DECLARE_CLASS
 public:
  VYNDlgDialog(VYNDlgWindow* parent, const VYNString& name, unsigned long long style = 0);
};

/// A dialog with OK and Cancel.
class VYNFrmDialog : public VYNDlgDialog {
  VYN_DECLARE_CLASS
 public:
  VYNFrmDialog(VYNDlgWindow* parent, const VYNString& name, unsigned long long style = 0);
  VYNNotification* GetDiaOKNotification() { return OwnNotification<VYNDiaOKNotification>(); }
  VYNNotification* GetDiaCANCELNotification() { return OwnNotification<VYNDiaCANCELNotification>(); }
};

/// A dialog that restores its size and position when built.
class VYNLqeRememberSizePositionDlg : public VYNDlgDialog {
  VYN_DECLARE_CLASS
 public:
  VYNLqeRememberSizePositionDlg(VYNDlgWindow* parent, const VYNString& name, unsigned long long style = 0,
                                int unused = 0);
  /// Restores the size and position (recorded: see SizeAndPositionRestored).
  void Build() override;
  bool SizeAndPositionRestored() const { return _restored; }

 private:
  bool _restored = false;
};

#endif
