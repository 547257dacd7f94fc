// The reference index: what it reads of the browser's model, search ranking with case,
// accents and camel-case parts, signature and comment matches, "used by", and bad queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VYNKnowledgeGenerator.h"
#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceTestBase.h"
#include "VYNModelSnapshot.h"
#include "VYNModelWalk.h"
#include "VYNRandomKnowledge.h"

namespace {

using vyntest::ReferenceTest;

// "kind dictionary/entry[/attribute] (match)", one hit a line.
std::string Describe(const VYNLQReferenceHit& hit) {
  // Entries of a dictionary, such as types and units, leave attribute empty; members such as
  // attributes and methods fill it. Only the latter get a third part: "type Mécanique/Fillet
  // (exact name)" against "attribute Mécanique/Shape/Épaisseur (exact name)".
  std::string line = std::string(VYNLQReferenceKindName(hit.item->kind)) + " " + hit.item->dictionary + "/" +
                     hit.item->entry;
  if (!hit.item->attribute.empty()) line += "/" + hit.item->attribute;
  return line + " (" + VYNLQReferenceMatchName(hit.match) + ")";
}

// The lines keep the order Search returned, so comparing them checks ranking as well as content. A
// limit of zero asks for all hits.
std::vector<std::string> Hits(const VYNLQReferenceIndex& index, const std::string& query, std::size_t limit = 0) {
  std::vector<std::string> lines;
  for (const VYNLQReferenceHit& hit : index.Search(query, limit)) lines.push_back(Describe(hit));
  return lines;
}

// The dictionary is left out, so one function listed in two dictionaries shows as two different
// places: "Mécanique/distance(...)" is its entry under Functions, and "distance(...)" its entry
// under Mécanique itself.
std::vector<std::string> Places(const std::vector<const VYNLQReferenceItem*>& items) {
  std::vector<std::string> places;
  for (const VYNLQReferenceItem* item : items)
    places.push_back(item->attribute.empty() ? item->entry : item->entry + "/" + item->attribute);
  return places;
}

TEST_F(ReferenceTest, ReadsWhatTheBrowserShows) {
  const VYNLQReferenceItem* solid = Index().FindType("Solid");
  // ASSERT rather than EXPECT, because the lines below dereference the pointer and the test has to
  // stop here when the type is not found.
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->dictionary, "Mécanique");
  EXPECT_EQ(solid->dictionaryInternal, "Mech");
  EXPECT_EQ(solid->baseType, "Shape");
  std::vector<std::string> members;
  // Each member is flattened to name, kind and description. The attribute Material has no
  // description, so its expected line ends in a space; a method shows its signature as
  // description.
  for (const VYNLQReferenceItem* member : Index().Members(*solid))
    members.push_back(member->attribute + " " + VYNLQReferenceKindName(member->kind) + " " + member->description);
  EXPECT_EQ(members, (std::vector<std::string>{"Material attribute ", "Volume() method Solid->Volume(): Real"}));
  const VYNLQReferenceItem* material = Index().FindType("Material");
  ASSERT_NE(material, nullptr);
  // The ampersand, angle brackets and quotes have to arrive as plain characters, not as markup
  // escapes.
  EXPECT_EQ(material->description, "Matériau & <propriétés> \"rendu\"");
  std::vector<std::string> chain;
  // The chain starts at the direct base and leaves out the type asked for: EdgeFillet itself is
  // not in the list, and the root Feature comes last.
  for (const VYNLQReferenceItem* base : Index().BaseChain(*Index().FindType("EdgeFillet"))) chain.push_back(base->entry);
  EXPECT_EQ(chain, (std::vector<std::string>{"Fillet", "Solid", "Shape", "Feature"}));
}

TEST_F(ReferenceTest, RanksMatchesBestFirst) {
  struct Case {
    const char* query;
    std::vector<std::string> hits;
  };
  // Each row lists the whole answer, in order. "FiCo" meets FixConstraint by the starts of its
  // parts Fix and Constraint; "straint" starts no part and counts only as a substring; "fxcnst"
  // merely finds its letters in order. "pi" does the same in Épaisseur, where p is followed later
  // by i, and so ranks below the constant PI, which it names exactly.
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
  // The full lists are compared, so a hit too many fails just as one too few. The query goes into
  // the message because all rows share this line.
  for (const Case& c : cases) EXPECT_EQ(Hits(Index(), c.query), c.hits) << "query: " << c.query;
}

