/*
 * Builds random session scripts from a seed and the strings of a knowledge base. KnowledgeWords
 * walks the JSON files, gathers short strings into a sorted set and thins a long list;
 * RandomScript hands such a list to a Draw, whose Line picks a weighted command and fills in its
 * arguments. One random engine in Draw serves all the choices, so a draw that is added, removed or
 * moved changes what a seed produces from that point on.
 */
#include "VYNScriptGenerator.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

namespace vyndiff {

namespace {

// Counted in bytes, not characters: a string of 60 bytes is kept, one of 61 is left out.
constexpr std::size_t kLongestWord = 60;
constexpr std::size_t kMostWords = 400;

// Recurses through arrays and objects. Iterating over an object yields its values, so keys are not
// collected; numbers, booleans, null and the discarded value of a failed parse add nothing.
void collectStrings(const nlohmann::json& value, std::set<std::string>& into) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (!text.empty() && text.size() <= kLongestWord) into.insert(text);
    return;
  }
  if (value.is_array() || value.is_object())
    for (const auto& item : value) collectStrings(item, into);
}

// With exceptions off, malformed text or a file that cannot be opened gives a discarded value
// instead of a throw, and collectStrings finds no strings in it.
nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return nlohmann::json::parse(in, nullptr, false);
}

// The windows of the session, the controls that scripts name and the lists among them.
struct Window {
  const char* name;
  std::vector<const char*> buttons;
  std::vector<const char*> lists;
  std::vector<const char*> others;
};

// The order matters: AnyWindow and ListLine pick by index, and ListLine relies on the one entry
// without lists being first.
const std::vector<Window>& windows() {
  static const std::vector<Window> known = {
      {"formula", {"browser", "browser2"}, {}, {"editor", "toolbar"}},
      {"browser",
       {"back", "forward", "browseType", "browseSuperType", "insertDefinition", "inheritedAttrs", "close"},
       {"dicoList", "sectionList", "subSectionList"},
       {"commentName1", "dictionnary", "sectionTitle", "subSectionTitle", "bidon", "infos"}},
      {"wizard", {"chooseType", "chooseAttribute", "chooseMethod", "close"}, {"typeList", "attributeList", "methodList"},
       {"typeTitle", "attributeTitle", "methodTitle"}},
      {"typedlg", {"back", "forward", "browseType", "browseSuperType"}, {"dicoList", "sectionList"},
       {"typeSelected", "BrowserFrm", "sectionTitle", "dictionnary"}},
  };
  return known;
}

// Pieces of typed and loaded texts: what ends a word, what separates tokens, the escapes of
// the script language, backquoted names, accents and a character beyond the first plane.
const std::vector<std::string>& textPieces() {
  // "\\s" is a backslash and an s, for the script language to read, while "\t" is a real tab. No
  // piece holds a real line feed, since that would split one script line into two.
  static const std::vector<std::string> pieces = {
      " ", "\\s", "\\t", "\\n", "\\\\", "\t", "`", "`a b`", ".", "->", "+", "-", "*", "/", "=", "==", "(", ")",
      "[", "]", "{", "}", "<", ">", ";", ",", ":", "\"", "'", "#", "é", "Ü", "Ω", "ß", "𝔸", "1", "42", "3.5",
      "mm", "x", "Length", "\\", "\\x", "\\\\s", "  ", "->Diameter", "`Part Design`.", "Mets_toi_la_petit_curseur"};
  return pieces;
}

class Draw {
 public:
  Draw(std::uint64_t seed, const std::vector<std::string>& words) : _random(seed), _words(words) {}

