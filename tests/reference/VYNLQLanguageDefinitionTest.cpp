// The language answers as its first definition (each type's whole table of members built at its
// first use, tests/support/reference) answers: warnings, resolutions, completion, hints, hover
// and definitions compared item for item on random formulas, over random item sets (chains,
// cycles, self loops, types whose name two dictionaries share, members redefined along a
// chain by key, by name or by both) and over a generated knowledge base.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "VYNKnowledgeGenerator.h"
#include "VYNLQReferenceLanguage.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNLQTableLanguage.h"
#include "VYNUnicodeString.h"

namespace {

std::string Item(const VYNLQReferenceItem* item) {
  return item == nullptr ? "-" : item->dictionary + "/" + item->entry + "/" + item->attribute;
}

std::string Describe(const VYNLQResolution& resolution) {
  std::string text = std::to_string(resolution.resolved);
  for (const VYNLQPathStep& step : resolution.steps)
    text += " [" + step.name + " " + std::to_string(step.start) + "-" + std::to_string(step.end) + (step.arrow ? " ->" : "") +
            " " + VYNLQStepKindName(step.kind) + " " + Item(step.item) + " @" + Item(step.owner) + " >" + Item(step.leadsTo) + "]";
  return text;
}

std::string Describe(const VYNLQCompletionList& list) {
  std::string text = std::to_string(list.start) + "-" + std::to_string(list.end) + " '" + list.prefix + "'" +
                     (list.member ? " member" : "") + (list.arrow ? " arrow" : "") + " " + Item(list.objectType);
  for (const VYNLQCandidate& candidate : list.candidates)
    text += "\n  " + std::string(VYNLQCandidateKindName(candidate.kind)) + " " + candidate.label + " | " + candidate.detail +
            " | " + candidate.insertText + " | " + candidate.description + " | " + candidate.helpId + " | " +
            candidate.inheritedFrom + " | " + Item(candidate.item);
  return text;
}

std::string Describe(const std::optional<VYNLQSignatureHelp>& help) {
  if (!help) return "none";
  std::string text = help->label + " " + std::to_string(help->activeParameter) + " " + std::to_string(help->open) + " " +
                     help->description + " " + Item(help->item);
  for (std::size_t i = 0; i < help->parameters.size(); ++i)
    text += " (" + help->parameters[i] + " " + std::to_string(help->parameterOffsets[i].first) + "," +
            std::to_string(help->parameterOffsets[i].second) + ")";
  return text;
}

std::string Describe(const std::optional<VYNLQHover>& hover) {
  if (!hover) return "none";
  VYNLQResolution step;
  step.steps.push_back(hover->step);
  return std::to_string(hover->start) + "-" + std::to_string(hover->end) + " " + hover->text + Describe(step);
}

std::string Describe(const std::optional<VYNLQDefinition>& definition) {
  return definition ? definition->dictionary + "/" + definition->entry + "/" + definition->member + " " + Item(definition->item)
                    : "none";
}

std::string Describe(const std::vector<VYNLQMemberWarning>& warnings) {
  std::string text;
  for (const VYNLQMemberWarning& warning : warnings)
    text += std::to_string(warning.start) + "-" + std::to_string(warning.end) + " " + std::to_string(warning.line) + ":" +
            std::to_string(warning.column) + " " + warning.typeName + " " + warning.member + " " + warning.suggestion + " " +
            warning.message + "\n";
  return text;
}

// Random formulas over the names of an index: paths of types and members, spelt right, in
// another case, misspelt or backquoted, between operators, calls, comments, strings and lines.
class Formulas {
 public:
  Formulas(const VYNLQReferenceIndex& index, unsigned seed) : _random(seed) {
    for (const VYNLQReferenceItem& item : index.Items()) {
      if (item.kind == VYNLQReferenceKind::Type) _roots.push_back(item.entry);
      else if (item.attribute.empty() || item.kind == VYNLQReferenceKind::Unit) _roots.push_back(item.name);
      else _members.push_back(item.name);
    }
    if (_roots.empty()) _roots.push_back("x");
    if (_members.empty()) _members.push_back("m");
  }

