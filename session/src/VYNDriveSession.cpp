/*
 * Runs a text script against the formula dialog and the windows opened from it, one command a
 * line. Run reads and trims the lines; RunLine skips blank lines and comments, splits the others
 * into Words and passes them to Impl::run, which finds the handler by the first word. Handlers
 * look controls up by window and control name, act and read mostly through the VYNDriveUser, and
 * print answers to `out`. What cannot be done is thrown as a LineError, which RunLine turns into
 * one error line. The formula dialog, the running type command and its last result are shared
 * through Impl.
 */
#include "VYNDriveSession.h"

#include "VYNDriveUser.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "VYNCallbackManager.h"
#include "VYNCommandSelector.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNDesignSelection.h"
#include "VYNDriveScript.h"
#include "VYNFormulaDialog.h"
#include "VYNIInstance.h"
#include "VYNKnowledgeSession.h"
#include "VYNLQBrowserTypeCmd.h"
#include "VYNLQEditorDlg.h"
#include "VYNPathElement.h"
#include "VYNStateCommand.h"
#include "VYNTextEscape.h"

namespace {

// What a failing line says; caught per line. The words it quotes are escaped here, so that
// the message is one line of text whatever the script holds (a NUL included).
struct LineError : std::runtime_error {
  explicit LineError(const std::string& what) : std::runtime_error(VYNEscapeText(what)) {}
};

// Works in one pass, so a backslash that comes out of an escape is not read again: \\n gives a
// backslash and an "n", not a line feed. An unknown escape keeps its backslash, and so does a
// backslash at the very end.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case 's':
        out += ' ';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += text[i];
        // Continues the for loop, skipping the `++i` below, so the character after an unknown
        // escape's backslash is copied as an ordinary one in the next round.
        continue;
    }
    ++i;
  }
  return out;
}

std::string escape(const VYNUnicodeString& text) { return VYNEscapeText(text.ConvertToChar()); }

// The words of a line and, for each, where the rest of the line starts after it.
struct Words {
  std::vector<std::string> words;
  // Each is the position after the blank that ends the word; for the last word it is line.size() +
  // 1, which Rest takes as nothing left.
  std::vector<std::size_t> restAfter;
  std::string line;

  explicit Words(const std::string& text) : line(text) {
    std::size_t start = 0;
    // The bound includes line.size(), so a blank at the end gives a last, empty word: "type "
    // splits into "type" and "", which passes a check for two words and stands for an empty text.
    // Two blanks in a row give an empty word between them.
    while (start <= line.size()) {
      std::size_t blank = line.find(' ', start);
      if (blank == std::string::npos) blank = line.size();
      words.push_back(line.substr(start, blank - start));
      restAfter.push_back(blank + 1);
      start = blank + 1;
    }
  }
  std::size_t Count() const { return words.size(); }
  /// The rest of the line after `count` words, as a text argument.
  std::string Rest(std::size_t count) const {
    if (count == 0) return unescape(line);
    if (count > restAfter.size() || restAfter[count - 1] > line.size()) return "";
    // Cut from the raw line rather than joined from the words, and unescaped only now, so an
    // escaped blank never splits a word.
    return unescape(line.substr(restAfter[count - 1]));
  }
};

// Accepts a word only when it is a whole int: "12x", "+5", an empty word and a value beyond int
// are all refused. "-3" passes here; position() refuses it by range.
int number(const std::string& word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) throw LineError("not a number: \"" + word + "\"");
  return value;
}

}  // namespace

struct VYNDriveSession::Impl {
  std::ostream& out;
  std::ostream& err;
  VYNFormulaDialog* formula = nullptr;
  // The type-selection command while it runs, and the result of the last one.
  VYNLQBrowserTypeCmd* typeCommand = nullptr;
  // Emptied when a type command is started and filled when it ends; "result" prints it while no
  // command runs.
  VYNUnicodeString typeResult;
  // Numbers the instances that "object" makes, across all types and for the whole session.
  int objectsSelected = 0;

  VYNKnowledgeSession& knowledge;
  VYNDriveUser ownUser;
  // Refers to `ownUser` or to the caller's object; the latter has to outlive the last line run.
  VYNDriveUser& user;

  Impl(VYNKnowledgeSession& k, std::ostream& o, std::ostream& e, VYNDriveUser* given)
      : out(o), err(e), knowledge(k), user(given != nullptr ? *given : ownUser) {
    formula = new VYNFormulaDialog(knowledge.MainWindow());
    user.Attach(formula);
  }

