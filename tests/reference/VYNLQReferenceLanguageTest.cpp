// The language over the reference: member paths resolved name by name, completion by type,
// parameter hints, hover texts, definitions and member warnings, on the tests' small knowledge
// base and on the bundled one, with texts that are broken, huge or in any script.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VYNLQReferenceLanguage.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNUnicodeString.h"

namespace {

using vyntest::ReferenceTest;

// The small knowledge base, with a method that takes arguments and an object attribute.
class LanguageTest : public ReferenceTest {
 protected:
  void SetUp() override {
    ReferenceTest::SetUp();
    _language = std::make_unique<VYNLQLanguage>(Index());
  }
  void TearDown() override {
    _language.reset();
    ReferenceTest::TearDown();
  }
  const VYNLQLanguage& Language() const { return *_language; }

  std::vector<std::string> Labels(const std::string& text, int caret = -1) const {
    const VYNUnicodeString formula(text);
    std::vector<std::string> labels;
    for (const VYNLQCandidate& candidate : Language().Complete(formula, caret < 0 ? formula.GetLengthInChar() : caret).candidates)
      labels.push_back(candidate.label + (candidate.inheritedFrom.empty() ? "" : "@" + candidate.inheritedFrom));
    return labels;
  }
  std::vector<std::string> Messages(const std::string& text) const {
    std::vector<std::string> messages;
    for (const VYNLQMemberWarning& warning : Language().Lint(VYNUnicodeString(text)))
      messages.push_back(std::to_string(warning.line) + ":" + std::to_string(warning.column) + " " + warning.message);
    return messages;
  }