TEST_F(ReferenceTest, TiesFollowDictionaryAndKeyAndTheLimitCutsThem) {
  // All four hits match equally well, so only the tie order places them: DefaultPackage before
  // Mécanique, then Fillet before FixConstraint, and a type before its own attribute Fixed.
  EXPECT_EQ(Hits(Index(), "f", 4), (std::vector<std::string>{"type DefaultPackage/Feature (name prefix)",
                                                            "type Mécanique/Fillet (name prefix)",
                                                            "type Mécanique/FixConstraint (name prefix)",
                                                            "attribute Mécanique/FixConstraint/Fixed (name prefix)"}));
  EXPECT_EQ(Hits(Index(), "f"), Hits(Index(), "F"));
}

TEST_F(ReferenceTest, BadQueriesMeetNothing) {
  // Blank queries and queries made only of separators have nothing left to look for. The 100000
  // letters check that a query far longer than any name is answered with no hits.
  const std::string cases[] = {"", " ", "\t\n", "...", "->", "()", std::string(100000, 'a')};
  for (const std::string& query : cases) EXPECT_TRUE(Index().Search(query).empty()) << "query of " << query.size();
  // The bytes 0xff and 0xfe never occur in UTF-8, so this query cannot be decoded as text; it has
  // to give an empty answer and not fail.
  EXPECT_TRUE(Index().Search("\xff\xfe").empty());
  // Valid UTF-8, but in letters that the knowledge base does not use: the answer is empty again.
  EXPECT_TRUE(Index().Search("図面").empty());
  // Separators around a name only surround it.
  EXPECT_EQ(Hits(Index(), std::string(5000, '.') + "FixConstraint").front(),
            "type Mécanique/FixConstraint (word prefix)");
}

TEST_F(ReferenceTest, CyclesAndSharedDisplayNamesShowAsInTheBrowser) {
  // The looping types are no feature types: the browser lists neither, and nor does the index.
  std::vector<std::string> shared;
  // Items of every kind are gathered here, members too, so the expected pair also says that this
  // dictionary holds nothing else.
  for (const VYNLQReferenceItem& item : Index().Items())
    if (item.dictionary == "Boucles") shared.push_back(item.entry);
  EXPECT_EQ(shared, (std::vector<std::string>{"Chain", "Ring"}));
  EXPECT_EQ(Index().FindType("A"), nullptr);
  // UsedBy takes a name, not an item, so it can be asked about a type that FindType does not know.
  // It then answers with empty lists.
  EXPECT_TRUE(Index().UsedBy("A").allSubtypes.empty());
  EXPECT_TRUE(Index().UsedBy("B").allSubtypes.empty());
}

