// Opens a knowledge base, builds the dictionary browser on it as a host module would, and
// prints what the browser shows: titles from the module's installed catalogs and the
// dictionaries of the knowledge base.
#include <iostream>
#include <string>
#include <vector>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserDescriptionServices.h"
#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNVersion.h"

namespace {

void printBrowser(std::ostream& out) {
  auto* browser = new VYNLQBrowserDlg(VYNApplicationFrame::GetFrame()->GetMainWindow(),
                                      VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription(), 1);
  browser->Build();
  for (const char* control : {"dictionnary", "sectionTitle", "close"})
    out << control << '\t' << browser->FindChild(control)->GetTitle().ConvertToChar() << '\n';
  const auto* dictionaries = static_cast<VYNDlgSelectorList*>(browser->FindChild("dicoList"));
  VYNUnicodeString line;
  for (int row = 0; row < dictionaries->GetLineCount(); ++row) {
    dictionaries->GetLine(line, row);
    out << "dictionary\t" << line.ConvertToChar() << '\n';
  }
  delete browser;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer KB_DIR\n";
    return 2;
  }
  std::cout << "version\t" << VYN_VERSION_STRING << '\n';
  std::vector<std::string> errors;
  if (!VYNKnowledgeBase::Open(argv[1], errors)) {
    for (const std::string& error : errors) std::cerr << error << '\n';
    return 1;
  }
  printBrowser(std::cout);
  VYNLQBrowserTypeFactory::deleteFactory();
  VYNApplicationFrame::DestroyFrame();
  VYNKnowledgeBase::Close();
  if (const long live = VYNBaseUnknown::LiveObjectCount(); live != 0) {
    std::cerr << live << " host objects outlived the session\n";
    return 1;
  }
  return 0;
}