  // A command still running is deleted first, while the formula dialog it has as father exists.
  // EndFrames then deletes that dialog with the main window, so `formula` is not deleted here;
  // other windows under the same frame go as well.
  ~Impl() {
    if (typeCommand != nullptr) delete typeCommand;
    // Everything the session opened hangs under the main window.
    knowledge.EndFrames();
  }

  // The command ended: its result is kept, and the command goes with its dialog.
  void onTypeCommandEnded(VYNCommand*, VYNNotification*, void*) {
    // A further end notice finds the pointer null and leaves the kept result alone.
    if (typeCommand == nullptr) return;
    typeResult = typeCommand->GetTypeSelected();
    // Destruction is requested, not done, because this runs inside a notification of the command
    // itself. The result is read before that, and clearing the pointer lets the next "typecmd"
    // start.
    typeCommand->RequestDelayedDestruction();
    typeCommand = nullptr;
  }

  VYNLQEditorDlg* editor() const { return formula->Editor(); }

  // The open windows by the names scripts use, in the order "windows" prints them.
  std::vector<std::pair<std::string, VYNDlgWindow*>> windows() const {
    std::vector<std::pair<std::string, VYNDlgWindow*>> named{{"formula", formula}};
    const std::pair<const char*, const char*> kinds[] = {
        {"browser", "VYNLQBrowserDlg"}, {"wizard", "VYNLqeTypeWizard"}, {"typedlg", "VYNLQBrowserTypeDlg"}};
    // Asked afresh on each call, so a window closed by an earlier line is no longer found under
    // its name.
    const std::vector<VYNDlgWindow*> open = VYNDialogToolkit::OpenWindows();
    for (const auto& [name, dialogName] : kinds) {
      for (VYNDlgWindow* window : open) {
        if (window->GetName() == dialogName) {
          named.emplace_back(name, window);
          // Only the first open window of a kind gets the script name, which keeps the names
          // unique.
          break;
        }
      }
    }
    return named;
  }

  // Controls are found by C string: a name with a NUL would be cut into another one.
  static VYNDialog* findChild(VYNDlgWindow* window, const std::string& name) {
    return name.find('\0') == std::string::npos ? window->FindChild(name.c_str()) : nullptr;
  }

  // Answers null for a window that is not open, where window() throws: "text" needs the null to
  // fall back to loading a formula.
  VYNDlgWindow* findWindow(const std::string& name) const {
    for (const auto& [windowName, window] : windows())
      if (windowName == name) return window;
    return nullptr;
  }

  VYNDlgWindow* window(const std::string& name) const {
    VYNDlgWindow* found = findWindow(name);
    if (found == nullptr) throw LineError("no window \"" + name + "\" is open");
    return found;
  }

  // The window is resolved first, so a closed window is reported as such and not as a missing
  // control.
  VYNDialog* control(const std::string& windowName, const std::string& controlName) const {
    VYNDialog* found = findChild(window(windowName), controlName);
    if (found == nullptr) throw LineError("window \"" + windowName + "\" has no control \"" + controlName + "\"");
    return found;
  }

  // `kind` ends the message and brings its own article: "a list" gives "W.C is not a list".
  template <class Control>
  Control* controlOf(const std::string& windowName, const std::string& controlName, const char* kind) const {
    auto* found = dynamic_cast<Control*>(control(windowName, controlName));
    if (found == nullptr) throw LineError(windowName + "." + controlName + " is not " + kind);
    return found;
  }

  // The count includes the command word, so "caret 3" has two words. A blank at the end adds an
  // empty one: "undo " fails with the usage line.
  static void expectWords(const Words& words, std::size_t count, const char* usage) {
    if (words.Count() != count) throw LineError(std::string("usage: ") + usage);
  }
  // For commands whose last argument is a text, which may itself hold blanks and so add words.
  static void expectAtLeast(const Words& words, std::size_t count, const char* usage) {
    if (words.Count() < count) throw LineError(std::string("usage: ") + usage);
  }

  static void require(bool done, const std::string& what) {
    if (!done) throw LineError(what);
  }