TEST_F(ReferenceTest, UsedByMatchesTheHandComputedTable) {
  // The lists stand in the order of the fields that UsedBy fills. They hold places as Places
  // writes them, without dictionaries.
  struct Case {
    const char* type;
    std::vector<std::string> direct, all, attributes, methods, signatures;
  };
  // The direct subtypes come first in the list of all, deeper ones after them: for Feature the
  // five direct ones, then Solid, Fillet and EdgeFillet below Shape. Solid is listed under methods
  // for Volume(), which is called on it, while Real is listed under signatures, as it is only the
  // result type there.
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

// An index written out as items, without a knowledge base: types whose comments, and methods
// whose signatures, use the same few words in many ways, so that a word of a query stands
// alone, starts, ends or lies inside the words of the texts; and many items that the queries
// below never meet.
std::unique_ptr<VYNLQReferenceIndex> WordyIndex() {
  // "real" stands alone in the first comment, ends "Surreal" and "unreal", and starts "realm". The
  // last comment holds no query word, so that some types stay without a comment match.
  const char* const comments[] = {"A real value", "Surreal numbers", "realm of the length", "unreal: real or not",
                                  "Length: Real, checked", "nothing here"};
  const char* const results[] = {"Real", "Length", "Surreal", "RealPart", "Boolean"};
  std::vector<VYNLQReferenceItem> items;
  // Sixty types with three methods each make 240 items. The remainders by 3, 6 and 5 spread
  // dictionaries, comments and result types evenly, so the same text recurs in many items and ties
  // are frequent.
  for (int t = 0; t < 60; ++t) {
    VYNLQReferenceItem type;
    type.kind = VYNLQReferenceKind::Type;
    type.dictionary = type.dictionaryInternal = "D" + std::to_string(t % 3);
    type.entry = type.name = "Kind" + std::to_string(t);
    type.description = comments[t % 6];
    items.push_back(type);
    for (int m = 0; m < 3; ++m) {
      // Copying the type gives the method its dictionary and entry. The description has to be
      // cleared afterwards, or the method would carry the comment of its type as well.
      VYNLQReferenceItem method = type;
      method.kind = VYNLQReferenceKind::Method;
      method.name = "Op" + std::to_string(m);
      method.attribute = method.name + "()";
      method.description.clear();
      // The closing parenthesis is cut off so that parameters can go before it. For t = 4 and m =
      // 1, "Op1()" becomes "Op1(", and the whole reads "Kind4->Op1(x: Real): Real", the result
      // being results[5 % 5].
      method.signature = type.entry + "->" + method.attribute.substr(0, method.attribute.size() - 1) +
                         (m == 1 ? "x: Real" : m == 2 ? "a: Length, b: Surreal" : "") + "): " + results[(t + m) % 5];
      items.push_back(method);
    }
  }
  // The one item with accents gets a dictionary of its own, so that the plain comparison in the
  // test can leave it out by that name.
  VYNLQReferenceItem accented;
  accented.kind = VYNLQReferenceKind::Function;
  accented.dictionary = accented.dictionaryInternal = "D9";
  accented.entry = accented.signature = "épaisseur(e: Réel): Réel";
  accented.name = "épaisseur";
  items.push_back(accented);
  // Items that no query meets: with them, a query meeting few items ranks them by sorting, and
  // one meeting many by a pass over all items.
  for (int f = 0; f < 2000; ++f) {
    // Signature and description stay empty, so a filler can be met by its name or place only.
    VYNLQReferenceItem filler;
    filler.kind = VYNLQReferenceKind::Attribute;
    filler.dictionary = filler.dictionaryInternal = "D8";
    filler.entry = "Fillers";
    filler.attribute = filler.name = "F" + std::to_string(f);
    items.push_back(filler);
  }
  return VYNLQReferenceIndex::FromItems(std::move(items));
}

// Works byte by byte and folds ASCII letters only: both bytes of an é stay as they are in the
// default locale. The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Signature and comment matches find every text that holds the query, whatever the words around
// it; hits come by match then in the order of ties, and a limit keeps the head of the full list.
TEST(ReferenceWordsTest, TextMatchesFindEveryTextThatHoldsTheQueryAndLimitsKeepTheOrder) {
  const std::unique_ptr<VYNLQReferenceIndex> index = WordyIndex();
  // Hits point into the items of the index, so subtracting this address gives the position of a
  // hit, which reads better in a failure than a pointer.
  const VYNLQReferenceItem* first = index->Items().data();
  // Several queries run across word borders: "l: re" needs the end of one word, the punctuation
  // and the start of the next. "REAL, c" is found in a single comment text, and "zz" nowhere.
  const char* const queries[] = {"real",    ": real", "real)",     "l: re", "eal",  "a: length, b: surreal",
                                 "REAL, c", "length", "(x: real)", "re",    "op1(", "zz",
                                 ", b",     "ngth: r", "kind1",     "kind42->op", "épaisseur("};
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    const std::vector<VYNLQReferenceHit> all = index->Search(query);
    std::map<const VYNLQReferenceItem*, VYNLQReferenceMatch> found;
    for (std::size_t i = 0; i < all.size(); ++i) {
      found[all[i].item] = all[i].match;
      if (i > 0) {
        const VYNLQReferenceHit& previous = all[i - 1];
        // Ties are ordered by position in Items(). Both comparisons are strict, so an item listed
        // twice with the same match fails here too.
        EXPECT_TRUE(previous.match < all[i].match || (previous.match == all[i].match && previous.item < all[i].item))
            << Describe(previous) << " before " << Describe(all[i]);
      }
    }
    // From here on a plain substring search over all items serves as the yardstick for what the
    // index has to find.
    const std::string folded = Lower(query);
    for (const VYNLQReferenceItem& item : index->Items()) {
      if (item.dictionary == "D9") continue;  // accented: checked below
      const bool inSignature = Lower(item.signature).find(folded) != std::string::npos;
      // Only the comments of types are expected to be found; for other kinds a description does
      // not count here.
      const bool inComment = item.kind == VYNLQReferenceKind::Type && Lower(item.description).find(folded) != std::string::npos;
      const auto hit = found.find(&item);
      if (inSignature || inComment) {
        ASSERT_NE(hit, found.end()) << "missed " << item.entry << "/" << item.attribute;
        // A smaller match value is a better match. An item whose text holds the query may also
        // meet it by name and is then reported with that better match, so this is an upper bound
        // and not an equality.
        EXPECT_LE(hit->second, inSignature ? VYNLQReferenceMatch::Signature : VYNLQReferenceMatch::Description);
      } else if (hit != found.end()) {
        // No text of this item holds the query, so only a match by name, which ranks before
        // Signature, can explain the hit.
        EXPECT_LT(hit->second, VYNLQReferenceMatch::Signature) << "found " << item.entry << "/" << item.attribute;
      }
    }
    for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{40}, all.size(), all.size() + 1}) {
      // Zero means no limit, not an empty head. It turns up here when the query met nothing and
      // all.size() is zero.
      if (limit == 0) continue;
      const std::vector<VYNLQReferenceHit> head = index->Search(query, limit);
      // Stops before the loop, which reads all[i] for each i below head.size() and would run past
      // the end if the head were longer than the full list.
      ASSERT_EQ(head.size(), std::min(limit, all.size()));
      for (std::size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(head[i].item - first, all[i].item - first) << "limit " << limit << ", hit " << i;
        EXPECT_EQ(head[i].match, all[i].match) << "limit " << limit << ", hit " << i;
      }
    }
  }
  // Accents and case fold in signatures as in names.
  const std::vector<VYNLQReferenceHit> reel = index->Search(": reel)");
  // In "épaisseur(e: Réel): Réel" only the parameter is followed by a parenthesis, and no other
  // item names this type, so there is exactly one hit. The accent has to be folded for it to be
  // found.
  ASSERT_EQ(reel.size(), 1u);
  EXPECT_EQ(reel.front().item->dictionary, "D9");
  EXPECT_EQ(reel.front().match, VYNLQReferenceMatch::Signature);
}

