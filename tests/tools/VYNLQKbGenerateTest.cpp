// Generated knowledge bases: the same options write the same files, and what they write opens
// with the counts asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeGenerator.h"
#include "VYNTestSupport.h"

namespace {

// Reads in binary mode, so the comparisons below see the bytes as written, with no translation of
// line ends. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GenerateTest : public vyntest::LiveObjectTest {};

TEST_F(GenerateTest, SameOptionsWriteTheSameFilesAndTheKnowledgeBaseOpensWithItsCounts) {
  VYNKnowledgeShape shape;
  shape.packages = 12;
  shape.typesPerPackage = 7;
  shape.signaturesPerPackage = 4;
  shape.sharedNameEvery = 3;
  shape.seed = 5;
  vyntest::TempDir first, second, third;
  std::string error;
  ASSERT_TRUE(GenerateKnowledgeBase(first.Path(), shape, error)) << error;
  ASSERT_TRUE(GenerateKnowledgeBase(second.Path(), shape, error)) << error;
  // Only the seed differs from the first two runs, so a change in knowledge.json can come from
  // nothing else.
  shape.seed = 6;
  ASSERT_TRUE(GenerateKnowledgeBase(third.Path(), shape, error)) << error;
  EXPECT_EQ(readFile(first.Path() / "knowledge.json"), readFile(second.Path() / "knowledge.json"));
  EXPECT_NE(readFile(first.Path() / "knowledge.json"), readFile(third.Path() / "knowledge.json"));
  // Packages 2 and 3, 5 and 6, 8 and 9 share a display name.
  EXPECT_EQ(readFile(first.Path() / "msg" / "VYNPackageP2.json"), readFile(first.Path() / "msg" / "VYNPackageP3.json"));

  std::vector<std::string> errors;
  // The message asks for errors.empty() first because front() on an empty vector is undefined.
  ASSERT_TRUE(VYNKnowledgeBase::Open(first.Path(), errors)) << (errors.empty() ? "" : errors.front());
  const VYNKnowledgeBase::Counts counts = VYNKnowledgeBase::GetCounts();
  EXPECT_EQ(counts.packages, 12);
  // 12 packages of 7 types give 84; with 4 signatures each they give 48.
  EXPECT_EQ(counts.types, 84);
  EXPECT_EQ(counts.signatures, 48);
  // Open, GetCounts and Close are called on the class, without an object, so the open knowledge
  // base is closed here and not left to a destructor.
  VYNKnowledgeBase::Close();
}

TEST_F(GenerateTest, AFolderThatCannotBeMadeIsAnError) {
  vyntest::TempDir folder;
  // The parent of "kb" is a regular file, so making the folder fails whatever rights the user has.
  const auto file = folder.Write("file", "not a folder");
  std::string error;
  EXPECT_FALSE(GenerateKnowledgeBase(file / "kb", VYNKnowledgeShape{}, error));
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

}  // namespace