  // Gives 0 to bound - 1, so bound must be at least 1.
  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(_random); }
  bool Chance(int percent) { return Below(100) < percent; }
  // The vector must not be empty, and it must outlive the returned reference.
  template <class T>
  const T& Of(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

  std::string Word() { return _words.empty() || Chance(10) ? Of(textPieces()) : Of(_words); }

  // Joins 1 to 5 pieces, or 1 to 12 one time in five, with nothing between them. Word itself turns
  // to textPieces one time in ten, so about half of the pieces (0.55 * 0.9) are knowledge base
  // words.
  std::string Text() {
    std::string text;
    for (int pieces = 1 + Below(Chance(20) ? 12 : 5); pieces > 0; --pieces)
      text += Chance(55) ? Word() : Of(textPieces());
    return text;
  }

  std::string Number() {
    switch (Below(12)) {
      case 0: return "-1";
      case 1: return "999";
      case 2: return "x";
      case 3: return "2.5";
      case 4: return "";
      // Seven draws in twelve end here: mostly 0 to 11, otherwise 0 to 39. The five cases above
      // give a negative, a large, a non-numeric, a fractional and an absent argument.
      default: return std::to_string(Below(Chance(70) ? 12 : 40));
    }
  }

  const Window& AnyWindow() {
    // Out of 100: formula 25, browser 35, wizard 20, typedlg 20.
    const int which = Below(100);
    if (which < 25) return windows()[0];
    if (which < 60) return windows()[1];
    if (which < 80) return windows()[2];
    return windows()[3];
  }
  std::string WindowName() { return Chance(4) ? "nowhere" : AnyWindow().name; }

  // An empty group falls through to the next one. The formula window has no lists, so its draws
  // from 45 to 79 join the rest and its other controls get 55 in 100 instead of 20.
  std::string ControlOf(const Window& window) {
    const int which = Below(100);
    if (which < 3) return "none";
    if (which < 45 && !window.buttons.empty()) return Of(window.buttons);
    if (which < 80 && !window.lists.empty()) return Of(window.lists);
    if (!window.others.empty()) return Of(window.others);
    return window.buttons.empty() ? "none" : Of(window.buttons);
  }

  std::string ListLine() {
    // Mostly a window that has lists, and a list of it.
    const Window& window = windows()[static_cast<std::size_t>(1 + Below(3))];
    std::string line = std::string(window.name) + ' ' + Of(window.lists);
    return line;
  }

  std::string Line();

 private:
  std::mt19937_64 _random;
  // Only a reference: the caller's vector has to live as long as the Draw.
  const std::vector<std::string>& _words;
};