 private:
  std::unique_ptr<VYNLQLanguage> _language;
};

std::string Steps(const VYNLQResolution& resolution) {
  std::string text = std::to_string(resolution.resolved) + ":";
  for (const VYNLQPathStep& step : resolution.steps) {
    text += std::string(" ") + VYNLQStepKindName(step.kind) + " " + (step.item != nullptr ? step.item->name : step.name);
    if (step.owner != nullptr) text += "@" + step.owner->entry;
    if (step.leadsTo != nullptr && step.kind != VYNLQStepKind::Type) text += ">" + step.leadsTo->entry;
  }
  return text;
}

TEST_F(LanguageTest, APathResolvesNameByNameThroughOwnAndInheritedMembers) {
  struct Case {
    const char* text;
    int caret;  // -1: the end
    const char* steps;
  };
  const Case cases[] = {
      {"x = Fillet.Radius", -1, "2: type Fillet attribute Radius@Fillet"},
      {"x = Fillet.Name", -1, "2: type Fillet attribute Name@Shape"},
      // An object attribute leads on to its type.
      {"FixConstraint.Target.Épaisseur", -1, "3: type FixConstraint attribute Target@FixConstraint>Shape attribute Épaisseur@Shape"},
      // Without case and accents, root and members.
      {"fixconstraint.target.EPAISSEUR", -1, "3: type FixConstraint attribute Target@FixConstraint>Shape attribute Épaisseur@Shape"},
      {"Solid->Volume", -1, "2: type Solid method Volume@Solid"},
      {"`Fillet`.`Radius`", -1, "2: type Fillet attribute Radius@Fillet"},
      // The caret inside the first name: the path ends with the word under the caret.
      {"Fillet.Radius + 1", 2, "1: type Fillet"},
      {"Fillet.Radius + 1", 9, "2: type Fillet attribute Radius@Fillet"},
      // Right after a dot: the object before it.
      {"Fillet.", -1, "1: type Fillet"},
      {"Fillet.Nope.Radius", -1, "1: type Fillet unresolved Nope unresolved Radius"},
      {"d = distance", -1, "1: function distance"},
      {"PI", -1, "1: constant PI"},
      {"mm", -1, "1: unit mm"},
      {"param.Radius", -1, "0: unresolved param unresolved Radius"},
      {"Fillet.Radius.Whatever", -1, "2: type Fillet attribute Radius@Fillet unresolved Whatever"},
      {"", 0, "0:"},
      {"x = (", -1, "0:"},
      // A caret out of range counts as the nearest end.
      {"Fillet.Radius", 1000, "2: type Fillet attribute Radius@Fillet"},
      {"Fillet.Radius", -50, "1: type Fillet"},
  };
  for (const Case& c : cases) {
    const VYNUnicodeString text(c.text);
    EXPECT_EQ(Steps(Language().Resolve(text, c.caret == -1 ? text.GetLengthInChar() : c.caret)), c.steps) << c.text;
  }
  // Where each name is written.
  const VYNLQResolution resolution = Language().Resolve("x = `Fillet`->Volume", 20);
  ASSERT_EQ(resolution.steps.size(), 2u);
  EXPECT_EQ(resolution.steps[0].start, 4);
  EXPECT_EQ(resolution.steps[0].end, 12);
  EXPECT_TRUE(resolution.steps[1].arrow);
  EXPECT_EQ(resolution.steps[1].start, 14);
}

TEST_F(LanguageTest, CompletionAfterAResolvedObjectOffersItsTypesMembersOnly) {
  // Own members first, then each base's, labelled with the base.
  EXPECT_EQ(Labels("x = Fillet."), (std::vector<std::string>{"Radius", "Material@Solid", "Volume@Solid", "Name@Shape", "Épaisseur@Shape"}));
  // Typed letters keep the names that start with them first, then those holding them in order.
  EXPECT_EQ(Labels("x = Fillet.ra"), (std::vector<std::string>{"Radius", "Material@Solid"}));
  EXPECT_EQ(Labels("x = Fillet.EP"), (std::vector<std::string>{"Épaisseur@Shape"}));
  // After "->": methods only.
  EXPECT_EQ(Labels("x = Fillet->"), (std::vector<std::string>{"Volume@Solid"}));
  // Through an object attribute.
  EXPECT_EQ(Labels("FixConstraint.Target."), (std::vector<std::string>{"Name", "Épaisseur"}));
  // An object that names no type: members of any type, as the search ranks them.
  EXPECT_EQ(Labels("p.Radi"), (std::vector<std::string>{"Radius"}));
  // At the start of a word: types, functions, constants and units, never members.
  EXPECT_EQ(Labels("x = dist"), (std::vector<std::string>{"distance"}));
  EXPECT_EQ(Labels("x = Fil"), (std::vector<std::string>{"Fillet", "EdgeFillet"}));
  EXPECT_TRUE(Labels("x = Radius").empty());

  const VYNUnicodeString text("a = Fillet.Ra + 1");
  const VYNLQCompletionList list = Language().Complete(text, 13);
  EXPECT_EQ(list.start, 11);
  EXPECT_EQ(list.end, 13);
  EXPECT_EQ(list.prefix, "Ra");
  ASSERT_NE(list.objectType, nullptr);
  EXPECT_EQ(list.objectType->entry, "Fillet");
  ASSERT_EQ(list.candidates.size(), 2u);
  EXPECT_EQ(list.candidates[0].kind, VYNLQCandidateKind::Attribute);
  EXPECT_EQ(list.candidates[0].detail, "Length");
  EXPECT_EQ(list.candidates[0].insertText, "Radius");
  // Accepting replaces the whole word under the caret, also the part after it.
  EXPECT_EQ(Language().Complete("Fillet.Radius", 9).end, 13);
  EXPECT_EQ(Language().Complete("Solid->Vol", 10).candidates.at(0).insertText, "Volume()");
}

TEST_F(LanguageTest, ParameterHintsMarkTheArgumentThatHoldsTheCaret) {
  struct Case {
    const char* text;
    bool shown;
    std::size_t active;
  };
  const Case cases[] = {
      {"d = distance(", true, 0},
      {"d = distance(a, ", true, 1},
      // Commas inside nested parentheses and backquotes are not the call's.
      {"d = distance(f(a, b), ", true, 1},
      {"d = distance(`x, y`", true, 0},
      {"d = distance(\"a, b\", c", true, 1},
      // Grouping parentheses inside the call still show the call.
      {"d = distance((a + b", true, 0},
      {"d = distance(a, b)", false, 0},
      {"d = nothing(", false, 0},
      {"d = (", false, 0},
      {"d = distance(a))))), (", false, 0},
  };
  for (const Case& c : cases) {
    const VYNUnicodeString text(c.text);
    const std::optional<VYNLQSignatureHelp> help = Language().SignatureHelp(text, text.GetLengthInChar());
    ASSERT_EQ(help.has_value(), c.shown) << c.text;
    if (!help) continue;
    EXPECT_EQ(help->label, "distance(a: Shape, b: Shape): Length");
    EXPECT_EQ(help->parameters, (std::vector<std::string>{"a: Shape", "b: Shape"}));
    EXPECT_EQ(help->label.substr(help->parameterOffsets[1].first,
                                 help->parameterOffsets[1].second - help->parameterOffsets[1].first),
              "b: Shape");
    EXPECT_EQ(help->activeParameter, c.active) << c.text;
  }
}

TEST_F(LanguageTest, HoverAndDefinitionNameTheResolvedNameUnderThePosition) {
  const VYNUnicodeString text("x = FixConstraint.Target.Name + distance(a, b)");
  const std::optional<VYNLQHover> onType = Language().Hover(text, 6);
  ASSERT_TRUE(onType);
  EXPECT_EQ(onType->text, "type FixConstraint (Mécanique)\nbased on Feature");
  EXPECT_EQ(onType->start, 4);
  EXPECT_EQ(onType->end, 17);
  const std::optional<VYNLQHover> onMember = Language().Hover(text, 26);
  ASSERT_TRUE(onMember);
  EXPECT_EQ(onMember->text, "attribute Shape.Name: String");
  const std::optional<VYNLQHover> onFunction = Language().Hover(text, 35);
  ASSERT_TRUE(onFunction);
  EXPECT_EQ(onFunction->text, "function distance(a: Shape, b: Shape): Length (Mécanique)");
  EXPECT_FALSE(Language().Hover(text, 2));   // "x" names nothing
  EXPECT_FALSE(Language().Hover(text, 30));  // on "+"

  const std::optional<VYNLQDefinition> definition = Language().Definition(text, 26);
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->dictionary, "Mécanique");
  EXPECT_EQ(definition->entry, "Shape");
  EXPECT_EQ(definition->member, "Name");
}

