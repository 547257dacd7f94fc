// The reference index: what it reads of the browser's model, search ranking with case,
// accents and camel-case parts, "used by", and bad queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceTestBase.h"

namespace {

using vyntest::ReferenceTest;

// "kind dictionary/entry[/attribute] (match)", one hit a line.
std::string Describe(const VYNLQReferenceHit& hit) {
  std::string line = std::string(VYNLQReferenceKindName(hit.item->kind)) + " " + hit.item->dictionary + "/" +
                     hit.item->entry;
  if (!hit.item->attribute.empty()) line += "/" + hit.item->attribute;
  return line + " (" + VYNLQReferenceMatchName(hit.match) + ")";
}

std::vector<std::string> Hits(const VYNLQReferenceIndex& index, const std::string& query, std::size_t limit = 0) {
  std::vector<std::string> lines;
  for (const VYNLQReferenceHit& hit : index.Search(query, limit)) lines.push_back(Describe(hit));
  return lines;
}

std::vector<std::string> Places(const std::vector<const VYNLQReferenceItem*>& items) {
  std::vector<std::string> places;
  for (const VYNLQReferenceItem* item : items)
    places.push_back(item->attribute.empty() ? item->entry : item->entry + "/" + item->attribute);
  return places;
}

TEST_F(ReferenceTest, ReadsWhatTheBrowserShows) {
  const VYNLQReferenceItem* solid = Index().FindType("Solid");
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->dictionary, "Mécanique");
  EXPECT_EQ(solid->dictionaryInternal, "Mech");
  EXPECT_EQ(solid->baseType, "Shape");
  std::vector<std::string> members;
  for (const VYNLQReferenceItem* member : Index().Members(*solid))
    members.push_back(member->attribute + " " + VYNLQReferenceKindName(member->kind) + " " + member->description);
  EXPECT_EQ(members, (std::vector<std::string>{"Material attribute ", "Volume() method Solid->Volume(): Real"}));
  const VYNLQReferenceItem* material = Index().FindType("Material");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->description, "Matériau & <propriétés> \"rendu\"");
  std::vector<std::string> chain;
  for (const VYNLQReferenceItem* base : Index().BaseChain(*Index().FindType("EdgeFillet"))) chain.push_back(base->entry);
  EXPECT_EQ(chain, (std::vector<std::string>{"Fillet", "Solid", "Shape", "Feature"}));
}