  void run(const Words& words) {
    // There is always a first word, since the loop in Words runs at least once. A line that starts
    // with a blank has an empty one and fails as an unknown command.
    const std::string& command = words.words[0];
    using Handler = void (Impl::*)(const Words&);
    // Built once and shared by all sessions, which works because it holds member pointers and no
    // object. A new command needs a row here and a handler of the same signature.
    static const std::map<std::string, Handler> handlers = {
        {"text", &Impl::text},       {"caret", &Impl::caret},     {"select", &Impl::select},
        {"type", &Impl::type},       {"press", &Impl::press},     {"pick", &Impl::pick},
        {"activate", &Impl::activate}, {"close", &Impl::close},   {"undo", &Impl::undo},
        {"redo", &Impl::redo},       {"lines", &Impl::lines},     {"title", &Impl::title},
        {"state", &Impl::state},     {"editor", &Impl::editorQuery}, {"token", &Impl::token},
        {"path-token", &Impl::pathToken}, {"help", &Impl::help},  {"windows", &Impl::windowsQuery},
        {"typecmd", &Impl::typecmd}, {"object", &Impl::object},   {"ok", &Impl::ok},
        {"cancel", &Impl::cancel},   {"result", &Impl::result},   {"formula", &Impl::formulaText},
        {"controls", &Impl::controls}, {"paste", &Impl::paste},
    };
    auto handler = handlers.find(command);
    if (handler == handlers.end()) throw LineError("unknown command \"" + command + "\"");
    (this->*handler->second)(words);
  }

  // --- What the user does ---

  void text(const Words& words) {
    // "text W C" reads an editor of an open window; any other "text ..." loads a formula.
    if (words.Count() == 3) {
      if (VYNDlgWindow* found = findWindow(words.words[1])) {
        if (VYNDialog* child = findChild(found, words.words[2])) {
          auto* shown = dynamic_cast<VYNDlgEditor*>(child);
          // Once both names match, the line counts as a query: a control of another class is an
          // error, and the words are not loaded as a formula.
          if (shown == nullptr) throw LineError(words.words[1] + "." + words.words[2] + " is not an editor");
          out << words.words[1] << '.' << words.words[2] << '\t' << escape(user.Text(shown)) << '\n';
          return;
        }
      }
    }
    expectAtLeast(words, 2, "text T");
    loadFormula(words.Rest(1));
  }

  void formulaText(const Words& words) {
    expectAtLeast(words, 2, "formula T");
    // Has no query form, so it also loads texts that "text" would take for a window and a control:
    // "formula formula editor" loads "formula editor".
    loadFormula(words.Rest(1));
  }

  void loadFormula(const std::string& text) {
    const VYNUnicodeString formulaText(text);
    VYNCallbackScope scope;
    // The formula goes straight to the editor and not through `user`, so a front-end's user is not
    // asked and cannot refuse it.
    editor()->SetText(formulaText, 0);
    editor()->SetInternalText(formulaText, 1, 0, 1);
    editor()->SetCurseur(-1);
  }

  // A position of the editor's text, or an error that gives the allowed range.
  int position(const std::string& word, const char* what) const {
    const int value = number(word);
    const int length = editor()->GetText().GetLengthInChar();
    // The end of the text is a valid position: in "abc", 0 to 3 are allowed and 4 is an error.
    if (value < 0 || value > length)
      throw LineError(std::string(what) + " " + word + " is outside the text: 0 to " + std::to_string(length));
    return value;
  }

  void caret(const Words& words) {
    expectWords(words, 2, "caret N");
    // The position is checked while the arguments are evaluated, so a bad number fails before the
    // user does anything.
    require(user.MoveCaret(editor(), position(words.words[1], "caret")), "the editor cannot take the caret");
  }

  void select(const Words& words) {
    expectWords(words, 3, "select N M");
    const int start = position(words.words[1], "selection start");
    const int end = position(words.words[2], "selection end");
    // Each end is checked on its own and passed on as written; "select 5 2" reaches the user in
    // that order.
    require(user.Select(editor(), start, end), "the editor cannot select");
  }

  void type(const Words& words) {
    expectAtLeast(words, 2, "type T");
    require(user.Type(editor(), VYNUnicodeString(words.Rest(1))), "the editor takes no typing");
  }

