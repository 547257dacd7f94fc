// Any bytes as knowledge.json: loading either refuses them with messages, or opens a knowledge
// base whose whole browser model is then read in both modes. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VYNFuzzSupport.h"
#include "VYNKnowledgeBase.h"
#include "VYNKnowledgeDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vynfuzz::ScratchFolder folder;
  {
    std::ofstream out(folder.Path() / "knowledge.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(folder.Path(), errors)) return 0;
  for (int mode : {0, 1}) {
    std::ostringstream dump;
    DumpBrowserModel(mode, dump);
  }
  VYNKnowledgeBase::Close();
  return 0;
}
