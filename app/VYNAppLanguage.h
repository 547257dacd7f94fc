#ifndef VYNAppLanguage_H
#define VYNAppLanguage_H

// The language in the formula editor's widget: parameter hints above the caret, hover
// tooltips, go to definition (F12, Ctrl+click), member warnings underlined and listed in the
// Problems dock, and their quick fix (Ctrl+.). They start once the index of the knowledge base
// has been built. Everything is worked out after the keystroke
// has been handled, once for a burst of them, and an answer for a text that changed since is
// dropped. Changes of the text go through the editor's own editing path.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

#include "VYNLQReferenceLanguage.h"

class QPlainTextEdit;
class VYNAppWindow;
class VYNLQEditorDlg;
class VYNLQParameterHint;

class VYNAppLanguage : public QObject {
 public:
  /// The language of the open knowledge base (null while its index is being built).
  using Language = std::function<const VYNLQLanguage*()>;
  using Show = std::function<void(const VYNLQReferenceItem&)>;
  /// `show` brings the dictionary browser to an item as the user's clicks would.
  /// While `completing` answers true, the word before the caret is being completed: a
  /// warning on it would only say that it is not finished, and is not shown.
  VYNAppLanguage(VYNAppWindow& window, Language language, Show show, std::function<bool()> completing);

  /// Follows the formula editor's widget (the window calls it after every user action).
  void Follow(QPlainTextEdit* widget);
  /// Opens the browser on the name under the caret; false when it names nothing.
  bool GoToDefinition();
  /// Replaces the warned name under the caret (or the first of its line) by the suggestion,
  /// in one undo step; false when there is nothing to fix there.
  bool QuickFix();
  /// The warnings of the formula as last worked out.
  const std::vector<VYNLQMemberWarning>& Warnings() const { return _warnings; }
  VYNLQParameterHint* Hint() const { return _hint; }
  /// Works out warnings and hints now (the timer does it after each change).
  void Analyse();
  /// Works them out once the events waiting now have been handled.
  void Schedule() { _later.start(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  VYNLQEditorDlg* editor() const;
  int characterAt(QPoint viewportPoint) const;
  bool goTo(int character);

  VYNAppWindow& _window;
  Language _language;
  Show _show;
  std::function<bool()> _completing;
  QPointer<QPlainTextEdit> _widget;
  VYNLQParameterHint* _hint = nullptr;
  QTimer _later;
  std::vector<VYNLQMemberWarning> _warnings;
  const VYNLQLanguage* _analysedWith = nullptr;
  std::string _analysedText;
  bool _analysedCompleting = false;
};

#endif
