// IsaKindOf answers from where each type stands among the chains: the answers must be those
// of walking the super-type chain, on any shape of chains.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "VYNKnowledge.h"
#include "VYNTestSupport.h"

namespace {

// The definition: `target` is `type` or stands on its super-type chain, walked once round.
bool walkedKindOf(const VYNIType_var& type, const VYNIType_var& target) {
  // Holds the objects already passed, by their implementation pointer, so that a loop is noticed
  // whichever handle leads back to it.
  std::vector<VYNBaseUnknown*> seen;
  VYNIType_var node = type;
  while (!!node) {
    VYNBaseUnknown* impl = node->GetImpl(0);
    if (impl == target->GetImpl(0)) return true;
    // Comes after the comparison with the target, so each type of a loop is compared once before
    // the walk gives up. In a loop A, B, C, meeting A again ends it.
    if (std::find(seen.begin(), seen.end(), impl) != seen.end()) return false;
    seen.push_back(impl);
    // Adopt takes over the reference that GetSuperType hands out, so the walk leaves no object
    // behind.
    node = VYNIType_var::Adopt(node->GetSuperType());
  }
  return false;
}

class TypeKindTest : public vyntest::LiveObjectTest {};

TEST_F(TypeKindTest, AnswersAsTheWalkOfTheChainOnRandomChainsLoopsAndStandardSupers) {
  const std::vector<std::string> standard = {"Real", "Feature", "Enum"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const int count = 1 + static_cast<int>(random() % 30);
    nlohmann::json types = nlohmann::json::array();
    std::vector<std::string> names;
    for (int t = 0; t < count; ++t) names.push_back("T" + std::to_string(t));
    for (int t = 0; t < count; ++t) {
      nlohmann::json type = {{"name", names[static_cast<std::size_t>(t)]}};
      // Of the six values, 0 leaves the type without a super-type, 1 picks a standard one, and 2
      // to 5 pick a name from the same file. That name may be the type's own or a later one, which
      // is how loops arise.
      const unsigned pick = random() % 6;
      if (pick == 1) type["super"] = standard[random() % standard.size()];
      if (pick >= 2) type["super"] = names[random() % names.size()];
      types.push_back(type);
    }
    vyntest::TempDir folder;
    folder.Write("knowledge.json",
                 nlohmann::json{{"format", 1}, {"packages", {{{"name", "P"}, {"types", types}}}}}.dump());
    std::vector<std::string> errors;
    ASSERT_TRUE(VYNKnowledgeBase::Open(folder.Path(), errors)) << seed;
    {
      // The handles live in this inner block so that they are released before Close.
      VYNITypeDictionary_var dictionary = VYNGlobalFunctions::GetTypeDictionary();
      std::vector<VYNIType_var> all;
      for (const std::string& name : standard) {
        VYNIType_var type;
        dictionary->FindType(name, type);
        all.push_back(type);
      }
      for (const std::string& name : names) {
        VYNIType_var type;
        dictionary->FindType(name, type);
        all.push_back(type);
      }
      // Tries each ordered pair, standard types included: 30 types of the file and 3 standard ones
      // make 33 times 33, or 1089 questions.
      for (const VYNIType_var& type : all)
        for (const VYNIType_var& target : all) {
          VYNUnicodeString a, b;
          type->GetName(a);
          target->GetName(b);
          ASSERT_EQ(type->IsaKindOf(target), walkedKindOf(type, target))
              << "seed " << seed << ": " << a.ConvertToChar() << " kind of " << b.ConvertToChar();
        }
    }
    VYNKnowledgeBase::Close();
  }
}

}  // namespace
