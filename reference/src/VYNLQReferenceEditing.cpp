/*
 * Joins the reference index to the headless browser and editor dialogs: it shows an item by
 * picking lines in the browser's lists, finds the item behind the browser's selection, computes
 * completion candidates at a caret, and puts an accepted one into the editor. Completion and
 * acceptance are two steps that share a VYNLQReferenceCompletion: the first records the token's
 * range and text, the second uses them to check that the editor still holds the same token there.
 * The candidates point to items of the index, so the index must outlive them.
 */
#include "VYNLQReferenceEditing.h"

#include <algorithm>
#include <unordered_set>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQBrowserNames.h"

namespace {

VYNDlgSelectorList* listOf(VYNLQBrowserDlg* browser, const char* name) {
  // Null for no browser, no such child, or a child of another type; pick and selectedLine both
  // take a null list.
  return browser == nullptr ? nullptr : dynamic_cast<VYNDlgSelectorList*>(browser->FindChild(name));
}

std::string selectedLine(VYNDlgSelectorList* list) {
  VYNUnicodeString line;
  if (list == nullptr || list->GetSelect(&line, 1) == 0) return "";
  return line.ConvertToChar();
}

bool pick(VYNDlgSelectorList* list, const std::string& line) {
  if (list == nullptr) return false;
  // A line already selected is picked again only when it is not: the browser keeps its
  // history free of repeated visits, as a user who does not click twice would.
  if (selectedLine(list) == line && !line.empty()) return true;
  return VYNUser::PickText(list, VYNUnicodeString(line));
}

// The separators that end a token of the formula language (the editor's plain token).
bool isSeparator(char32_t c) {
  // Any character not listed, such as "_", belongs to the token.
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '#': case '(': case ')': case '*': case '+':
    case ',': case '-': case '/': case ':': case ';': case '=': case '>': case '[': case ']': case '{':
    case '}': case '\'': case '.': case '\\':
      return true;
    default:
      return false;
  }
}

// The signature's arguments besides a method's object: "f(x: Real)" has some, "T->m()" none.
bool takesArguments(const VYNLQReferenceItem& item) {
  const std::size_t open = item.signature.find('(');
  return open != std::string::npos && open + 1 < item.signature.size() && item.signature[open + 1] != ')';
}

using VYNLQBrowserNames::kCaretMarker;

}  // namespace

bool VYNLQReferenceShowInBrowser(VYNLQBrowserDlg* browser, const VYNLQReferenceItem& item) {
  // From the outer list to the inner one. The first pick that fails ends it, and the picks already
  // made stay. An item without an attribute is a section, so two picks are enough.
  if (!pick(listOf(browser, VYNLQBrowserNames::kDictionaryList), item.dictionary)) return false;
  if (!pick(listOf(browser, VYNLQBrowserNames::kSectionList), item.entry)) return false;
  if (item.attribute.empty()) return true;
  return pick(listOf(browser, VYNLQBrowserNames::kSubSectionList), item.attribute);
}

const VYNLQReferenceItem* VYNLQReferenceSelectedSection(const VYNLQReferenceIndex& index, VYNLQBrowserDlg* browser) {
  const std::string dictionary = selectedLine(listOf(browser, VYNLQBrowserNames::kDictionaryList));
  const std::string entry = selectedLine(listOf(browser, VYNLQBrowserNames::kSectionList));
  if (dictionary.empty() || entry.empty()) return nullptr;
  // Types of that name are tried first. The search may also hit other items, so its hits count
  // only when dictionary and entry are equal and the item is a section, not a member.
  for (const VYNLQReferenceItem* type : index.FindTypes(entry))
    if (type->dictionary == dictionary) return type;
  for (const VYNLQReferenceHit& hit : index.Search(entry))
    if (hit.item->dictionary == dictionary && hit.item->entry == entry && hit.item->attribute.empty()) return hit.item;
  return nullptr;
}