TEST_F(LanguageTest, AMemberThatNamesNothingOnItsTypeIsWarnedOfWithTheNearestName) {
  EXPECT_EQ(Messages("x = Fillet.Radus"), (std::vector<std::string>{"1:12 `Fillet` has no member `Radus`; did you mean `Radius`?"}));
  // Case and accents do not count in the distance; a name far from all gets no suggestion.
  EXPECT_EQ(Messages("Shape.epaiseur"), (std::vector<std::string>{"1:7 `Shape` has no member `epaiseur`; did you mean `Épaisseur`?"}));
  EXPECT_EQ(Messages("Shape.Zzzzzzzz"), (std::vector<std::string>{"1:7 `Shape` has no member `Zzzzzzzz`"}));
  // Through an object attribute, on later lines, after "->", backquoted.
  EXPECT_EQ(Messages("a = 1\r\nb = FixConstraint.Target.Nme\nc = Solid->Volme\n`Fillet`.`Radus`"),
            (std::vector<std::string>{"2:26 `Shape` has no member `Nme`; did you mean `Name`?",
                                      "3:12 `Solid` has no member `Volme`; did you mean `Volume`?",
                                      "4:10 `Fillet` has no member `Radus`; did you mean `Radius`?"}));
  // Nothing for what may be right: unknown roots, members of a non-object attribute, names in
  // strings and comments, numbers, paths that resolve.
  EXPECT_TRUE(Messages("param.Radus + Fillet.Radius.x + \"Fillet.Radus\" // Fillet.Radus\n/* Solid.Nope */ 1.5").empty());

  const std::vector<VYNLQMemberWarning> warnings = Language().Lint("y = Fillet.Radus");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].start, 11);
  EXPECT_EQ(warnings[0].end, 16);
  EXPECT_EQ(warnings[0].typeName, "Fillet");
  EXPECT_EQ(warnings[0].member, "Radus");
  EXPECT_EQ(warnings[0].suggestion, "Radius");
  EXPECT_EQ(VYNLQNameDistance("Épaisseur", "EPAISEUR"), 1u);
}

TEST_F(LanguageTest, AnyTextGetsAnAnswer) {
  std::string longPath = "Fillet";
  for (int i = 0; i < 10000; ++i) longPath += ".Radius";
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37) % 256);
  const std::string texts[] = {
      longPath,
      std::string(100000, 'a') + ".b",
      "````````(((((((,,,,))))\"\"\"``",
      "`unclosed.name + Fillet.Radus",
      "x->->->..->",
      bytes,
      std::string("a\0b.c", 5),
      "\xF0\x9F\x98\x80.\xE5\x80\xA4(\xF0\x9F\x98\x80, ",
  };
  for (const std::string& raw : texts) {
    const VYNUnicodeString text(raw);
    for (int caret : {-1, 0, 3, text.GetLengthInChar() / 2, text.GetLengthInChar(), text.GetLengthInChar() + 9}) {
      Language().Resolve(text, caret);
      Language().Complete(text, caret, 20);
      Language().SignatureHelp(text, caret);
      Language().Hover(text, caret);
      Language().Definition(text, caret);
    }
    Language().Lint(text);
  }
  // The long path resolves to its end, and a wrong member at its end is found.
  const VYNUnicodeString path(longPath);
  EXPECT_EQ(Language().Resolve(path, path.GetLengthInChar()).resolved, 2u);
  EXPECT_EQ(Language().Lint(VYNUnicodeString("Fillet" + std::string(20000, '.'))).size(), 0u);
}

