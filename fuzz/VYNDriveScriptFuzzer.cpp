// Whole vynlq-drive scripts on the sample knowledge base: any commands, words and bytes.
// Nothing may crash, hang or leak, and every line printed (queries and errors alike) is one
// clean line of valid UTF-8 whatever the script holds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "VYNDriveSession.h"
#include "VYNFuzzSupport.h"
#include "VYNKnowledgeSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Open for the whole run: a knowledge session that is never closed (nor destroyed) at exit.
  static VYNKnowledgeSession* const knowledge = [] {
    auto* opened = new VYNKnowledgeSession;
    std::vector<std::string> errors;
    VYN_FUZZ_CHECK(opened->Open(std::filesystem::path(VYN_SOURCE_DIR) / "kb", errors));
    return opened;
  }();
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  {
    VYNDriveSession session(*knowledge, out, err);
    session.Run(script);
  }
  VYN_FUZZ_CHECK(vynfuzz::AreCleanLines(out.str()));
  VYN_FUZZ_CHECK(vynfuzz::IsCleanText(err.str(), "\n"));
  return 0;
}
