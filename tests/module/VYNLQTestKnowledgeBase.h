#ifndef VYNLQTestKnowledgeBase_H
#define VYNLQTestKnowledgeBase_H

// Knowledge bases written by tests, and short ways to read what the browser made of them.
//
//   vyntest::VYNLQTestKnowledge knowledge;
//   knowledge.Package("Shapes")
//       .Type("Shape", "Feature").Attribute("Name", "String").Attribute("Id", "Integer", false)
//       .Type("Circle", "Shape", true).Attribute("Radius", "Length")
//       .Method("Area", "Shape.Area(): Real", {"Shape"})
//       .Function("Sqrt", "Sqrt(x: Real): Real", {"Real"});
//   knowledge.Message("VYNPackageShapes", "PackageName", "Shapes and curves");
//   vyntest::VYNLQTestKnowledgeBase base(knowledge);  // written into a temporary folder and open
//
// A raw knowledge.json text with catalogs works too (malformed ones included: the base then
// stays closed and `Errors` tells why):
//
//   vyntest::VYNLQTestKnowledgeBase base(R"({"format": 1, "packages": []})",
//                                        {{"VYNLQEWizardDescription", {{"Functions", "Fonctions"}}}});
//
// Fixtures derive from vyntest::VYNLQKnowledgeTest: it opens the base with `Open`, and at the
// end drops the type factory and closes the base before the live-object count is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNILQBrowserDescription.h"
#include "VYNKnowledge.h"
#include "VYNKnowledgeSession.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestSupport.h"
#include "VYNTestSupport.h"

namespace vyntest {

/// Catalogs by name, each a table of key to text.
using VYNLQTestCatalogs = std::map<std::string, std::map<std::string, std::string>>;

/// Builds the content of a knowledge-base folder. `Type` and the signature calls go into the
/// package last begun with `Package`, `Attribute` into the type last added.
class VYNLQTestKnowledge {
 public:
  VYNLQTestKnowledge() : _document{{"format", 1}, {"packages", nlohmann::json::array()}} {}

  VYNLQTestKnowledge& Package(const std::string& name) {
    _document["packages"].push_back({{"name", name}, {"types", nlohmann::json::array()}});
    return *this;
  }
  /// A type of the current package; an empty `super` leaves the super type out.
  VYNLQTestKnowledge& Type(const std::string& name, const std::string& super = "", bool instantiable = false) {
    nlohmann::json type{{"name", name}};
    if (!super.empty()) type["super"] = super;
    if (instantiable) type["instantiable"] = true;
    currentPackage()["types"].push_back(std::move(type));
    return *this;
  }
  /// An attribute of the type last added.
  VYNLQTestKnowledge& Attribute(const std::string& name, const std::string& type, bool visible = true,
                                bool writable = true) {
    nlohmann::json& types = currentPackage()["types"];
    if (types.empty()) {
      ADD_FAILURE() << "Attribute(\"" << name << "\") before any Type";
      return *this;
    }
    types.back()["attributes"].push_back(
        {{"name", name}, {"type", type}, {"visible", visible}, {"writable", writable}});
    return *this;
  }
  VYNLQTestKnowledge& Signature(const std::string& name, const std::string& text, int kind,
                                const std::vector<std::string>& arguments, int flags = 0x40, bool available = true) {
    currentPackage()["signatures"].push_back({{"name", name},
                                              {"text", text},
                                              {"kind", kind},
                                              {"arguments", arguments},
                                              {"flags", flags},
                                              {"available", available}});
    return *this;
  }
  /// A function, listed by default.
  VYNLQTestKnowledge& Function(const std::string& name, const std::string& text,
                               const std::vector<std::string>& arguments = {}, int flags = 0x40,
                               bool available = true) {
    return Signature(name, text, VYNPymSignatureKind::Function, arguments, flags, available);
  }
  /// A method; its object is the first argument.
  VYNLQTestKnowledge& Method(const std::string& name, const std::string& text,
                             const std::vector<std::string>& arguments, int flags = 0x40, bool available = true) {
    return Signature(name, text, VYNPymSignatureKind::Method, arguments, flags, available);
  }
  /// The installed names; without a call every package (and no other name) is installed.
  VYNLQTestKnowledge& Installed(const std::vector<std::string>& names) {
    _document["installed"] = names;
    return *this;
  }
  VYNLQTestKnowledge& Index(int kind, const std::vector<std::string>& repositories) {
    _document["index"].push_back({{"kind", kind}, {"repositories", repositories}});
    return *this;
  }
  VYNLQTestKnowledge& Magnitude(const std::string& name, const std::vector<std::string>& units) {
    _document["magnitudes"].push_back({{"name", name}, {"units", units}});
    return *this;
  }
  VYNLQTestKnowledge& Constant(const std::string& name) {
    _document["constants"].push_back(name);
    return *this;
  }
  /// A message of the message catalog `catalog` (made on first use).
  VYNLQTestKnowledge& Message(const std::string& catalog, const std::string& key, const std::string& text) {
    _messages[catalog][key] = text;
    return *this;
  }
  /// An empty message catalog: it exists, and holds no message.
  VYNLQTestKnowledge& MessageCatalog(const std::string& catalog) {
    _messages[catalog];
    return *this;
  }
  VYNLQTestKnowledge& Resource(const std::string& catalog, const std::string& key, const std::string& text) {
    _resources[catalog][key] = text;
    return *this;
  }

