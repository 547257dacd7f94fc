// Any bytes, turned into a valid knowledge base of a random shape (the test support's
// VYNRandomKnowledge: loops, shared display names, hidden attributes, units). It must open;
// its whole model in both modes must be the one that the earlier recursive loaders build
// (the reference description of the test support); the dictionary browser and the type
// chooser then show its deepest feature type. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "VYNDriveSession.h"
#include "VYNFuzzSupport.h"
#include "VYNKnowledgeSession.h"
#include "VYNKnowledgeDump.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQReferenceDescription.h"
#include "VYNRandomKnowledge.h"

namespace {

// A folder of this process under the scratch root, removed when the process ends.
class Folder {
 public:
  Folder() : _path(vynfuzz::ScratchRoot() / ("vynlq-graph-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(_path / "msg");
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

const Folder& folder() {
  static const Folder made;
  return made;
}

std::string dump(VYNILQBrowserDescription_var description) {
  std::ostringstream out;
  DumpBrowserModel(std::move(description), out);
  return out.str();
}

void expect(bool holds, const char* what, const vynrandom::KnowledgeGraph& graph) {
  if (holds) return;
  std::fprintf(stderr, "%s\n%s\n", what, graph.knowledgeJson.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vynrandom::Choices choices(data, size);
  const vynrandom::KnowledgeGraph graph = vynrandom::MakeKnowledgeGraph(choices);
  const std::filesystem::path& root = folder().Path();
  vynrandom::WriteKnowledgeBase(graph, root);

  VYNKnowledgeSession knowledge;
  std::vector<std::string> errors;
  expect(knowledge.Open(root, errors), "a valid knowledge base does not open", graph);
  for (int mode : {0, 1}) {
    const std::string expected = dump(VYNLQReferenceDescription::Create(mode));
    const std::string actual = dump(mode == 1 ? VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()
                                              : VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription());
    expect(actual == expected, "the model differs from the reference loaders' model", graph);
  }
  if (!graph.deepestType.empty()) {
    // The dictionary of a package that shares its display name is named otherwise: the
    // session may then find no line to pick, which is no fault.
    std::istringstream script("press formula browser\npick browser dicoList " + graph.deepestPackage +
                              "\npick browser sectionList " + graph.deepestType +
                              "\nlines browser subSectionList\nclose browser\ntypecmd\npick typedlg dicoList " +
                              graph.deepestPackage + "\npick typedlg sectionList " + graph.deepestType +
                              "\npress typedlg browseSuperType\nok\nresult\n");
    std::ostringstream out, err;
    VYNDriveSession session(knowledge, out, err);
    session.Run(script);
  }
  return 0;
}
