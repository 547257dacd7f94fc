#ifndef VYNLQReferenceLanguage_H
#define VYNLQReferenceLanguage_H

// What an editor of formulas knows about the language: the member path before the caret
// resolved step by step, completion by type, parameter hints, hover texts, definitions and
// member warnings. Everything is answered from the reference index; words end where the
// module's formula editor ends its plain token, so the language's separators are the editor's own.
//
//   VYNLQLanguage language(*index);
//   VYNLQCompletionList list = language.Complete("Result = Hole.", 14);
//   for (const VYNLQMemberWarning& warning : language.Lint(formula)) ...
//
// Positions are counted in characters (code points) of the formula, from 0; a caret out of
// range counts as the nearest end. The object holds no host object and may answer from any
// thread (see VYNLQLanguagePrepare for making one on another thread).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VYNLQReferenceIndex.h"

class VYNUnicodeString;

/// What a step of a member path names.
enum class VYNLQStepKind : std::uint8_t { Unresolved, Type, Attribute, Method, Function, Unit, Constant };

/// "unresolved", "type", "attribute", "method", "function", "unit" or "constant".
const char* VYNLQStepKindName(VYNLQStepKind kind);

/// One name of a member path.
struct VYNLQPathStep {
  std::string name;       ///< as written, without the backquotes of a backquoted name
  int start = 0;          ///< where the name is written (backquotes included)
  int end = 0;
  bool arrow = false;     ///< written after "->" (false: after "." or at the root)
  VYNLQStepKind kind = VYNLQStepKind::Unresolved;
  const VYNLQReferenceItem* item = nullptr;  ///< what it names: the type, member, function, unit or constant
  /// The type on which a member was found (the object's type or one of its bases).
  const VYNLQReferenceItem* owner = nullptr;
  /// The feature type the step leads on to: the type itself, an object attribute's type, the
  /// feature type a method answers; null when it leads to no feature type.
  const VYNLQReferenceItem* leadsTo = nullptr;
};

/// A member path resolved as far as it goes.
struct VYNLQResolution {
  std::vector<VYNLQPathStep> steps;  ///< every name of the path, root first
  std::size_t resolved = 0;          ///< how many steps, from the root, name something
  bool complete() const { return !steps.empty() && resolved == steps.size(); }
};

/// What a completion candidate is.
enum class VYNLQCandidateKind : std::uint8_t { Type, Attribute, Method, Function, Unit, Constant };
const char* VYNLQCandidateKindName(VYNLQCandidateKind kind);

struct VYNLQCandidate {
  VYNLQCandidateKind kind = VYNLQCandidateKind::Type;
  std::string label;        ///< the name shown
  std::string detail;       ///< the type, the signature or the unit's magnitude
  std::string insertText;   ///< what accepting puts in place of the word ("SetDiameter()" for a method)
  std::string description;
  std::string helpId;       ///< the help identifier; empty when none is known
  /// The type whose member it is when that is a base of the object's type ("" for an own member).
  std::string inheritedFrom;
  const VYNLQReferenceItem* item = nullptr;
};

struct VYNLQCompletionList {
  int start = 0;  ///< the word that accepting replaces: [start, end)
  int end = 0;
  std::string prefix;        ///< the part of the word before the caret
  bool member = false;       ///< after "." or "->"
  bool arrow = false;        ///< after "->": methods only
  /// The object's path resolved to a feature type: the candidates are its members only.
  const VYNLQReferenceItem* objectType = nullptr;
  std::vector<VYNLQCandidate> candidates;
};

/// A function or method signature while its arguments are typed.
struct VYNLQSignatureHelp {
  std::string label;                    ///< the whole signature text
  std::vector<std::string> parameters;  ///< the text of each parameter, as the label writes it
  /// Where each parameter stands in the label, in bytes: [first, second).
  std::vector<std::pair<std::size_t, std::size_t>> parameterOffsets;
  std::size_t activeParameter = 0;      ///< the argument the caret is in (commas outside nested parentheses and backquotes)
  int open = 0;                         ///< where the opening parenthesis stands
  std::string description;
  const VYNLQReferenceItem* item = nullptr;
};

/// The resolved name under a position and what a tooltip says of it.
struct VYNLQHover {
  int start = 0;
  int end = 0;
  std::string text;  ///< plain text: kind and name, type or signature, where it lives, description
  VYNLQPathStep step;
};

/// Where a name is defined: a line of the browser's lists.
struct VYNLQDefinition {
  std::string dictionary;  ///< the dictionary's display name
  std::string entry;       ///< the section key
  std::string member;      ///< the sub-section key; empty for a section
  const VYNLQReferenceItem* item = nullptr;
};

