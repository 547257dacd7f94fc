#ifndef VYNLQReferenceWidgets_H
#define VYNLQReferenceWidgets_H

// Qt widgets over the reference index: the Find window, the "Used by" view and the editor's
// completion popup. They hold no state of the browser or the editor: what they show comes
// from the index, and what the user picks goes to the headless dialogs through the
// reference's editing procedures (VYNLQReferenceEditing.h).

#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "VYNLQReferenceEditing.h"
#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceLanguage.h"

class QKeyEvent;
class QLabel;
class QResizeEvent;
class QLineEdit;
class VYNLQEditorDlg;

/// What the widgets show in place of answers while their index is being built.
extern const char* const kVYNLQIndexBeingBuilt;

/// A query field and the hits of the query, refreshed as the user types. A double click, or
/// Enter (in the list, or in the field for the current or first hit), activates a hit.
class VYNLQFindWindow : public QWidget {
 public:
  using Activated = std::function<void(const VYNLQReferenceItem&)>;
  VYNLQFindWindow(const VYNLQReferenceIndex& index, Activated activated, QWidget* parent = nullptr);
  /// Without an index yet: the window says that it is being built until SetIndex gives one.
  explicit VYNLQFindWindow(Activated activated, QWidget* parent = nullptr);
  /// Answers from `index` (null: being built) from now on; the query typed so far is kept.
  void SetIndex(const VYNLQReferenceIndex* index);
  /// What the window says while it has no index (kVYNLQIndexBeingBuilt unless told).
  void SetNotice(const QString& notice);

  QLineEdit* Query() const { return _query; }
  QListWidget* Results() const { return _results; }
  /// The hits shown, in their rows' order.
  const std::vector<VYNLQReferenceHit>& Hits() const { return _hits; }
  /// Shows the window with its query selected, ready for typing.
  void Open();

 private:
  void refresh();
  void activate(int row);

  const VYNLQReferenceIndex* _index;
  Activated _activated;
  QString _notice;
  QLineEdit* _query;
  QListWidget* _results;
  std::vector<VYNLQReferenceHit> _hits;
};

/// What uses the type that the browser shows: one branch per relation, a leaf per user.
class VYNLQUsedByView : public QTreeWidget {
 public:
  VYNLQUsedByView(const VYNLQReferenceIndex& index, VYNLQFindWindow::Activated activated, QWidget* parent = nullptr);
  /// Without an index yet (SetIndex gives one).
  explicit VYNLQUsedByView(VYNLQFindWindow::Activated activated, QWidget* parent = nullptr);
  /// Answers from `index` (null: being built, which the view then says) from now on; what it
  /// showed is cleared.
  void SetIndex(const VYNLQReferenceIndex* index);
  /// What the view says while it has no index (kVYNLQIndexBeingBuilt unless told).
  void SetNotice(const QString& notice);
  /// Shows what uses `typeName`; empty branches are left out. Without an index, nothing changes.
  void ShowType(const std::string& typeName);

 private:
  const VYNLQReferenceIndex* _index;
  VYNLQFindWindow::Activated _activated;
  QString _notice;
  std::vector<const VYNLQReferenceItem*> _leaves;
};

/// The candidates for the word before the caret of a formula editor, by the type of the path
/// before it (VYNLQLanguage::Complete), in a popup list: each with its kind's icon and a detail
/// line (type or signature), and a side pane with the current one's description and help
/// identifier. Enter, Tab or a double click accepts one through the editor's own insertion,
/// Escape closes.
class VYNLQCompletionPopup : public QListWidget {
 public:
  /// Over a language of its own on `index`.
  explicit VYNLQCompletionPopup(const VYNLQReferenceIndex& index, QWidget* parent = nullptr);
  /// Without an index yet (SetIndex or SetLanguage gives one).
  explicit VYNLQCompletionPopup(QWidget* parent = nullptr);
  ~VYNLQCompletionPopup() override;
  /// Answers from a language of its own over `index` (null: being built) from now on; an open
  /// list closes.
  void SetIndex(const VYNLQReferenceIndex* index);
  /// Answers from `language` (null: being built), which must outlive its use, from now on.
  void SetLanguage(const VYNLQLanguage* language);

  /// Fills the list for the editor's caret and shows it; answers false (and stays hidden)
  /// when there is no candidate. While the index is being built, the list shows one line
  /// that says so, and accepting it does nothing.
  bool Open(VYNLQEditorDlg* editor);
  /// Accepts the candidate of `row` (the current row when -1) and closes.
  bool Accept(int row = -1);
  const VYNLQReferenceCompletion& Completion() const { return _completion; }
  /// The candidates shown, in their rows' order.
  const VYNLQCompletionList& Candidates() const { return _list; }
  /// The side pane: the current candidate's description and help identifier.
  QLabel* Pane() const { return _pane; }
  /// Called after a candidate replaced the token.
  void SetAccepted(std::function<void()> accepted) { _accepted = std::move(accepted); }

  /// Whether a key press opens completion: Ctrl+Space, or a typed "." or the ">" of "->"
  /// (`textBefore` is the editor's text before the caret, the typed character included).
  static bool Triggers(const QKeyEvent& event, const QString& textBefore);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setLanguage(const VYNLQLanguage* language);
  void describe(int row);

  std::unique_ptr<VYNLQLanguage> _ownLanguage;
  const VYNLQLanguage* _language = nullptr;
  VYNLQEditorDlg* _editor = nullptr;
  VYNLQReferenceCompletion _completion;
  VYNLQCompletionList _list;
  QLabel* _pane = nullptr;
  std::function<void()> _accepted;
};

#endif