namespace {

// A hit as one line with every field that a search shows, from the index or from a walk.
std::string Shown(VYNLQReferenceKind kind, VYNLQReferenceMatch match, const std::string& dictionary,
                  const std::string& entry, const std::string& attribute, const std::string& name,
                  const std::string& typeName, const std::string& signature, const std::string& description) {
  // The bar between fields keeps empty ones visible, so a text that moved from one field to the
  // next changes the line.
  return std::string(VYNLQReferenceKindName(kind)) + "|" + VYNLQReferenceMatchName(match) + "|" + dictionary + "|" +
         entry + "|" + attribute + "|" + name + "|" + typeName + "|" + signature + "|" + description;
}

// Writes hits in the same form as WalkAnswer. Equal lists therefore mean the same hits, in the
// same order, with the same texts and matches.
std::vector<std::string> IndexAnswer(const VYNLQReferenceIndex& index, const std::string& query, std::size_t limit) {
  std::vector<std::string> lines;
  for (const VYNLQReferenceHit& hit : index.Search(query, limit)) {
    const VYNLQReferenceItem& item = *hit.item;
    lines.push_back(Shown(item.kind, hit.match, item.dictionary, item.entry, item.attribute, item.name, item.typeName,
                          item.signature, item.description));
  }
  return lines;
}

// The found records hold the fields themselves and not a pointer to an item, so no index or model
// is needed to write them out.
std::vector<std::string> WalkAnswer(const std::vector<VYNLQReferenceFound>& hits) {
  std::vector<std::string> lines;
  for (const VYNLQReferenceFound& hit : hits)
    lines.push_back(Shown(hit.kind, hit.match, hit.dictionary, hit.entry, hit.attribute, hit.name, hit.typeName,
                          hit.signature, hit.description));
  return lines;
}

// Limits below, at and above the number of hits, and none.
std::vector<std::size_t> LimitsAround(std::size_t hits) { return {0, 1, 2, 3, hits, hits + 1, 1000}; }

// Queries of every kind of match taken from the items themselves: names whole, their starts,
// middles and initials, pieces of signatures and comments; and a few that meet much or nothing.
std::vector<std::string> QueriesOf(const VYNLQReferenceIndex& index, std::size_t every) {
  std::vector<std::string> queries = {"a", "E", "x", "1", "é", "()", "", "zzqzz", "ing", "->"};
  const std::vector<VYNLQReferenceItem>& items = index.Items();
  // Takes every n-th item to bound the number of queries. The step has to be above zero, or the
  // loop would never end.
  for (std::size_t i = 0; i < items.size(); i += every) {
    const VYNLQReferenceItem& item = items[i];
    queries.push_back(item.name);
    queries.push_back(item.name.substr(0, 2));
    // Positions count bytes, not letters. In a name such as "Épaisseur" this piece starts at the
    // second byte of the É and is no valid UTF-8; index and walk have to agree on such queries
    // too.
    if (item.name.size() > 4) queries.push_back(item.name.substr(1, 3));
    std::string initials;
    for (char c : item.name)
      if (std::isupper(static_cast<unsigned char>(c))) initials += c;
    // A single capital would hardly differ from the short queries above. "FixConstraint" gives
    // "FC".
    if (initials.size() > 1) queries.push_back(initials);
    // Six bytes around the middle. The length test keeps the unsigned subtraction from going below
    // zero: at the least length of 7 the start is 7 / 2 - 3 = 0.
    if (item.signature.size() > 6) queries.push_back(item.signature.substr(item.signature.size() / 2 - 3, 6));
    if (item.description.size() > 6) queries.push_back(item.description.substr(item.description.size() / 2 - 3, 6));
  }
  return queries;
}

// The walk answers as the index of the same knowledge base, walked live and from its snapshot.
// The live walk's hits are compared once the knowledge base is closed: they own their texts.
void ExpectWalksAnswerAsTheIndex(const std::filesystem::path& folder, std::size_t every) {
  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  // A failed ASSERT leaves only this function, and the caller goes on with its next knowledge
  // base.
  ASSERT_TRUE(knowledge.Open(folder, errors)) << (errors.empty() ? "" : errors.front());
  VYNLQReferenceModel model = VYNLQReferenceIndex::ModelOf(knowledge);
  // The index takes over the items of the model, so model must not be read after this line. The
  // index stays usable once the knowledge base is closed.
  const std::unique_ptr<VYNLQReferenceIndex> index =
      VYNLQReferenceIndex::FromItems(std::move(model.items), std::move(model.dictionaries));
  // The snapshot is asked for without naming the session, so the call belongs between Open and
  // Close.
  const VYNModelSnapshot snapshot = VYNTakeModelSnapshot(0);
  struct Walked {
    std::string query;
    std::size_t limit;
    std::vector<VYNLQReferenceFound> hits;
  };
  std::vector<Walked> live;
  for (const std::string& query : QueriesOf(*index, every)) {
    SCOPED_TRACE("query \"" + query + "\"");
    // The limits depend on how many hits the index has for this query, so that the cut falls just
    // at and just past the end of the list.
    for (std::size_t limit : LimitsAround(index->Search(query).size())) {
      EXPECT_EQ(WalkAnswer(VYNLQReferenceIndex::SearchWalk(snapshot, query, limit)), IndexAnswer(*index, query, limit))
          << "limit " << limit;
      // The live walk runs only for the full list and for the single best hit. Its answers are
      // kept, as they are compared after Close.
      if (limit <= 1) live.push_back({query, limit, VYNLQReferenceIndex::SearchWalk(knowledge, query, limit)});
    }
  }
  // Closing comes before the comparison on purpose: a hit that still pointed into the knowledge
  // base would show here.
  knowledge.Close();
  for (const Walked& walked : live)
    EXPECT_EQ(WalkAnswer(walked.hits), IndexAnswer(*index, walked.query, walked.limit))
        << "query \"" << walked.query << "\", limit " << walked.limit;
}

using SearchWalkTest = vyntest::LiveObjectTest;

TEST_F(SearchWalkTest, AnswersAsTheIndexOnRandomAndGeneratedKnowledgeBases) {
  // Fixed seeds make the same twelve knowledge bases on each run, and the trace names the seed
  // that failed.
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("random knowledge base " + std::to_string(seed));
    vyntest::TempDir folder;
    const std::vector<std::uint8_t> bytes = vynrandom::SeededBytes(seed, 800);
    // The choices are given a pointer into bytes, which therefore has to be declared before them
    // and outlive them.
    vynrandom::Choices choices(bytes.data(), bytes.size());
    vynrandom::WriteKnowledgeBase(vynrandom::MakeKnowledgeGraph(choices), folder.Path());
    ExpectWalksAnswerAsTheIndex(folder.Path(), 3);
  }
  // Packages that share display names, every type redefining the same attribute names: ties
  // across dictionaries and within them.
  vyntest::TempDir folder;
  std::string error;
  ASSERT_TRUE(GenerateKnowledgeBase(
      folder.Path(), {.packages = 9, .typesPerPackage = 6, .attributesPerType = 3, .signaturesPerPackage = 4, .sharedNameEvery = 3},
      error))
      << error;
  // A wider step than the 3 above, as this knowledge base has 54 types with three attributes each.
  ExpectWalksAnswerAsTheIndex(folder.Path(), 17);
}

