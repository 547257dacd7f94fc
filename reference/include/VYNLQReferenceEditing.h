#ifndef VYNLQReferenceEditing_H
#define VYNLQReferenceEditing_H

// What the application's Find window, "Used by" view and editor completion do with the
// reference index, on the module's dialogs and the toolkit's user actions only, so that a
// window system adds nothing but widgets.

#include <cstddef>
#include <string>
#include <vector>

#include "VYNLQReferenceIndex.h"
#include "VYNUnicodeString.h"

class VYNLQBrowserDlg;
class VYNLQEditorDlg;

/// Brings the dictionary browser to an item as a user would: picks its dictionary, its section
/// and, for a member, its sub-section in the browser's lists, so that the history records the
/// visit and insertion takes the item. Answers false when a list holds no such line (the
/// browser then stays where the last pick left it).
bool VYNLQReferenceShowInBrowser(VYNLQBrowserDlg* browser, const VYNLQReferenceItem& item);

/// The section that the browser shows (its selected dictionary and section), or null.
const VYNLQReferenceItem* VYNLQReferenceSelectedSection(const VYNLQReferenceIndex& index, VYNLQBrowserDlg* browser);

/// The candidates for the token under the caret of a formula.
struct VYNLQReferenceCompletion {
  int start = 0;  ///< where the token begins, in characters
  int end = 0;    ///< where it ends: the text from start to end is what accepting replaces
  std::string token;
  /// The token follows "." or "->": the candidates are attributes and methods.
  bool member = false;

  struct Candidate {
    std::string text;  ///< what replaces the token
    const VYNLQReferenceItem* item = nullptr;
    VYNLQReferenceMatch match = VYNLQReferenceMatch::ExactName;
  };
  /// Best first, one per text.
  std::vector<Candidate> candidates;
};

/// The token of `text` around `caret` (bounded by the formula language's separators), and its
/// candidates from the index, ranked as the index ranks them, at most `limit`; after "T." or
/// "T->" where T names a feature type, the members of T come first, then those of its bases,
/// nearest first. An empty token
/// after "." or "->" lists members in the order of ties; an empty token elsewhere has none.
VYNLQReferenceCompletion VYNLQReferenceComplete(const VYNLQReferenceIndex& index, const VYNUnicodeString& text,
                                                int caret, std::size_t limit = 50);

/// The same for the editor's displayed text and caret.
VYNLQReferenceCompletion VYNLQReferenceComplete(const VYNLQReferenceIndex& index, VYNLQEditorDlg* editor,
                                                std::size_t limit = 50);

/// Replaces the completion's token with the candidate through the editor's own insertion
/// (a user selection of the token, then `AddText`), so that one Undo takes it back. A
/// function or method that takes arguments leaves the caret between its parentheses.
/// Answers false when the editor no longer holds the token there.
bool VYNLQReferenceAccept(VYNLQEditorDlg* editor, const VYNLQReferenceCompletion& completion,
                          const VYNLQReferenceCompletion::Candidate& candidate);

#endif