  void paste(const Words& words) {
    expectAtLeast(words, 2, "paste T");
    const VYNUnicodeString pasted(words.Rest(1));
    int start = 0, end = 0;
    editor()->GetSelection(start, end);
    // The length after the paste, with the selection replaced: 10 characters with 2 to 5 selected
    // and 4 pasted give 10 - 3 + 4 = 11. It is counted in long long so that the sum cannot
    // overflow an int.
    const long long length = static_cast<long long>(editor()->GetText().GetLengthInChar()) - (end - start) +
                             pasted.GetLengthInChar();
    // The limit holds for the whole formula, not for the pasted text alone; a result of exactly
    // the limit passes. The test comes before the user acts, so a refused paste changes nothing.
    if (length > VYNUser::kMaxPastedText)
      throw LineError("the paste is refused: the formula would hold " + std::to_string(length) +
                      " characters, more than " + std::to_string(VYNUser::kMaxPastedText));
    require(user.Paste(editor(), pasted), "the editor refuses the paste");
  }

  void press(const Words& words) {
    expectWords(words, 3, "press W C");
    VYNDialog* pressed = control(words.words[1], words.words[2]);
    const std::string name = words.words[1] + "." + words.words[2];
    // The control's class decides the action: a push button is pressed, a check button toggled,
    // anything else is an error.
    if (auto* button = dynamic_cast<VYNDlgPushButton*>(pressed)) {
      require(user.Press(button), name + " cannot be pressed: it is insensitive or hidden");
      return;
    }
    if (auto* check = dynamic_cast<VYNDlgCheckButton*>(pressed)) {
      require(user.Toggle(check), name + " cannot be toggled: it is insensitive or hidden");
      return;
    }
    throw LineError(name + " is not a button");
  }

  void pick(const Words& words) {
    expectAtLeast(words, 4, "pick W L T");
    auto* list = controlOf<VYNDlgSelectorList>(words.words[1], words.words[2], "a list");
    // Everything after the list's name is the line sought, so "pick W L a b" looks for "a b".
    const std::string line = words.Rest(3);
    require(pickLine(list, line, false),
            words.words[1] + "." + words.words[2] + " has no line \"" + line + "\" to pick");
  }

  // Shared by "pick" and "activate", so both find a line in the same way. False comes back both
  // when the list has no such line and when the user cannot act on the row.
  bool pickLine(VYNDlgSelectorList* list, const std::string& line, bool activate) {
    const int row = list->FindLine(VYNUnicodeString(line));
    if (row < 0) return false;
    return activate ? user.Activate(list, row) : user.Pick(list, row);
  }

  void activate(const Words& words) {
    expectAtLeast(words, 4, "activate W L T");
    auto* list = controlOf<VYNDlgSelectorList>(words.words[1], words.words[2], "a list");
    const std::string line = words.Rest(3);
    require(pickLine(list, line, true),
            words.words[1] + "." + words.words[2] + " has no line \"" + line + "\" to activate");
  }

  void close(const Words& words) {
    expectWords(words, 2, "close W");
    // The handlers use `formula` without testing it for null, so it has to live as long as the
    // session.
    if (words.words[1] == "formula") throw LineError("the embedding dialog stays open for the whole session");
    require(user.Close(window(words.words[1])), "window \"" + words.words[1] + "\" cannot be closed");
  }

  void undo(const Words& words) {
    expectWords(words, 1, "undo");
    // Undo answers nothing, so the line succeeds even with nothing to undo; the undo= field of
    // "editor" tells beforehand.
    user.Undo(formula);
  }

  void redo(const Words& words) {
    expectWords(words, 1, "redo");
    user.Redo(formula);
  }

  // --- Type selection ---

  void typecmd(const Words& words) {
    expectWords(words, 1, "typecmd");
    // `typeCommand` and `typeResult` have room for one command, so a second has to wait until the
    // first has ended.
    if (typeCommand != nullptr) throw LineError("a type-selection command is running already");
    // A host module starts the command with no description of its own: it makes the default one.
    typeCommand = new VYNLQBrowserTypeCmd(VYNILQBrowserDescription_var());
    typeCommand->SetFather(formula);
    formula->AddAnalyseNotificationCB(
        typeCommand, VYNStateCommandEndNotification::ClassName(),
        [this](VYNCommand* sender, VYNNotification* notification, void* data) { onTypeCommandEnded(sender, notification, data); },
        nullptr);
    // The callback is registered and the old result cleared before Start: an end notice sent
    // during Start is then heard, and its result is not wiped afterwards.
    typeResult = "";
    require(typeCommand->Start(), "the type-selection command does not start");
  }