// The type name is made from the key, so lines with different keys also differ in that field and
// Shown reveals a mix-up between them.
VYNModelItem Line(VYNModelKind kind, const std::string& key, const std::string& description = "",
                  std::vector<VYNModelItem> members = {}) {
  VYNModelItem line;
  line.kind = kind;
  line.key = line.name = key;
  line.typeName = "T_" + key;
  line.description = description;
  line.members = std::move(members);
  return line;
}

// For lines whose key is not their name, such as "Area()" for Area. The signature is passed as
// description too, so both fields hold the same text.
VYNModelItem Called(VYNModelKind kind, const std::string& key, const std::string& name, const std::string& signature) {
  VYNModelItem line = Line(kind, key, signature);
  line.name = name;
  line.signature = signature;
  return line;
}

// Models that no browser makes but a snapshot may hold. Within its dictionaries and sections:
// a member key twice or empty, hidden sections and a shown one of the same key after them,
// lines of no kind, a nameless method, a comment on a feature-typed attribute, the same names
// in several dictionaries listed out of order.
VYNModelSnapshot UnevenSections() {
  // "shape" occurs only in the comment of this attribute, so the hit Zeta/Shape/Owner in the cases
  // below rests on that comment alone.
  VYNModelItem owner = Line(VYNModelKind::Attribute, "Owner", "who owns the shape");
  owner.featureTypeReference = true;
  VYNModelItem ghost = Line(VYNModelKind::Type, "Ghost", "", {Line(VYNModelKind::Attribute, "Spook")});
  // Hides the section together with its member Spook. The later Ghost with the same key is shown
  // and must still be found.
  ghost.shown = false;
  VYNModelItem blank = Line(VYNModelKind::Attribute, "");
  blank.name = "Blank";
  VYNModelSnapshot snapshot;
  // Zeta stands first here, but hits that tie are expected with Alpha first: the order follows the
  // display names and not the order of the snapshot.
  snapshot.dictionaries = {
      {"Zeta", "Z1",
       {Line(VYNModelKind::Type, "Shape", "a shape of the zeta kind",
             {Line(VYNModelKind::Attribute, "Width"), owner,
              Called(VYNModelKind::Method, "Area()", "Area", "Shape->Area(): Real"),
              Called(VYNModelKind::Method, "()", "", "Shape->(): Real"), blank,
              Line(VYNModelKind::Attribute, "Width", "the second width"), Line(VYNModelKind::Other, "Junk")}),
        ghost, Line(VYNModelKind::Type, "Ghost", "shown this time", {Line(VYNModelKind::Attribute, "Height")}),
        Line(VYNModelKind::Other, "Stray", "", {Line(VYNModelKind::Attribute, "Lost")}),
        Called(VYNModelKind::Function, "shape(s: Shape): Shape", "shape", "shape(s: Shape): Shape")}},
      {"Alpha", "A",
       {Line(VYNModelKind::Type, "Shape", "the alpha shape", {Line(VYNModelKind::Attribute, "Width")}),
        Line(VYNModelKind::Type, "Épaisseur", "Épaisseur de la pièce"), Line(VYNModelKind::Constant, "PI", "pi"),
        Line(VYNModelKind::Magnitude, "LENGTH", "", {Line(VYNModelKind::Unit, "mm"), Line(VYNModelKind::Unit, "m")})}},
      {"Mid", "M", {Line(VYNModelKind::Type, "AreaShape", "", {Line(VYNModelKind::Method, "Shape")})}},
  };
  return snapshot;
}

