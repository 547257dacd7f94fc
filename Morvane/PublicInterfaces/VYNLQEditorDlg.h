#ifndef VYNLQEditorDlg_H
#define VYNLQEditorDlg_H

#include "VYNDialog.h"
#include "VYNLQBrowserExport.h"
#include "VYNLists.h"
#include "VYNListTypes.h"
#include "VYNNotification.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserDlg;

/// Tells the embedding dialog whether the editor's Undo and Redo have a step to take.
/// The editor keeps one object and sends it again after every change.
class ExportedByVYNLQBrowser VYNLqeUndoRedoAvailabilityChanged : public VYNNotification {
  VYN_DECLARE_CLASS

 public:
  VYNLqeUndoRedoAvailabilityChanged();

  /// 1 while Undo has a step to go back to.
  unsigned char _undoAvailable = 0;
  /// 1 while Redo has a step to go forward to.
  unsigned char _redoAvailable = 0;

 protected:
  ~VYNLqeUndoRedoAvailabilityChanged() override;
};

/// The formula editor: a text control with an internal text, an undo/redo log of whole-text
/// snapshots recorded word by word, two events for other objects, insertion with a caret
/// marker, a link to at most one dictionary browser, and the token under the caret.
class ExportedByVYNLQBrowser VYNLQEditorDlg : public VYNDlgEditor {
 public:
  /// The control under `iParent`, the style passed on to the toolkit unchanged; recording is on.
  VYNLQEditorDlg(VYNDialog* iParent, const VYNString& iName, unsigned long long iStyle);
  /// Frees both logs, tells a linked browser to let the editor go and drops the notification.
  ~VYNLQEditorDlg() override;

  /// Sets the internal text in every mode; while recording is on, records it as an undo step
  /// when `iNewStep` is set (or while the log holds only ""), after emptying the log
  /// (`iClearUndoLog`, which also empties the redo log) or dropping its last entry
  /// (`iReplaceLast`). A text equal to the last entry records nothing and sends nothing.
  void SetInternalText(const VYNUnicodeString& iText, unsigned char iNewStep, unsigned char iReplaceLast,
                       unsigned char iClearUndoLog);
  /// The internal text, or the displayed text while the internal text is "".
  VYNUnicodeString GetInternalText() const;
  /// 1 when the internal text differs from the first one set.
  unsigned char ContainsChanges() const;
  /// Shows and makes present the step before the present one; the present goes to the redo log.
  void Undo();
  /// Shows and makes present the text undone last; the present goes back to the undo log.
  void Redo();
  /// Empties the redo log and says redo is unavailable, whatever the log held.
  void FlushRedoLog();
  /// 0 freezes both logs and flags (Undo, Redo and FlushRedoLog then do nothing); 1 resumes
  /// and records the present text.
  void SetUndoRedoMode(unsigned char iMode);
  /// The editor's notification object; no reference is added.
  VYNLqeUndoRedoAvailabilityChanged* GetUndoRedoAvailNotification() const { return _undoRedoNotification; }

  /// Replaces the selection with `iText`, or inserts it at the caret; the caret goes where
  /// the marker "Mets_toi_la_petit_curseur" stood in `iText`, or after the text.
  void AddText(const VYNUnicodeString& iText);
  /// Sets the displayed text as one edit of the user's: the text shown before is recorded as
  /// an undo step, the redo log is emptied and the new text is recorded, so that one Undo
  /// takes the change back. Insertions from the browser and from AddText go through here.
  void ReplaceTextAsEdit(const VYNUnicodeString& iNewText);
  /// Puts the caret at `iPosition`; -1, or a position past the end, means the end.
  void SetCurseur(int iPosition);
  /// Records the linked browser. With `iFromBrowser` 0, a different browser linked before is
  /// told to let the editor go.
  void SetBrowser(VYNLQBrowserDlg* iBrowser, int iFromBrowser);
  /// The linked browser dialog, or null.
  VYNLQBrowserDlg* GetBrowser() const { return _browser; }
  /// Appends a snapshot: the displayed text the first time, then `iText` when it differs from
  /// the last one. The snapshots take no part in Undo and Redo.
  void LogModificationForUndoRedo(const VYNUnicodeString& iText);

  /// Event raised when the control reports a modification of its text.
  static const char* EditorModify();
  /// Event raised when the control reports a change of its selection, and after every edit.
  static const char* SelectionChange();

  /// The token under the caret: plain mode (`iMemberPath` 0) stops at every separator;
  /// member-path mode goes on through "." and "->" and answers a backquoted name whole.
  void GetTokenBelowCursor(VYNUnicodeString& oToken, int iMemberPath);
  /// Whether `iCharacter` ends a token that GetTokenBelowCursor answers, in plain mode
  /// (`iMemberPath` 0) or in member-path mode.
  static bool SeparatesTokens(VYNUnicodeChar iCharacter, int iMemberPath);
  /// The backquoted name that GetTokenBelowCursor answers in member-path mode for a caret at
  /// `iPosition` of `iText`: its length, with its first character's position in `oStart`; 0
  /// when the caret is in no backquoted name of its line.
  static int FindTokenBetweenQuotes(const VYNUnicodeString& iText, int iPosition, int& oStart);

 private:
  friend int EditorVerifyCallback(const VYNUnicodeString& iNewText, void* iClientData);
  friend class VYNLQEditorDlgTestAccess;

  VYNUnicodeString GetTokenBetweenQuotes(const VYNUnicodeString& iText, int iPosition) const;
  VYNUnicodeString GetLineFromPos(const VYNUnicodeString& iText, int& ioPosition) const;
  void onEditorModifyNotification2(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  void onEditorSelectionChangeNotification2(VYNCommand* iSender, VYNNotification* iNotification, void* iData);
  void notifyAvailability();

  VYNRawCollPV _modificationLog;
  int _modificationIndex = 0;
  VYNLQBrowserDlg* _browser = nullptr;
  VYNUnicodeString _internalText;
  unsigned char _undoRedoMode = 0;
  VYNListValVYNUnicodeString* _undoLog = nullptr;
  VYNListValVYNUnicodeString* _redoLog = nullptr;
  VYNLqeUndoRedoAvailabilityChanged* _undoRedoNotification = nullptr;
  unsigned char _initialTextTaken = 0;
  VYNUnicodeString _initialText;
};

/// The verify hook of the editor control: records an undo step when a word ends.
ExportedByVYNLQBrowser int EditorVerifyCallback(const VYNUnicodeString& iNewText, void* iClientData);

#endif