std::string Draw::Line() {
  using Make = std::function<std::string(Draw&)>;
  struct Weighted {
    int weight;
    Make make;
  };
  // Built once and shared by the threads that generate sessions. The makers therefore capture
  // nothing and take the Draw as an argument.
  static const std::vector<Weighted> table = {
      {15, [](Draw& d) { return "type " + d.Text(); }},
      {5, [](Draw& d) { return d.Chance(5) ? std::string("paste ") : "paste " + d.Text(); }},
      {4, [](Draw& d) { return "text " + d.Text(); }},
      {2, [](Draw& d) { return "formula " + d.Text(); }},
      {6, [](Draw& d) { return "caret " + d.Number(); }},
      {8, [](Draw& d) { return "select " + d.Number() + ' ' + d.Number(); }},
      {11, [](Draw& d) {
         const Window& window = d.AnyWindow();
         // Mostly a real button; otherwise ControlOf may name a list, a title or a control that
         // does not exist.
         return std::string("press ") + window.name + ' ' +
                (d.Chance(85) && !window.buttons.empty() ? d.Of(window.buttons) : d.ControlOf(window));
       }},
      {13, [](Draw& d) { return "pick " + d.ListLine() + ' ' + d.Word(); }},
      {5, [](Draw& d) { return "activate " + d.ListLine() + ' ' + d.Word(); }},
      {3, [](Draw& d) { return "close " + d.WindowName(); }},
      {6, [](Draw&) { return std::string("undo"); }},
      {4, [](Draw&) { return std::string("redo"); }},
      {2, [](Draw&) { return std::string("typecmd"); }},
      {2, [](Draw& d) { return "object " + d.Word(); }},
      {2, [](Draw&) { return std::string("ok"); }},
      {2, [](Draw&) { return std::string("cancel"); }},
      {2, [](Draw&) { return std::string("result"); }},
      {9, [](Draw& d) { return "lines " + d.ListLine(); }},
      {3, [](Draw& d) {
         const Window& window = d.AnyWindow();
         return std::string("title ") + window.name + ' ' + d.ControlOf(window);
       }},
      {4, [](Draw& d) {
         const Window& window = d.AnyWindow();
         return std::string("state ") + window.name + ' ' + d.ControlOf(window);
       }},
      {10, [](Draw&) { return std::string("editor"); }},
      {4, [](Draw&) { return std::string("token"); }},
      {3, [](Draw&) { return std::string("path-token"); }},
      {3, [](Draw&) { return std::string("help"); }},
      {3, [](Draw&) { return std::string("windows"); }},
      {1, [](Draw& d) { return "controls " + d.WindowName(); }},
      {2, [](Draw& d) {
         const int which = d.Below(3);
         return which == 0 ? std::string("text formula editor") : which == 1 ? "text browser bidon" : "text typedlg typeSelected";
       }},
      {1, [](Draw& d) { return d.Chance(50) ? std::string("# a comment") : std::string(); }},
      {2, [](Draw& d) {
         // Fixed lines with a missing or extra argument, a capital letter or a leading space, so
         // that the answers to odd input are compared as well.
         static const std::vector<std::string> wrong = {"jump", "undo 1", "editor x", "press browser", "lines browser",
                                                        "select 1", "caret", "pick browser dicoList", "close", "paste",
                                                        "type", "ok now", "typecmd typecmd", "Undo", " editor"};
         return d.Of(wrong);
       }},
  };
  // Weights are relative and summed here, so a new row needs no other change.
  int total = 0;
  for (const Weighted& entry : table) total += entry.weight;
  int at = Below(total);
  // Walks the rows, taking each weight off the draw. With 17, the first row (15) leaves 2, which
  // is below 5, so the second row makes a paste line.
  for (const Weighted& entry : table) {
    if (at < entry.weight) return entry.make(*this);
    at -= entry.weight;
  }
  // The draw is below the total, so the loop has already returned; this satisfies the compiler.
  return "editor";
}

}  // namespace

std::vector<std::string> KnowledgeWords(const std::filesystem::path& knowledgeBase) {
  std::set<std::string> words = {"Functions", "Units", "Constants"};
  collectStrings(readJson(knowledgeBase / "knowledge.json"), words);
  std::error_code error;
  // The error code makes a missing msg folder an empty loop instead of an exception. The order of
  // the entries does not matter, because the set sorts the words.
  for (const auto& entry : std::filesystem::directory_iterator(knowledgeBase / "msg", error))
    if (entry.path().extension() == ".json") collectStrings(readJson(entry.path()), words);
  std::vector<std::string> found(words.begin(), words.end());
  if (found.size() > kMostWords) {
    // The same words for the same knowledge base: every other one, then the first ones.
    std::vector<std::string> kept;
    // Spreads the kept words over the whole sorted list and never keeps more than kMostWords: 1000
    // words give a step of 3 and 334 words.
    const std::size_t step = found.size() / kMostWords + 1;
    for (std::size_t i = 0; i < found.size(); i += step) kept.push_back(found[i]);
    found.swap(kept);
  }
  return found;
}

std::vector<std::string> RandomScript(std::uint64_t seed, const std::vector<std::string>& words, int lines) {
  Draw draw(seed, words);
  std::vector<std::string> script;
  // Most sessions start where something can happen: a formula, the browser or the chooser.
  if (draw.Chance(60)) script.push_back("text " + draw.Text());
  // Opens the browser in 35 of 100 scripts and runs typecmd in 15. These starting lines count
  // towards the requested number.
  if (draw.Chance(50)) script.push_back(draw.Chance(70) ? "press formula browser" : "typecmd");
  while (static_cast<int>(script.size()) < lines) script.push_back(draw.Line());
  return script;
}

}  // namespace vyndiff