// The same with a display name listed twice and a section key twice in one dictionary: the
// first item read at each place is the one kept.
VYNModelSnapshot RepeatedPlaces() {
  VYNModelSnapshot snapshot = UnevenSections();
  // This reference points into the first dictionary. The push_back below may move the dictionaries
  // to new storage, so it must not be used after that.
  std::vector<VYNModelItem>& zeta = snapshot.dictionaries[0].entries;
  // Placed right behind the first Shape. Its Width falls on a place already taken and is dropped,
  // while Depth is new and is kept under the same Shape.
  zeta.insert(zeta.begin() + 1, Line(VYNModelKind::Type, "Shape", "the shape again",
                                     {Line(VYNModelKind::Attribute, "Width", "a later width"),
                                      Line(VYNModelKind::Attribute, "Depth")}));
  // Same display name, other internal name: its Shape shares the place of the one in the first
  // Zeta. Depth is already taken by then, but Spook and Zebra are new places.
  snapshot.dictionaries.push_back(
      {"Zeta", "Z2",
       {Line(VYNModelKind::Type, "Shape", "a third shape",
             {Line(VYNModelKind::Attribute, "Depth", "a later depth"), Line(VYNModelKind::Attribute, "Spook")}),
        Line(VYNModelKind::Type, "Zebra")}});
  return snapshot;
}