  std::string Next(bool backquotes) {
    std::string text;
    const int parts = Below(12) + 1;
    for (int part = 0; part < parts; ++part) {
      text += Pick(_roots);
      const int members = Below(5);
      for (int member = 0; member < members; ++member) {
        text += Below(4) == 0 ? "->" : ".";
        std::string name = Spelt(Pick(_members));
        if (backquotes && Below(5) == 0) name = "`" + name + "`";
        text += name;
      }
      static const char* const between[] = {" + ", "(", ", ", ")", " = ", "\n", " // note\n", " \"Hole.Diamter\" ",
                                            " /* a.b */ ", ".", "->", " ", "(1, (2, 3), "};
      text += between[Below(13)];
    }
    return text;
  }
  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(_random); }

 private:
  const std::string& Pick(const std::vector<std::string>& names) {
    return names[static_cast<std::size_t>(Below(static_cast<int>(names.size())))];
  }
  // The name, or one of its misspellings: another case, a letter changed, dropped or added.
  std::string Spelt(std::string name) {
    if (name.empty()) return "q";
    const std::size_t at = static_cast<std::size_t>(Below(static_cast<int>(name.size())));
    switch (Below(6)) {
      case 0: for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); break;
      case 1: if (static_cast<unsigned char>(name[at]) < 0x80) name[at] = static_cast<char>('a' + Below(26)); break;
      case 2: if (static_cast<unsigned char>(name[at]) < 0x80 && name.size() > 1) name.erase(at, 1); break;
      case 3: name.insert(at, 1, static_cast<char>('a' + Below(26))); break;
      default: break;
    }
    return name;
  }

  std::mt19937 _random;
  std::vector<std::string> _roots;
  std::vector<std::string> _members;
};

// Compares every answer of the two languages on `count` random formulas.
void ExpectSameAnswers(const VYNLQReferenceIndex& index, unsigned seed, int count) {
  const VYNLQLanguage language(index);
  const VYNLQTableLanguage definition(index);
  Formulas formulas(index, seed);
  for (int i = 0; i < count; ++i) {
    // Backquoted names only in the warnings' formulas: carets next to backquotes are the
    // editor's token finder's affair, compared with it elsewhere.
    const bool backquotes = i % 2 == 1;
    const std::string formula = formulas.Next(backquotes);
    const VYNUnicodeString text(formula);
    SCOPED_TRACE("seed " + std::to_string(seed) + " formula " + std::to_string(i) + ": " + formula);
    ASSERT_EQ(Describe(language.Lint(text)), Describe(definition.Lint(text)));
    if (backquotes) continue;
    const int length = text.GetLengthInChar();
    for (int caret = 0; caret <= length; caret += 1 + formulas.Below(3)) {
      SCOPED_TRACE("caret " + std::to_string(caret));
      ASSERT_EQ(Describe(language.Resolve(text, caret)), Describe(definition.Resolve(text, caret)));
      ASSERT_EQ(Describe(language.Complete(text, caret, 40)), Describe(definition.Complete(text, caret, 40)));
      ASSERT_EQ(Describe(language.SignatureHelp(text, caret)), Describe(definition.SignatureHelp(text, caret)));
      ASSERT_EQ(Describe(language.Hover(text, caret)), Describe(definition.Hover(text, caret)));
      ASSERT_EQ(Describe(language.Definition(text, caret)), Describe(definition.Definition(text, caret)));
    }
  }
}