  void object(const Words& words) {
    expectAtLeast(words, 2, "object T");
    const VYNUnicodeString typeName(words.Rest(1));
    // The counter is raised before use and not reset by type: "object A" followed by "object B"
    // makes instances named "A.1" and "B.2".
    auto* instance = new VYNDesignInstance(typeName + "." + std::to_string(++objectsSelected).c_str(), typeName);
    auto* path = new VYNPathElement({instance});
    VYNDesignSelection::Select(path);
    // The handler gives back its own two references once the selection is made, and keeps neither
    // pointer.
    path->Release();
    instance->Release();
  }

  VYNFrmDialog* typeDialog() const {
    // window() has already thrown when "typedlg" is not open, so a null here means an open window
    // of another class.
    auto* dialog = dynamic_cast<VYNFrmDialog*>(window("typedlg"));
    if (dialog == nullptr) throw LineError("the window \"typedlg\" has no OK and Cancel");
    return dialog;
  }

  void ok(const Words& words) {
    expectWords(words, 1, "ok");
    require(user.PressOK(typeDialog()), "OK of \"typedlg\" cannot be pressed");
  }

  void cancel(const Words& words) {
    expectWords(words, 1, "cancel");
    require(user.PressCancel(typeDialog()), "Cancel of \"typedlg\" cannot be pressed");
  }

  void result(const Words& words) {
    expectWords(words, 1, "result");
    // While a command runs, its present choice is read from it; afterwards the kept copy is
    // printed. The last field says which it was, and is "ended" before the first "typecmd" too.
    const VYNUnicodeString selected = typeCommand != nullptr ? typeCommand->GetTypeSelected() : typeResult;
    out << "result\t" << escape(selected) << '\t' << (typeCommand != nullptr ? "running" : "ended") << '\n';
  }

  // --- What the controls show ---

  void lines(const Words& words) {
    expectWords(words, 3, "lines W L");
    auto* list = controlOf<VYNDlgSelectorList>(words.words[1], words.words[2], "a list");
    // Starts at -1, which equals no row, so no line is bracketed unless the user reports a
    // selection.
    int selected = -1;
    const std::vector<VYNUnicodeString> shownLines = user.Lines(list, selected);
    out << words.words[1] << '.' << words.words[2];
    for (int row = 0; row < static_cast<int>(shownLines.size()); ++row) {
      const VYNUnicodeString& line = shownLines[static_cast<std::size_t>(row)];
      // Brackets mark the selected line: a, b and c with row 1 selected print as a, [b], c. An
      // empty list prints only its name.
      out << '\t' << (row == selected ? "[" + escape(line) + "]" : escape(line));
    }
    out << '\n';
  }

  void title(const Words& words) {
    expectWords(words, 3, "title W C");
    VYNDialog* shown = control(words.words[1], words.words[2]);
    out << words.words[1] << '.' << words.words[2] << '\t' << escape(user.Title(shown)) << '\n';
  }

  void state(const Words& words) {
    expectWords(words, 3, "state W C");
    VYNDialog* shown = control(words.words[1], words.words[2]);
    out << words.words[1] << '.' << words.words[2] << '\t'
        << (user.Sensitive(shown) ? "sensitive" : "insensitive") << '\t' << (user.Shown(shown) ? "shown" : "hidden");
    // This last field is printed for check buttons only, so the number of fields depends on the
    // control.
    if (auto* check = dynamic_cast<VYNDlgCheckButton*>(shown)) out << '\t' << (user.Checked(check) ? "on" : "off");
    out << '\n';
  }

  void editorQuery(const Words& words) {
    expectWords(words, 1, "editor");
    int start = 0, end = 0;
    user.Selection(editor(), start, end);
    // Text, selection and the undo and redo flags come through `user`, but the internal text is
    // read from the editor itself, so an overriding user does not change that field.
    out << "editor\t" << escape(user.Text(editor())) << '\t' << start << '\t' << end << '\t'
        << escape(editor()->GetInternalText()) << "\tundo=" << (user.UndoAvailable(formula) ? 1 : 0)
        << "\tredo=" << (user.RedoAvailable(formula) ? 1 : 0) << '\n';
  }

  void token(const Words& words) {
    expectWords(words, 1, "token");
    VYNUnicodeString found;
    editor()->GetTokenBelowCursor(found, 0);
    out << "token\t" << escape(found) << '\n';
  }

