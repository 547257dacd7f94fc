// The reference on the module's dialogs: completion of the token under the caret and its
// single undo step, and a found item shown in the dictionary browser as a user's clicks show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQReferenceEditing.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNLQToolbarDlg.h"
#include "VYNKnowledgeGenerator.h"

namespace {

using vyntest::ReferenceTest;

std::vector<std::string> Texts(const VYNLQReferenceCompletion& completion, std::size_t count) {
  std::vector<std::string> texts;
  for (const auto& candidate : completion.candidates) {
    if (texts.size() == count) break;
    texts.push_back(candidate.text + " " + VYNLQReferenceKindName(candidate.item->kind));
  }
  return texts;
}

TEST_F(ReferenceTest, CompletionTakesTheTokenUnderTheCaret) {
  struct Case {
    const char* text;
    int caret;  // -1: at the end
    const char* token;
    int start, end;
    bool member;
    std::vector<std::string> first;
  };
  const Case cases[] = {
      {"x = FiCo", -1, "FiCo", 4, 8, false, {"FixConstraint type"}},
      {"abc FixCon def", 7, "FixCon", 4, 10, false, {"FixConstraint type"}},
      {"s.epai", -1, "epai", 2, 6, true, {"Épaisseur attribute"}},
      {"s->vol", -1, "vol", 3, 6, true, {"Volume() method"}},
      {"d = dist", -1, "dist", 4, 8, false, {"distance() function"}},
      {"Fillet", 3, "Fillet", 0, 6, false, {"Fillet type", "EdgeFillet type"}},
      {"x = ", -1, "", 4, 4, false, {}},
      {"s.", -1, "", 2, 2, true, {"Radius attribute", "Fixed attribute"}},  // in the order of ties
      {"x = zzzq", -1, "zzzq", 4, 8, false, {}},
      // The object's type and its bases first: Solid's Material, Shape's Name and Épaisseur,
      // then Fillet's Radius; an object that names no type changes nothing.
      {"Solid.a", -1, "a", 6, 7, true, {"Material attribute", "Name attribute", "Épaisseur attribute", "Radius attribute"}},
      {"x.a", -1, "a", 2, 3, true, {"Radius attribute", "Target attribute", "Name attribute"}},
  };
  for (const Case& c : cases) {
    const VYNUnicodeString text(c.text);
    const VYNLQReferenceCompletion completion =
        VYNLQReferenceComplete(Index(), text, c.caret < 0 ? text.GetLengthInChar() : c.caret);
    EXPECT_EQ(completion.token, c.token) << c.text;
    EXPECT_EQ(completion.start, c.start) << c.text;
    EXPECT_EQ(completion.end, c.end) << c.text;
    EXPECT_EQ(completion.member, c.member) << c.text;
    EXPECT_EQ(Texts(completion, c.first.size()), c.first) << c.text;
  }
  // Members are offered once per text, whichever types hold them.
  const VYNLQReferenceCompletion all = VYNLQReferenceComplete(Index(), VYNUnicodeString("s."), 2, 0);
  std::set<std::string> texts;
  for (const auto& candidate : all.candidates) EXPECT_TRUE(texts.insert(candidate.text).second) << candidate.text;
}

// Completion by its plainest definition: every hit of the token's search, stably sorted by how
// near the hit's section is to the object's type along its base chain, each text once.
VYNLQReferenceCompletion PlainCompletion(const VYNLQReferenceIndex& index, const std::string& formula, std::size_t limit) {
  VYNLQReferenceCompletion plain = VYNLQReferenceComplete(index, VYNUnicodeString(formula),
                                                          VYNUnicodeString(formula).GetLengthInChar(), 1);
  plain.candidates.clear();
  std::map<std::string, std::size_t> nearness;
  const std::size_t object = formula.size() - plain.token.size() - (formula.ends_with("->" + plain.token) ? 2 : 1);
  const std::size_t objectStart = formula.find_last_of(" =(", object == 0 ? 0 : object - 1);
  const std::string objectName = formula.substr(objectStart == std::string::npos ? 0 : objectStart + 1,
                                                object - (objectStart == std::string::npos ? 0 : objectStart + 1));
  if (const VYNLQReferenceItem* type = plain.member ? index.FindType(objectName) : nullptr) {
    nearness.emplace(type->entry, 0);
    for (const VYNLQReferenceItem* base : index.BaseChain(*type)) nearness.emplace(base->entry, nearness.size());
  }
  std::vector<VYNLQReferenceHit> hits = index.Search(plain.token);
  const auto near = [&](const VYNLQReferenceHit& hit) {
    const auto found = nearness.find(hit.item->entry);
    return found == nearness.end() ? nearness.size() : found->second;
  };
  std::stable_sort(hits.begin(), hits.end(), [&](const auto& a, const auto& b) { return near(a) < near(b); });
  std::set<std::string> offered;
  for (const VYNLQReferenceHit& hit : hits) {
    if (limit != 0 && plain.candidates.size() >= limit) break;
    if (hit.match > VYNLQReferenceMatch::NameSubsequence || !VYNLQReferenceCompletes(*hit.item, plain.member)) continue;
    std::string text = VYNLQReferenceInsertedText(*hit.item);
    if (offered.insert(text).second) plain.candidates.push_back({text, hit.item, hit.match});
  }
  return plain;
}

// Items in several places under one name: units of one name under two magnitudes (a unit
// puts its magnitude's key), an attribute, a method and a type of one name, a place given twice.
std::unique_ptr<VYNLQReferenceIndex> SharedNamesIndex() {
  std::vector<VYNLQReferenceItem> items;
  const auto add = [&](VYNLQReferenceKind kind, const char* dictionary, const char* entry, const char* attribute,
                       const char* name, const char* base = "") {
    VYNLQReferenceItem item;
    item.kind = kind;
    item.dictionary = item.dictionaryInternal = dictionary;
    item.entry = entry;
    item.attribute = attribute;
    item.name = name;
    item.baseType = base;
    items.push_back(item);
  };
  using K = VYNLQReferenceKind;
  for (const char* magnitude : {"MASS", "LENGTH"}) {
    add(K::Magnitude, "Units", magnitude, "", magnitude);
    add(K::Unit, "Units", magnitude, "m", "m");
    add(K::Unit, "Units", magnitude, "mm", "mm");
  }
  add(K::Type, "Parts", "Mass", "", "Mass", "Body");
  add(K::Attribute, "Parts", "Mass", "Mass", "Mass");
  add(K::Method, "Parts", "Mass", "Mass()", "Mass");
  add(K::Type, "Parts", "Body", "", "Body");
  add(K::Attribute, "Parts", "Body", "Material", "Material");
  add(K::Attribute, "Parts", "Body", "Mass", "Mass");
  add(K::Type, "Other", "Body", "", "Body");
  add(K::Attribute, "Other", "Body", "Mode", "Mode");
  add(K::Function, "Parts", "mass(b: Body): Real", "", "mass");
  add(K::Constant, "Constants", "M0", "", "M0");
  std::reverse(items.begin(), items.end());
  add(K::Attribute, "Parts", "Body", "Material", "Material");  // given again: the first is kept
  items.back().typeName = "given again";
  return VYNLQReferenceIndex::FromItems(std::move(items));
}

// The knowledge base of the benchmarks' generator, small: chains across packages, shared
// display names, attributes and methods of every type.
class GeneratedReferenceTest : public ReferenceTest {
 protected:
  void WriteKnowledgeBase(const vyntest::TempDir& folder) override {
    VYNKnowledgeShape shape;
    shape.packages = 4;
    shape.typesPerPackage = 25;
    shape.attributesPerType = 4;
    shape.signaturesPerPackage = 12;
    shape.sharedNameEvery = 2;
    std::string error;
    ASSERT_TRUE(GenerateKnowledgeBase(folder.Path(), shape, error)) << error;
  }
};

// Completion walks the members along the base chain and each name's first item of each text;
// it offers what the plain definition offers, in the same order, with the same items.
TEST_F(GeneratedReferenceTest, CompletionOffersWhatThePlainDefinitionOffers) {
  const std::unique_ptr<VYNLQReferenceIndex> shared = SharedNamesIndex();
  std::vector<std::string> typed;
  for (const VYNLQReferenceItem& item : Index().Items())
    if (item.kind == VYNLQReferenceKind::Type && typed.size() < 6 && item.entry.size() > 3) typed.push_back(item.entry);
  const struct {
    const VYNLQReferenceIndex* index;
    std::vector<std::string> formulas;
  } indexes[] = {
      {&Index(), {"x = P", "x = p1", "x = T2", "y = zz", "P0T3.A", "P2T7->S", "q.A", "Feature.A", "x = S1_"}},
      {shared.get(), {"x = m", "x = M", "Mass.Ma", "Mass->m", "Body.M", "b.m", "x = Body", "u.mm"}},
  };
  std::vector<std::string> generated;
  for (const std::string& type : typed)
    for (const char* token : {".A", ".A1", "->S", ".a2", ".t"}) generated.push_back(type + token);
  for (const auto& [index, formulas] : indexes) {
    std::vector<std::string> all = formulas;
    if (index == &Index()) all.insert(all.end(), generated.begin(), generated.end());
    for (const std::string& formula : all) {
      for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{50}}) {
        SCOPED_TRACE(formula + ", limit " + std::to_string(limit));
        const VYNLQReferenceCompletion plain = PlainCompletion(*index, formula, limit);
        const VYNLQReferenceCompletion completion =
            VYNLQReferenceComplete(*index, VYNUnicodeString(formula), VYNUnicodeString(formula).GetLengthInChar(), limit);
        ASSERT_EQ(completion.candidates.size(), plain.candidates.size());
        for (std::size_t i = 0; i < plain.candidates.size(); ++i) {
          EXPECT_EQ(completion.candidates[i].text, plain.candidates[i].text) << i;
          EXPECT_EQ(completion.candidates[i].item, plain.candidates[i].item) << i;
          EXPECT_EQ(completion.candidates[i].match, plain.candidates[i].match) << i;
        }
      }
    }
  }
  // The place given twice keeps its first item, and the index lists it once.
  std::vector<std::string> materials;
  for (const VYNLQReferenceItem& item : shared->Items())
    if (item.attribute == "Material") materials.push_back(item.typeName);
  EXPECT_EQ(materials, std::vector<std::string>{""});
}

