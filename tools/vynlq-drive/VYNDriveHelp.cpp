/*
 * Builds the help text of the script language: the form of a line, a table of commands, a table of
 * queries, what a failing line does, and the exit statuses. The entries are constants, and table()
 * lays out each list on its own, so the two tables may have different column widths. The finished
 * text becomes the footer of the tool's --help. The entries are plain text written by hand, so a
 * command or query that changes has to be changed here as well.
 */
#include "VYNDriveHelp.h"

#include <algorithm>
#include <string_view>

#include "VYNToolSupport.h"

namespace {

// Both fields view string literals, so an entry owns nothing and the tables can be constexpr.
struct Entry {
  std::string_view usage;
  std::string_view what;
};

constexpr Entry kCommands[] = {
    {"formula T", "the embedding dialog loads the formula T (caret at the end, undo log restarted)"},
    {"text T", "the same as formula T, unless T is \"W C\" naming a control of an open window"},
    {"caret N", "puts the caret at N (0 to the text's length)"},
    {"select N M", "selects from N to M (each 0 to the text's length)"},
    {"type T", "types T at the caret, one character at a time, replacing the selection first"},
    {"paste T", "pastes T in place of the selection as one edit (a formula up to 1,048,576 characters)"},
    {"press W C", "presses push button C of window W, or toggles check button C"},
    {"pick W L T", "clicks the line T of list L"},
    {"activate W L T", "double-clicks the line T of list L"},
    {"close W", "closes window W"},
    {"undo, redo", "the embedding dialog's undo and redo"},
    {"typecmd", "starts the type-selection command; its dialog is typedlg"},
    {"object T", "selects, in the design, an object whose knowledge type is T"},
    {"ok, cancel", "presses OK or Cancel of typedlg"},
};

constexpr Entry kQueries[] = {
    {"windows", "the open windows"},
    {"controls W", "one line per control of window W: W.C, its kind, its title"},
    {"lines W L", "W.L and every line of list L, the selected one as [line]"},
    {"title W C", "W.C and the control's title"},
    {"text W C", "W.C and the text of editor C"},
    {"state W C", "W.C, sensitive/insensitive, shown/hidden, and on/off for a check button"},
    {"editor", "the text shown, the selection's start and end, the internal text, undo=0|1, redo=0|1"},
    {"token, path-token", "the token under the caret, plain or through member paths"},
    {"help", "the help identifier of the active command"},
    {"result", "what the type-selection command answers, and running or ended"},
};

// Two passes over the entries: the first finds the widest usage, the second pads each line to it.
// In kCommands the widest is "activate W L T" with 14 characters, so "caret N" with 7 gets 14 + 2
// - 7 = 9 blanks and its description starts in the same column as the others.
void table(std::string& text, std::string_view heading, const Entry* begin, const Entry* end) {
  std::size_t width = 0;
  for (const Entry* entry = begin; entry != end; ++entry) width = std::max(width, entry->usage.size());
  text.append(heading).append(":\n");
  for (const Entry* entry = begin; entry != end; ++entry) {
    // width is at least the size of each usage, so the unsigned subtraction cannot wrap and two
    // blanks or more stay between the columns. Sizes count bytes, so a usage must stay ASCII to
    // line up.
    text.append("  ").append(entry->usage).append(width + 2 - entry->usage.size(), ' ');
    text.append(entry->what).append("\n");
  }
}

}  // namespace

std::string VYNDriveScriptHelp() {
  std::string text =
      "A script holds one line each: a command or a query, words separated by one blank.\n"
      "Blank lines and lines starting with # are skipped. A text argument (T) is the rest of\n"
      "the line, with \\s, \\t, \\n and \\\\ for a blank, a tab, a line feed and a backslash.\n"
      "Windows (W): formula (the embedding dialog: editor and toolbar), browser, wizard,\n"
      "typedlg. Ask \"controls W\" for the names of a window's controls (C, L).\n\n";
  table(text, "Commands", std::begin(kCommands), std::end(kCommands));
  text.append("\n");
  table(text, "Queries (fields separated by a tab)", std::begin(kQueries), std::end(kQueries));
  text.append(
      "\nA line that fails prints \"error: LINE: what is wrong\" on standard error and the run\n"
      "goes on. At a terminal a prompt is shown on standard error.\n\n");
  text.append(VYNToolExitStatusHelp());
  return text;
}