  void pathToken(const Words& words) {
    expectWords(words, 1, "path-token");
    VYNUnicodeString found;
    // The 1 is what sets this query apart from "token", which passes 0.
    editor()->GetTokenBelowCursor(found, 1);
    out << "path-token\t" << escape(found) << '\n';
  }

  void help(const Words& words) {
    expectWords(words, 1, "help");
    out << "help\t" << escape(user.HelpId()) << '\n';
  }

  // The first matching test wins, so a class derived from another one in this list has to be
  // tested before it.
  static const char* kindOf(const VYNDialog* shown) {
    if (dynamic_cast<const VYNDlgEditor*>(shown) != nullptr) return "editor";
    if (dynamic_cast<const VYNDlgSelectorList*>(shown) != nullptr) return "list";
    if (dynamic_cast<const VYNDlgPushButton*>(shown) != nullptr) return "push button";
    if (dynamic_cast<const VYNDlgCheckButton*>(shown) != nullptr) return "check button";
    if (dynamic_cast<const VYNDlgLabel*>(shown) != nullptr) return "label";
    if (dynamic_cast<const VYNDlgFrame*>(shown) != nullptr) return "frame";
    return "control";
  }

  // Depth first in creation order, as "W C" finds them; a window opened from this one lists
  // its own controls.
  void listControls(const std::string& windowName, const VYNDialog* parent) const {
    for (const VYNDialog* child : parent->GetChildren()) {
      if (dynamic_cast<const VYNDlgWindow*>(child) != nullptr) continue;
      out << windowName << '.' << escape(VYNUnicodeString(child->GetName().Str())) << '\t' << kindOf(child) << '\t'
          << escape(child->GetTitle()) << '\n';
      // The window's name is passed down unchanged: a nested control prints as "W.C", without the
      // frames around it, in the form the other commands take.
      listControls(windowName, child);
    }
  }

  void controls(const Words& words) {
    expectWords(words, 2, "controls W");
    listControls(words.words[1], window(words.words[1]));
  }

  void windowsQuery(const Words& words) {
    expectWords(words, 1, "windows");
    out << "windows";
    // The formula dialog is always among them, so at least one name follows.
    for (const auto& [name, window] : windows()) out << '\t' << name;
    out << '\n';
  }
};

VYNDriveSession::VYNDriveSession(VYNKnowledgeSession& knowledge, std::ostream& out, std::ostream& err,
                                 VYNDriveUser* user)
    : _impl(new Impl(knowledge, out, err, user)) {}

// Deleting Impl ends the frames of the knowledge session, which is held by reference and so must
// still exist here.
VYNDriveSession::~VYNDriveSession() { delete _impl; }

bool VYNDriveSession::RunLine(const std::string& line, int lineNumber) {
  // Skipped lines count as successes and do not reach Settle.
  if (line.empty() || line[0] == '#') return true;
  try {
    _impl->run(Words(line));
    _impl->user.Settle();
    return true;
  } catch (const LineError& error) {
    // Settles after a failure too, since a handler may have acted before it threw; the error is
    // written after that.
    _impl->user.Settle();
    _impl->err << "error: " << lineNumber << ": " << error.what() << '\n';
    return false;
  }
}

int VYNDriveSession::Run(std::istream& script, const char* prompt) {
  int failed = 0;
  int lineNumber = 0;
  std::string line;
  while (true) {
    if (prompt != nullptr) _impl->err << prompt << std::flush;
    VYNScriptLine read = VYNReadScriptLine(script, line);
    if (read == VYNScriptLine::End) break;
    // Counted before the line is judged, so blank, comment and overlong lines keep the numbers in
    // step with the script.
    ++lineNumber;
    // The reader has already skipped to the end of the line, so the run goes on with the next one
    // after counting a failure.
    if (read == VYNScriptLine::TooLong) {
      _impl->err << "error: " << lineNumber << ": the line is longer than " << kMaxScriptLineBytes << " bytes\n";
      ++failed;
      continue;
    }
    // Removed before RunLine looks at the first character; otherwise a "#" or a command behind the
    // mark would not be recognised.
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // One carriage return goes, so a blank line ended by CR LF becomes empty and is skipped, and a
    // command's last word does not carry it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!RunLine(line, lineNumber)) ++failed;
    _impl->out << std::flush;
  }
  // The last prompt got no line after it, so this ends the row it stands on.
  if (prompt != nullptr) _impl->err << '\n';
  return failed;
}