// A host dialog with a formula editor and a toolbar beside it that pastes every kind of
// choice, on the open knowledge base.
class EditingTest : public ReferenceTest {
 protected:
  void SetUp() override {
    ReferenceTest::SetUp();
    auto* dialog = new VYNDlgDialog(Knowledge().MainWindow(), "formula", 0);
    _editor = new VYNLQEditorDlg(dialog, "editor", 0);
    _toolbar = new VYNLQToolbarDlg(dialog, "toolbar", VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 0);
    _toolbar->SetEditor(_editor, 7);
  }
  VYNLQEditorDlg* Editor() const { return _editor; }
  VYNLQBrowserDlg* OpenBrowser() const {
    VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(_toolbar->FindChild("browser")));
    return _toolbar->GetBrowser();
  }

 private:
  VYNLQEditorDlg* _editor = nullptr;
  VYNLQToolbarDlg* _toolbar = nullptr;
};

TEST_F(EditingTest, AcceptingReplacesTheTokenInOneUndoStep) {
  struct Case {
    const char* typed;
    const char* accepted;
    int caret;
  };
  const Case cases[] = {
      {"Result = s.epai", "Result = s.Épaisseur", 20},
      {"d = dist", "d = distance()", 13},  // between the parentheses: the function takes arguments
      {"v = s->Vol", "v = s->Volume()", 15},
  };
  for (const Case& c : cases) {
    Editor()->SetInternalText("", 1, 0, 1);
    Editor()->SetText("", 0);
    ASSERT_TRUE(VYNUser::Type(Editor(), VYNUnicodeString(c.typed))) << c.typed;
    const VYNLQReferenceCompletion completion = VYNLQReferenceComplete(Index(), Editor());
    ASSERT_FALSE(completion.candidates.empty()) << c.typed;
    ASSERT_TRUE(VYNLQReferenceAccept(Editor(), completion, completion.candidates.front())) << c.typed;
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.accepted);
    EXPECT_EQ(Editor()->GetInternalText().ConvertToChar(), c.accepted);
    int start = -1;
    int end = -1;
    Editor()->GetSelection(start, end);
    EXPECT_EQ(start, c.caret) << c.typed;
    EXPECT_EQ(end, c.caret) << c.typed;
    Editor()->Undo();
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.typed);
    Editor()->Redo();
    EXPECT_EQ(Editor()->GetText().ConvertToChar(), c.accepted);
  }
  // A token the editor no longer holds is not replaced.
  const VYNLQReferenceCompletion stale = VYNLQReferenceComplete(Index(), VYNUnicodeString("zz = FiCo"), 9);
  ASSERT_FALSE(stale.candidates.empty());
  EXPECT_FALSE(VYNLQReferenceAccept(Editor(), stale, stale.candidates.front()));
  EXPECT_EQ(Editor()->GetText().ConvertToChar(), "v = s->Volume()");
}