// A chain of 200,000 types, each with an attribute "a" of another type of the chain: members
// are found at its far end, warned of and completed, and nothing goes as deep as the chain.
TEST(DeepChainLanguage, MembersOfTheFarthestBaseAreFoundAndCompleted) {
  constexpr int kCount = 200000;
  std::vector<VYNLQReferenceItem> items;
  for (int i = 0; i < kCount; ++i) {
    VYNLQReferenceItem type;
    type.kind = VYNLQReferenceKind::Type;
    type.dictionary = type.dictionaryInternal = "Big";
    type.entry = type.name = "T" + std::to_string(i);
    type.baseType = i == 0 ? "" : "T" + std::to_string(i - 1);
    VYNLQReferenceItem member = type;
    member.kind = VYNLQReferenceKind::Attribute;
    member.baseType.clear();
    member.attribute = member.name = i == 0 ? "root" : "a";
    member.typeName = "T" + std::to_string((i * 7) % kCount);
    member.featureTypeReference = true;
    items.push_back(std::move(type));
    items.push_back(std::move(member));
  }
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(std::move(items));
  auto language = std::make_unique<VYNLQLanguage>(*index);
  const std::string last = "T" + std::to_string(kCount - 1);
  const VYNUnicodeString path(last + ".a.ROOT");
  EXPECT_EQ(language->Resolve(path, path.GetLengthInChar()).resolved, 3u);
  EXPECT_EQ(language->Lint(VYNUnicodeString(last + ".rot")).at(0).message,
            "`" + last + "` has no member `rot`; did you mean `root`?");
  const VYNLQCompletionList list = language->Complete(VYNUnicodeString(last + "."), static_cast<int>(last.size()) + 1);
  ASSERT_EQ(list.candidates.size(), 2u);
  EXPECT_EQ(list.candidates[1].label, "root");
  EXPECT_EQ(list.candidates[1].inheritedFrom, "T0");
  // The language goes with the chains it linked, before the index.
  language.reset();
}

// The bundled knowledge base: completion after "Hole." lists Hole's members, own then inherited.
class BundledLanguageTest : public ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    std::filesystem::copy(vyntest::SourceDir() / "kb", folder.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(BundledLanguageTest, CompletionAfterHoleListsExactlyHolesMembers) {
  const VYNLQLanguage language(Index(), VYNLQReferenceHelpIds(Index()));
  const VYNLQCompletionList list = language.Complete("Result = Hole.", 14);
  std::vector<std::string> expected;
  const VYNLQReferenceItem* hole = Index().FindType("Hole");
  ASSERT_NE(hole, nullptr);
  std::vector<const VYNLQReferenceItem*> lineage{hole};
  for (const VYNLQReferenceItem* base : Index().BaseChain(*hole)) lineage.push_back(base);
  std::set<std::string> seen;
  for (const VYNLQReferenceItem* type : lineage)
    for (const VYNLQReferenceItem* member : Index().Members(*type))
      if ((member->kind == VYNLQReferenceKind::Attribute || member->kind == VYNLQReferenceKind::Method) &&
          seen.insert(member->attribute).second)
        expected.push_back(member->name);
  std::vector<std::string> labels;
  for (const VYNLQCandidate& candidate : list.candidates) labels.push_back(candidate.label);
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(labels.front(), "Bottom");
  ASSERT_FALSE(list.candidates.empty());
  // The help identifiers come from the package's catalog.
  for (const VYNLQCandidate& candidate : list.candidates) {
    if (candidate.label == "Diameter") {
      EXPECT_EQ(candidate.helpId, "kb_partdesign_hole_diameter");
    }
    if (candidate.label == "SetDiameter") {
      EXPECT_EQ(candidate.helpId, "kb_partdesign_hole_setdiameter");
    }
  }
  EXPECT_EQ(language.Lint("Result = Hole.Diamter").at(0).message, "`Hole` has no member `Diamter`; did you mean `Diameter`?");
}

}  // namespace