// Items of a random shape: types in chains (one of them deep), cycles and self loops, bases
// that name nothing, a type name that the default package repeats, and members that a nearer
// type redefines by the same key and name, by the same key under another name or kind, or by
// the same name under another key; feature-typed attributes, methods and functions whose
// signatures lead to types, units and constants.
std::vector<VYNLQReferenceItem> RandomItems(unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
  const int types = 20 + below(60);
  std::vector<std::string> names;
  for (int t = 0; t < types; ++t) names.push_back(t % 7 == 3 ? "Épais" + std::to_string(t) : "T" + std::to_string(t));
  static const char* const memberNames[] = {"Diameter", "diameter", "Depth", "Dépth", "Angle", "A1", "a1", "Length",
                                            "Lenght", "Side", "Mass", "x", "Étage", "etage", "Volume", "Area"};
  std::vector<VYNLQReferenceItem> items;
  const auto section = [&](VYNLQReferenceKind kind, const std::string& dictionary, const std::string& entry) {
    VYNLQReferenceItem item;
    item.kind = kind;
    item.dictionary = item.dictionaryInternal = dictionary;
    item.entry = item.name = entry;
    return item;
  };
  for (int t = 0; t < types; ++t) {
    const std::string dictionary = "Pack" + std::to_string(t % 3);
    VYNLQReferenceItem type = section(VYNLQReferenceKind::Type, dictionary, names[t]);
    // Mostly a chain down to T0; some loops, self loops and bases that name nothing.
    switch (below(10)) {
      case 0: type.baseType = names[static_cast<std::size_t>(below(types))]; break;
      case 1: type.baseType = names[t]; break;
      case 2: type.baseType = "Nowhere"; break;
      case 3: break;
      default: if (t > 0) type.baseType = names[static_cast<std::size_t>(t - 1 - below(std::min(t, 3)))]; break;
    }
    items.push_back(type);
    const int members = below(6);
    for (int m = 0; m < members; ++m) {
      VYNLQReferenceItem member = type;
      member.baseType.clear();
      const std::string name = memberNames[below(16)];
      switch (below(6)) {
        case 0:  // a method: its key has "()"
          member.kind = VYNLQReferenceKind::Method;
          member.name = name;
          member.attribute = name + "()";
          member.signature = names[t] + "->" + name + "(a: Real, b: " + names[static_cast<std::size_t>(below(types))] +
                             "): " + names[static_cast<std::size_t>(below(types))];
          break;
        case 1:  // the key of another name's member
          member.kind = below(2) == 0 ? VYNLQReferenceKind::Attribute : VYNLQReferenceKind::Method;
          member.name = name;
          member.attribute = memberNames[below(16)];
          break;
        default:
          member.kind = VYNLQReferenceKind::Attribute;
          member.name = member.attribute = name;
          member.featureTypeReference = below(2) == 0;
          member.typeName = member.featureTypeReference ? names[static_cast<std::size_t>(below(types))] : "Real";
          break;
      }
      member.description = "about " + name;
      items.push_back(member);
    }
    // The default package repeats a type's name now and then, with members of its own.
    if (below(8) == 0) {
      VYNLQReferenceItem twin = section(VYNLQReferenceKind::Type, "Default", names[t]);
      twin.dictionaryInternal = "DefaultPackage";
      twin.baseType = names[static_cast<std::size_t>(below(types))];
      items.push_back(twin);
      VYNLQReferenceItem member = twin;
      member.kind = VYNLQReferenceKind::Attribute;
      member.baseType.clear();
      member.name = member.attribute = memberNames[below(16)];
      items.push_back(member);
    }
  }
  VYNLQReferenceItem function = section(VYNLQReferenceKind::Function, "Functions", "distance");
  function.signature = "distance(a: T1, b: T2): " + names[1];
  items.push_back(function);
  VYNLQReferenceItem unit = section(VYNLQReferenceKind::Unit, "Units", "LENGTH");
  unit.attribute = unit.name = "mm";
  items.push_back(section(VYNLQReferenceKind::Magnitude, "Units", "LENGTH"));
  items.push_back(unit);
  items.push_back(section(VYNLQReferenceKind::Constant, "Constants", "PI"));
  return items;
}

TEST(LanguageDefinition, RandomItemSetsAnswerAsTheirWholeMemberTablesSay) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(RandomItems(seed));
    ExpectSameAnswers(*index, seed, 25);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A generated knowledge base: chains that run across its packages (some hundred types deep),
// every type redefining the attributes A0 to A9, methods on the way.
class GeneratedLanguageDefinition : public vyntest::ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    VYNKnowledgeShape shape;
    shape.packages = 60;
    shape.typesPerPackage = 30;
    shape.seed = 3;
    std::string error;
    ASSERT_TRUE(GenerateKnowledgeBase(folder.Path(), shape, error)) << error;
  }
};

TEST_F(GeneratedLanguageDefinition, AnswersAsItsWholeMemberTablesSay) { ExpectSameAnswers(Index(), 7, 60); }

}  // namespace