TEST_F(ReferenceTest, RanksMatchesBestFirst) {
  struct Case {
    const char* query;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {"FixConstraint", {"type Mécanique/FixConstraint (exact name)"}},
      {"fixconstraint", {"type Mécanique/FixConstraint (exact name)"}},
      {"  FIXCONSTRAINT ", {"type Mécanique/FixConstraint (exact name)"}},
      {"FiCo", {"type Mécanique/FixConstraint (word prefix)"}},
      {"fix constraint", {"type Mécanique/FixConstraint (word prefix)"}},
      {"constr", {"type Mécanique/FixConstraint (word prefix)"}},
      {"epaisseur", {"attribute Mécanique/Shape/Épaisseur (exact name)"}},
      {"ÉPAIS", {"attribute Mécanique/Shape/Épaisseur (name prefix)"}},
      {"mecanique", {"package Functions/Mécanique (exact name)"}},
      {"straint", {"type Mécanique/FixConstraint (substring of name)"}},
      {"fxcnst", {"type Mécanique/FixConstraint (letters of name)"}},
      {"propriétés", {"type Mat/Material (description)"}},
      {"pi", {"constant Constants/PI (exact name)", "attribute Mécanique/Shape/Épaisseur (letters of name)"}},
      {"mm", {"unit Units/LENGTH/mm (exact name)"}},
      {"vol",
       {"method Mécanique/Solid/Volume() (name prefix)"}},
      {"Fillet",
       {"type Mécanique/Fillet (exact name)", "type Mécanique/EdgeFillet (word prefix)"}},
      {"Shape",
       {"type Mécanique/Shape (exact name)",
        "function Functions/Mécanique/distance(a: Shape, b: Shape): Length (signature)",
        "function Mécanique/distance(a: Shape, b: Shape): Length (signature)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Hits(Index(), c.query), c.hits) << "query: " << c.query;
}

TEST_F(ReferenceTest, TiesFollowDictionaryAndKeyAndTheLimitCutsThem) {
  EXPECT_EQ(Hits(Index(), "f", 4), (std::vector<std::string>{"type DefaultPackage/Feature (name prefix)",
                                                            "type Mécanique/Fillet (name prefix)",
                                                            "type Mécanique/FixConstraint (name prefix)",
                                                            "attribute Mécanique/FixConstraint/Fixed (name prefix)"}));
  EXPECT_EQ(Hits(Index(), "f"), Hits(Index(), "F"));
}

TEST_F(ReferenceTest, BadQueriesMeetNothing) {
  const std::string cases[] = {"", " ", "\t\n", "...", "->", "()", std::string(100000, 'a')};
  for (const std::string& query : cases) EXPECT_TRUE(Index().Search(query).empty()) << "query of " << query.size();
  EXPECT_TRUE(Index().Search("\xff\xfe").empty());
  EXPECT_TRUE(Index().Search("図面").empty());
  // Separators around a name only surround it.
  EXPECT_EQ(Hits(Index(), std::string(5000, '.') + "FixConstraint").front(),
            "type Mécanique/FixConstraint (word prefix)");
}

TEST_F(ReferenceTest, CyclesAndSharedDisplayNamesShowAsInTheBrowser) {
  // The looping types are no feature types: the browser lists neither, and nor does the index.
  std::vector<std::string> shared;
  for (const VYNLQReferenceItem& item : Index().Items())
    if (item.dictionary == "Boucles") shared.push_back(item.entry);
  EXPECT_EQ(shared, (std::vector<std::string>{"Chain", "Ring"}));
  EXPECT_EQ(Index().FindType("A"), nullptr);
  EXPECT_TRUE(Index().UsedBy("A").allSubtypes.empty());
  EXPECT_TRUE(Index().UsedBy("B").allSubtypes.empty());
}

TEST_F(ReferenceTest, UsedByMatchesTheHandComputedTable) {
  struct Case {
    const char* type;
    std::vector<std::string> direct, all, attributes, methods, signatures;
  };
  const Case cases[] = {
      {"Shape", {"Solid"}, {"Solid", "Fillet", "EdgeFillet"}, {"FixConstraint/Target"}, {},
       {"Mécanique/distance(a: Shape, b: Shape): Length", "distance(a: Shape, b: Shape): Length"}},
      {"Solid", {"Fillet"}, {"Fillet", "EdgeFillet"}, {}, {"Solid/Volume()"}, {}},
      {"Material", {}, {}, {"Solid/Material"}, {}, {}},
      {"Length", {}, {}, {"Fillet/Radius", "Shape/Épaisseur"}, {}, {"Mécanique/distance(a: Shape, b: Shape): Length",
                                                                  "distance(a: Shape, b: Shape): Length"}},
      {"Real", {}, {}, {}, {}, {"Solid/Volume()"}},
      {"Feature", {"Chain", "Ring", "Material", "FixConstraint", "Shape"},
       {"Chain", "Ring", "Material", "FixConstraint", "Shape", "Solid", "Fillet", "EdgeFillet"}, {}, {}, {}},
      {"NoSuchType", {}, {}, {}, {}, {}},
      {"", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const VYNLQReferenceUses uses = Index().UsedBy(c.type);
    EXPECT_EQ(Places(uses.directSubtypes), c.direct) << c.type;
    EXPECT_EQ(Places(uses.allSubtypes), c.all) << c.type;
    EXPECT_EQ(Places(uses.attributes), c.attributes) << c.type;
    EXPECT_EQ(Places(uses.methods), c.methods) << c.type;
    EXPECT_EQ(Places(uses.signatures), c.signatures) << c.type;
  }
}

}  // namespace
