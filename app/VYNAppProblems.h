#ifndef VYNAppProblems_H
#define VYNAppProblems_H

#include <QDockWidget>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

/// One line of the Problems dock: what is wrong, and where.
struct VYNAppProblem {
  enum class Severity { Error, Warning, Note };
  Severity severity = Severity::Error;
  /// What is wrong, in a sentence for people.
  QString text;
  /// The file it is in ("" when it belongs to no file), with its 1-based line and column
  /// (0 when not known).
  QString file;
  int line = 0;
  int column = 0;
  /// What activating the line (double click, Enter) does; when empty, the dock opens the
  /// file's folder, or copies the place to the clipboard when no folder can be opened.
  std::function<void()> action;
};

/// The Problems dock of the main window: the problems of every part of the application,
/// each part under a group of its own that it replaces as a whole.
///
///   window.Problems()->SetProblems("formula", {{VYNAppProblem::Severity::Warning,
///                                               "unknown member \"Lenght\"", "", 1, 12, goToColumn12}});
///   window.Problems()->SetProblems("formula", {});   // the formula has no problem any more
///
/// Groups are listed in the order they first got problems; errors before warnings inside a
/// group keep the order given. Long lines wrap instead of scrolling sideways.
class VYNAppProblems : public QDockWidget {
 public:
  explicit VYNAppProblems(QWidget* parent = nullptr);

  /// Replaces the problems of `group` (an empty list removes the group's lines).
  void SetProblems(const QString& group, std::vector<VYNAppProblem> problems);
  /// The problems of one group, or of all groups in the order shown.
  const std::vector<VYNAppProblem>& Problems(const QString& group) const;
  std::vector<VYNAppProblem> AllProblems() const;
  int Count(VYNAppProblem::Severity severity) const;

  /// "knowledge.json:12:5", "knowledge.json:12", "knowledge.json" or "" for no file.
  static QString Place(const VYNAppProblem& problem);
  /// What the list shows on a line: the place and the text.
  static QString LineText(const VYNAppProblem& problem);

  /// Runs the problem's action, as a double click on its line does (`row` counts the lines
  /// shown, from 0). False when there is no such line.
  bool Activate(int row);
  /// What opens a folder for the default action (the desktop's file manager unless replaced;
  /// tests replace it). Answers false when it could not.
  void SetFolderOpener(std::function<bool(const QString& folder)> opener) { _openFolder = std::move(opener); }
  /// Told after every change of the lines (the main window updates its status bar).
  void OnChanged(std::function<void()> listener) { _changed.push_back(std::move(listener)); }
  /// Told what the default action did, in a sentence for the status bar.
  void OnActivated(std::function<void(const QString& said)> listener) { _said = std::move(listener); }

  QTreeWidget* List() const { return _list; }
  /// The summary above the list ("No problems", "2 errors, 9 warnings").
  QString Summary() const;

 private:
  void rebuild();
  void activate(const VYNAppProblem& problem);

  QTreeWidget* _list = nullptr;
  QLabel* _summary = nullptr;
  std::vector<QString> _order;
  std::map<QString, std::vector<VYNAppProblem>> _groups;
  std::function<bool(const QString&)> _openFolder;
  std::function<void(const QString&)> _said;
  std::vector<std::function<void()>> _changed;
};

#endif