TEST(SearchWalkSnapshotTest, AnswersAsTheIndexWhereTheModelRepeatsAPlace) {
  struct Case {
    const char* query;
    std::vector<std::string> sections, repeated;  // the places of all hits, when the case names them
  };
  // For "shape" the four exact names come first, then AreaShape by its second part, Area() by its
  // signature and Owner by its comment. The nameless method is not among them, although its
  // signature starts with "Shape".
  const Case cases[] = {
      {"width", {"Alpha/Shape/Width", "Zeta/Shape/Width"}, {"Alpha/Shape/Width", "Zeta/Shape/Width"}},
      {"depth", {}, {"Zeta/Shape/Depth"}},
      {"spook", {}, {"Zeta/Shape/Spook"}},
      {"ghost", {"Zeta/Ghost"}, {"Zeta/Ghost"}},
      {"shape",
       {"Alpha/Shape", "Mid/AreaShape/Shape", "Zeta/Shape", "Zeta/shape(s: Shape): Shape", "Mid/AreaShape",
        "Zeta/Shape/Area()", "Zeta/Shape/Owner"},
       {"Alpha/Shape", "Mid/AreaShape/Shape", "Zeta/Shape", "Zeta/shape(s: Shape): Shape", "Mid/AreaShape",
        "Zeta/Shape/Area()", "Zeta/Shape/Owner"}},
  };
  // Queries of every kind of match, and some that meet nothing.
  const char* const more[] = {"blank", "junk", "stray", "lost", "()", "", "sh", "as", "wdth", "real", "owns", "kind",
                              "EPAISSEUR", "pièce", "m", "e", "a"};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // These carry no expected places, so for them only the agreement of walk and index is checked.
  for (const char* query : more) all.push_back({query, {}, {}});
  const VYNModelSnapshot sections = UnevenSections();
  const VYNModelSnapshot repeated = RepeatedPlaces();
  // The loop goes over pointers, so the snapshots are not copied, and the address tells below
  // which column of the case applies.
  for (const auto& [snapshot, name] : {std::pair{&sections, "sections"}, std::pair{&repeated, "repeated"}}) {
    const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromSnapshot(*snapshot);
    for (const Case& c : all) {
      SCOPED_TRACE(std::string(name) + ", query \"" + c.query + "\"");
      const std::vector<VYNLQReferenceHit> hits = index->Search(c.query);
      const std::vector<std::string>& expected = snapshot == &sections ? c.sections : c.repeated;
      // An empty list means that the case names no places, not that no hits are expected. "depth"
      // has places for the repeated model only.
      if (!expected.empty()) {
        std::vector<std::string> places;
        for (const VYNLQReferenceHit& hit : hits)
          places.push_back(hit.item->dictionary + "/" + hit.item->entry +
                           (hit.item->attribute.empty() ? "" : "/" + hit.item->attribute));
        EXPECT_EQ(places, expected);
      }
      // Whatever the cases name, the walk has to give the answer of the index at each limit, down
      // to the text kept where a place is repeated.
      for (std::size_t limit : LimitsAround(hits.size()))
        EXPECT_EQ(WalkAnswer(VYNLQReferenceIndex::SearchWalk(*snapshot, c.query, limit)),
                  IndexAnswer(*index, c.query, limit))
            << "limit " << limit;
    }
  }
}

}  // namespace
