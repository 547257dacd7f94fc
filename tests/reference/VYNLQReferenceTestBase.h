#ifndef VYNLQReferenceTestBase_H
#define VYNLQReferenceTestBase_H

// A small knowledge base written by the tests of the reference, and a fixture that opens it
// through a knowledge session, indexes its snapshot, and closes the session before the
// live-object count is checked.
//
// Package "Mech" (shown as "Mécanique"):
//   Shape : Feature      Name: String, Épaisseur: Length
//   Solid : Shape        Material: Material, Volume(): Real
//   Fillet : Solid       Radius: Length
//   EdgeFillet : Fillet
//   FixConstraint : Feature   Fixed: Boolean, Target: Shape
//   distance(a: Shape, b: Shape): Length
// Package "Mat": Material : Feature, commented "Matériau & <propriétés> \"rendu\""
// Packages "Loop1" (A : B, B : A, Ring : Feature) and "Loop2" (Chain : Feature), both shown
// as "Boucles"
// Units: LENGTH (mm, m); constants: PI

#include <memory>
#include <string>
#include <vector>

#include "VYNKnowledgeSession.h"
#include "VYNLQReferenceIndex.h"
#include "VYNTestSupport.h"

namespace vyntest {

inline const char* kReferenceKnowledge = R"({"format": 1, "packages": [
  {"name": "Mech", "types": [
    {"name": "Shape", "super": "Feature", "attributes": [
      {"name": "Name", "type": "String"}, {"name": "Épaisseur", "type": "Length"}]},
    {"name": "Solid", "super": "Shape", "attributes": [{"name": "Material", "type": "Material"}]},
    {"name": "Fillet", "super": "Solid", "attributes": [{"name": "Radius", "type": "Length"}]},
    {"name": "EdgeFillet", "super": "Fillet"},
    {"name": "FixConstraint", "super": "Feature", "attributes": [
      {"name": "Fixed", "type": "Boolean"}, {"name": "Target", "type": "Shape"}]}],
   "signatures": [
    {"name": "Volume", "text": "Solid.Volume(): Real", "kind": 2, "arguments": ["Solid"], "flags": 64, "available": true},
    {"name": "distance", "text": "distance(a: Shape, b: Shape): Length", "kind": 1, "arguments": ["Shape", "Shape"],
     "flags": 128, "available": true}]},
  {"name": "Mat", "types": [{"name": "Material", "super": "Feature"}]},
  {"name": "Loop1", "types": [{"name": "A", "super": "B"}, {"name": "B", "super": "A"},
                              {"name": "Ring", "super": "Feature"}]},
  {"name": "Loop2", "types": [{"name": "Chain", "super": "Feature"}]}],
 "magnitudes": [{"name": "LENGTH", "units": ["mm", "m"]}],
 "constants": ["PI"]})";

class ReferenceTest : public LiveObjectTest {
 protected:
  /// Writes the knowledge base into the test's folder; the default one is described above.
  virtual void WriteKnowledgeBase(const TempDir& folder) {
    folder.Write("knowledge.json", kReferenceKnowledge);
    folder.Write("msg/Mech.json", R"({"PackageName": "Mécanique"})");
    folder.Write("msg/VYNPackageMat.json", R"({"Material.Comment": "Matériau & <propriétés> \"rendu\""})");
    folder.Write("msg/Loop1.json", R"({"PackageName": "Boucles"})");
    folder.Write("msg/Loop2.json", R"({"PackageName": "Boucles"})");
    folder.Write("msg/VYNLQEWizardDescription.json",
                 R"({"Functions": "Functions", "Units": "Units", "Constants": "Constants"})");
  }

  void SetUp() override {
    LiveObjectTest::SetUp();
    WriteKnowledgeBase(_folder);
    std::vector<std::string> errors;
    ASSERT_TRUE(_knowledge.Open(_folder.Path(), errors, {0})) << (errors.empty() ? "" : errors.front());
    _index = VYNLQReferenceIndex::FromSnapshot(*_knowledge.Snapshot(0));
  }
  void TearDown() override {
    _index.reset();
    _knowledge.Close();
    LiveObjectTest::TearDown();
  }
  const std::filesystem::path& Folder() const { return _folder.Path(); }
  const VYNLQReferenceIndex& Index() const { return *_index; }
  VYNKnowledgeSession& Knowledge() { return _knowledge; }

 private:
  TempDir _folder;
  VYNKnowledgeSession _knowledge;
  std::unique_ptr<VYNLQReferenceIndex> _index;
};

}  // namespace vyntest

#endif