  /// Any other file, at `relative` below the temporary folder that holds the knowledge-base
  /// folder `kb` ("kb/msg/x.json" is in the base, "x.json" beside it); written before opening.
  VYNLQTestKnowledge& File(const std::string& relative, const std::string& text) {
    _files.emplace_back(relative, text);
    return *this;
  }

  std::string Json() const { return _document.dump(2); }
  const VYNLQTestCatalogs& Messages() const { return _messages; }
  const VYNLQTestCatalogs& Resources() const { return _resources; }
  const std::vector<std::pair<std::string, std::string>>& Files() const { return _files; }

 private:
  nlohmann::json& currentPackage() {
    nlohmann::json& packages = _document["packages"];
    if (packages.empty()) {
      ADD_FAILURE() << "a type or signature before any Package; it goes into a package named \"Unnamed\"";
      Package("Unnamed");
    }
    return packages.back();
  }

  nlohmann::json _document;
  VYNLQTestCatalogs _messages;
  VYNLQTestCatalogs _resources;
  std::vector<std::pair<std::string, std::string>> _files;
};

/// A knowledge-base folder `kb` in a fresh temporary folder, open through a knowledge session
/// from construction until `Close` or destruction. Files may be put beside the folder
/// (`Temp()`), outside every catalog root.
class VYNLQTestKnowledgeBase {
 public:
  explicit VYNLQTestKnowledgeBase(const VYNLQTestKnowledge& knowledge, bool expectOpen = true)
      : VYNLQTestKnowledgeBase(knowledge.Json(), knowledge.Messages(), knowledge.Resources(), expectOpen,
                               knowledge.Files()) {}

  /// Writes `knowledgeJson` as knowledge.json, the catalogs as msg/NAME.json and
  /// rsc/NAME.json, and the other files, then opens the folder. With `expectOpen`, a refusal fails the test and
  /// shows the error lines.
  explicit VYNLQTestKnowledgeBase(const std::string& knowledgeJson, const VYNLQTestCatalogs& messages = {},
                                  const VYNLQTestCatalogs& resources = {}, bool expectOpen = true,
                                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
    _temp.Write("kb/knowledge.json", knowledgeJson);
    writeCatalogs("msg", messages);
    writeCatalogs("rsc", resources);
    for (const auto& [relative, text] : files) _temp.Write(relative, text);
    _open = _session.Open(Folder(), _errors);
    if (!_open && expectOpen) {
      std::string lines;
      for (const std::string& line : _errors) lines += "\n  " + line;
      ADD_FAILURE() << "the test knowledge base did not open:" << lines;
    }
  }

  ~VYNLQTestKnowledgeBase() { Close(); }
  VYNLQTestKnowledgeBase(const VYNLQTestKnowledgeBase&) = delete;
  VYNLQTestKnowledgeBase& operator=(const VYNLQTestKnowledgeBase&) = delete;

  /// Ends the frames, drops the type factory and closes the base (the session's Close).
  void Close() {
    _session.Close();
    _open = false;
  }
  bool IsOpen() const { return _open; }
  VYNKnowledgeSession& Session() { return _session; }
  /// The error lines of a refused opening.
  const std::vector<std::string>& Errors() const { return _errors; }
  /// The knowledge-base folder.
  std::filesystem::path Folder() const { return _temp.Path() / "kb"; }
  /// The temporary folder that holds it.
  const TempDir& Temp() const { return _temp; }

 private:
  void writeCatalogs(const std::string& folder, const VYNLQTestCatalogs& catalogs) {
    for (const auto& [name, texts] : catalogs) _temp.Write("kb/" + folder + "/" + name + ".json", nlohmann::json(texts).dump(2));
  }

  TempDir _temp;
  VYNKnowledgeSession _session;
  std::vector<std::string> _errors;
  bool _open = false;
};

/// Fixture base of tests on the default description's loaders. It starts without frames or
/// type factory and ends them with the knowledge base (a knowledge session's Close) before
/// the live-object count is checked.
class VYNLQKnowledgeTest : public LiveObjectTest {
 protected:
  void SetUp() override {
    _frames.Close();
    LiveObjectTest::SetUp();
  }
  void TearDown() override {
    _base.reset();
    _frames.Close();
    LiveObjectTest::TearDown();
  }

  /// Writes and opens the knowledge base; the fixture closes it at the end of the test.
  VYNLQTestKnowledgeBase& Open(const VYNLQTestKnowledge& knowledge) {
    _base.reset();
    _base = std::make_unique<VYNLQTestKnowledgeBase>(knowledge);
    return *_base;
  }

  /// A new default description of that mode, after its LoadDictionaries.
  static VYNILQBrowserDescription_var Load(int mode = 0) {
    VYNILQBrowserDescription_var description = mode == 1
                                                   ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                                                   : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription();
    EXPECT_EQ(description->LoadDictionaries(), S_OK);
    return description;
  }

  std::unique_ptr<VYNLQTestKnowledgeBase> _base;
  /// The frames and the factory of a test that opens no knowledge base.
  VYNKnowledgeSession _frames;
};

}  // namespace vyntest

#endif