/// A member that names nothing on the type of its object.
struct VYNLQMemberWarning {
  int start = 0;  ///< the name that is wrong (backquotes included)
  int end = 0;
  int line = 1;    ///< where it starts, from 1
  int column = 1;  ///< in characters, from 1
  std::string typeName;    ///< the type that has no such member
  std::string member;      ///< the name as written
  std::string suggestion;  ///< the nearest member's name; empty when none is near
  std::string message;     ///< "`Hole` has no member `Diamter`; did you mean `Diameter`?"
};

/// Where the token under a caret stands: [start, end).
struct VYNLQToken {
  int start = 0;
  int end = 0;
  bool quoted = false;  ///< a backquoted name, backquotes included
};

/// The edit distance of two names, case and accents ignored.
std::size_t VYNLQNameDistance(std::string_view a, std::string_view b);

class VYNLQLanguage {
 public:
  /// Answers from `index`, which must outlive the object. `helpIds` gives an item's help
  /// identifier (none when absent).
  explicit VYNLQLanguage(const VYNLQReferenceIndex& index,
                         std::function<std::string(const VYNLQReferenceItem&)> helpIds = {});
  VYNLQLanguage(const VYNLQLanguage&) = delete;
  VYNLQLanguage& operator=(const VYNLQLanguage&) = delete;
  ~VYNLQLanguage();

  const VYNLQReferenceIndex& Index() const { return _index; }

  /// The token under the caret, as the module's formula editor's token finder delimits it: the
  /// backquoted name that the finder answers in member-path mode (on the caret's line as the
  /// editor cuts its lines), otherwise the plain token around the caret. The paths of Resolve,
  /// Hover and Definition end with it.
  VYNLQToken TokenAt(const VYNUnicodeString& text, int caret) const;
  /// The member path that ends with the word under the caret, resolved step by step.
  VYNLQResolution Resolve(const VYNUnicodeString& text, int caret) const;
  /// The candidates for the word before the caret: after a path that resolves to a feature
  /// type, its own members then each base's (methods only after "->"); after an unknown
  /// object, members of any type as the search ranks them; elsewhere the types, functions,
  /// constants and units that match, as the search ranks them. At most `limit` (0: all).
  VYNLQCompletionList Complete(const VYNUnicodeString& text, int caret, std::size_t limit = 100) const;
  /// The signature of the function or method whose parentheses hold the caret.
  std::optional<VYNLQSignatureHelp> SignatureHelp(const VYNUnicodeString& text, int caret) const;
  /// The resolved name written at `position` (a position inside or just after it).
  std::optional<VYNLQHover> Hover(const VYNUnicodeString& text, int position) const;
  /// The browser line of the resolved name at `position`.
  std::optional<VYNLQDefinition> Definition(const VYNUnicodeString& text, int position) const;
  /// Every member of the formula that names nothing on the type of its object, in the order
  /// of the text. Paths whose root names no feature type are not judged.
  std::vector<VYNLQMemberWarning> Lint(const VYNUnicodeString& text) const;

  /// The help identifier of an item; empty when none is known.
  std::string HelpId(const VYNLQReferenceItem& item) const;

 private:
  friend void VYNLQLanguagePrepare();
  struct Words;
  struct Engine;
  const VYNLQReferenceIndex& _index;
  std::function<std::string(const VYNLQReferenceItem&)> _helpIds;
  const Words* _words;
  std::unique_ptr<Engine> _engine;
};

/// Makes the table of the characters that end a word (the module's formula editor's own token
/// separators), once in the process; the first language does it otherwise.
void VYNLQLanguagePrepare();

/// An index of a knowledge base and the language answers over it.
struct VYNLQOpenedLanguage {
  std::unique_ptr<VYNLQReferenceIndex> index;
  std::unique_ptr<VYNLQLanguage> language;
};
/// Opens the knowledge base of `folder`, builds its index, reads the help identifiers of its
/// catalogs, and closes it again (the type factory is dropped): the language keeps what it
/// needs. Nothing, with the loader's lines in `errors`, when it does not open.
VYNLQOpenedLanguage VYNLQOpenLanguage(const std::string& folder, std::vector<std::string>& errors);

/// The help identifiers that the browser's catalogs give the index's items (the catalogs of
/// the open knowledge base), keyed by item; read once while the knowledge base is open.
std::function<std::string(const VYNLQReferenceItem&)> VYNLQReferenceHelpIds(const VYNLQReferenceIndex& index);

#endif