VYNLQReferenceCompletion VYNLQReferenceComplete(const VYNLQReferenceIndex& index, const VYNUnicodeString& text, int caret,
                                                std::size_t limit) {
  VYNLQReferenceCompletion completion;
  const std::u32string& chars = text.Characters();
  const int length = static_cast<int>(chars.size());
  // A caret outside the text is moved to its nearest end, so the loops below stay in range.
  caret = std::max(0, std::min(caret, length));
  int start = caret;
  while (start > 0 && !isSeparator(chars[start - 1])) --start;
  // The token also takes in what follows the caret. In "Room.wid" with the caret at 6, start is 5
  // and end is 8, so the token is "wid"; the "." at 4 makes it a member.
  int end = caret;
  while (end < length && !isSeparator(chars[end])) ++end;
  completion.start = start;
  completion.end = end;
  completion.token = text.SubString(start, end - start).ConvertToChar();
  const bool afterDot = start >= 1 && chars[start - 1] == '.';
  const bool afterArrow = start >= 2 && chars[start - 2] == '-' && chars[start - 1] == '>';
  completion.member = afterDot || afterArrow;
  // When the object is written as a type's name, that type's members come first, then its
  // bases' members, nearest first: the sections of those names, in every dictionary.
  std::vector<std::string> objectTypes;
  if (completion.member) {
    // Steps over "." or "->". In "Room.wid" the object runs from 0 to 4, "Room".
    int objectEnd = start - (afterDot ? 1 : 2);
    int objectStart = objectEnd;
    while (objectStart > 0 && !isSeparator(chars[objectStart - 1])) --objectStart;
    const std::string object = text.SubString(objectStart, objectEnd - objectStart).ConvertToChar();
    if (const VYNLQReferenceItem* type = index.FindType(object)) {
      objectTypes.push_back(type->entry);
      for (const VYNLQReferenceItem* base : index.BaseChain(*type)) objectTypes.push_back(base->entry);
    }
  }
  std::unordered_set<std::string> offered;
  // A limit of 0 means no limit.
  const auto full = [&] { return limit != 0 && completion.candidates.size() >= limit; };
  const auto offer = [&](const VYNLQReferenceItem& item, VYNLQReferenceMatch match) {
    if (!VYNLQReferenceCompletes(item, completion.member)) return;
    std::string inserted = VYNLQReferenceInsertedText(item);
    // The first item with a given text wins, so a type's own member goes before a base's member
    // that inserts the same text.
    if (!offered.insert(inserted).second) return;
    completion.candidates.push_back({std::move(inserted), &item, match});
  };
  // With nothing typed there are no candidates, except after "." or "->": there the items that
  // complete a member are offered in the order of the index. Nothing was compared, so they all
  // carry the same match value.
  if (completion.token.empty()) {
    if (!completion.member) return completion;
    for (const VYNLQReferenceItem& item : index.Items()) {
      if (full()) break;
      offer(item, VYNLQReferenceMatch::NameSubsequence);
    }
    return completion;
  }
  // Only names complete a token: a word found in a description is no candidate.
  for (const std::string& typeName : objectTypes) {
    std::vector<const VYNLQReferenceItem*> members;
    for (const VYNLQReferenceItem* section : index.FindTypes(typeName)) {
      const std::vector<const VYNLQReferenceItem*> own = index.Members(*section);
      members.insert(members.end(), own.begin(), own.end());
    }
    for (const VYNLQReferenceHit& hit : index.MatchNames(completion.token, members)) {
      // Tested before each offer, so the list ends at exactly `limit` candidates.
      if (full()) return completion;
      offer(*hit.item, hit.match);
    }
  }
  // Then everything else, each text once: of its first `limit` hits, no more are offered
  // already than the candidates taken so far, so that those are enough to fill the list.
  for (const VYNLQReferenceHit& hit : index.SearchCompletions(completion.token, completion.member, limit)) {
    if (full()) break;
    offer(*hit.item, hit.match);
  }
  return completion;
}

VYNLQReferenceCompletion VYNLQReferenceComplete(const VYNLQReferenceIndex& index, VYNLQEditorDlg* editor,
                                                std::size_t limit) {
  if (editor == nullptr) return {};
  int start = 0;
  int end = 0;
  // The end of the selection serves as the caret.
  editor->GetSelection(start, end);
  return VYNLQReferenceComplete(index, editor->GetText(), end, limit);
}

bool VYNLQReferenceAccept(VYNLQEditorDlg* editor, const VYNLQReferenceCompletion& completion,
                          const VYNLQReferenceCompletion::Candidate& candidate) {
  if (editor == nullptr) return false;
  const VYNUnicodeString text = editor->GetText();
  // The text may have changed since the candidates were computed. Unless the same token still
  // stands at the same place, nothing is touched. The length is tested first, so the substring
  // lies within the text.
  if (completion.end > text.GetLengthInChar() ||
      text.SubString(completion.start, completion.end - completion.start).ConvertToChar() != completion.token)
    return false;
  // A token is selected for the new text to replace; an empty one has nothing to select, so only
  // the caret moves.
  const bool placed = completion.start == completion.end ? VYNUser::MoveCaret(editor, completion.start)
                                                         : VYNUser::Select(editor, completion.start, completion.end);
  if (!placed) return false;
  std::string inserted = candidate.text;
  const bool called = candidate.item != nullptr && (candidate.item->kind == VYNLQReferenceKind::Method ||
                                                    candidate.item->kind == VYNLQReferenceKind::Function);
  // The marker goes between the parentheses: "Max()" has 5 characters, so it is inserted at 4,
  // before the ")". A call without arguments, or a candidate without an item, is inserted as it
  // is.
  if (called && takesArguments(*candidate.item) && inserted.ends_with("()")) inserted.insert(inserted.size() - 1, kCaretMarker);
  editor->AddText(VYNUnicodeString(inserted));
  return true;
}