TEST_F(EditingTest, AFoundItemIsShownAndInsertedAsIfClicked) {
  VYNLQBrowserDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  const int historyBefore = browser->GetHistorySize();
  const VYNLQReferenceHit hit = Index().Search("epaisseur", 1).front();
  ASSERT_TRUE(VYNLQReferenceShowInBrowser(browser, *hit.item));
  const auto selected = [&](const char* list) {
    return vyntest::SelectedLine(dynamic_cast<VYNDlgSelectorList*>(browser->FindChild(list)));
  };
  EXPECT_EQ(selected("dicoList"), "Mécanique");
  EXPECT_EQ(selected("sectionList"), "Shape");
  EXPECT_EQ(selected("subSectionList"), "Épaisseur");
  EXPECT_GT(browser->GetHistorySize(), historyBefore);
  // Showing it again adds no visit.
  const int historyAfter = browser->GetHistorySize();
  ASSERT_TRUE(VYNLQReferenceShowInBrowser(browser, *hit.item));
  EXPECT_EQ(browser->GetHistorySize(), historyAfter);

  VYNUser::Press(dynamic_cast<VYNDlgPushButton*>(browser->FindChild("insertDefinition")));
  EXPECT_EQ(Editor()->GetText().ConvertToChar(), ".Épaisseur");

  const VYNLQReferenceItem* shown = VYNLQReferenceSelectedSection(Index(), browser);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->entry, "Shape");
  EXPECT_EQ(Index().UsedBy(shown->entry).directSubtypes.front()->entry, "Solid");

  VYNLQReferenceItem missing = *hit.item;
  missing.attribute = "NoSuchAttribute";
  EXPECT_FALSE(VYNLQReferenceShowInBrowser(browser, missing));
  EXPECT_FALSE(VYNLQReferenceShowInBrowser(nullptr, *hit.item));
}

}  // namespace
