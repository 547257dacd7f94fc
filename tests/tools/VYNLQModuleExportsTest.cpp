// The module exports its exported classes, the description services and the marker function,
// and nothing of its inner workings.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "VYNTestSupport.h"

namespace {

// Checks which names libVYNLQBrowser.so makes visible to other modules. exportedSymbols asks the
// nm tool for the defined dynamic symbols in readable form, and mentions looks for given names
// inside each of them. The test then goes over the symbols in three ways: nothing outside the
// permitted names, no inner name in any part of a symbol, and no required name absent. An empty
// list stops the test at once, since the first two checks would pass on it without looking at
// anything.
std::vector<std::string> exportedSymbols() {
  const std::string library = (vyntest::BinaryDir() / "lib" / "libVYNLQBrowser.so").string();
  // -D reads the dynamic symbol table, --defined-only leaves out what the library merely imports,
  // and -C turns mangled names back into C++ names, which the comparisons below rely on. The
  // quotes keep a path with spaces in one piece.
  const std::string command = "nm -D --defined-only -C '" + library + "'";
  // pclose is the deleter, so the pipe is closed on every way out; unique_ptr does not call it
  // when popen gave null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> symbols;
  if (!pipe) return symbols;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
    std::string line(buffer.data());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // "address type name"
    const auto first = line.find(' ');
    // Only the first two spaces separate columns, since a readable name can hold spaces itself:
    // "0000 V vtable for VYNLQBrowserType" gives "vtable for VYNLQBrowserType". Lines with fewer
    // than two spaces are dropped.
    const auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second != std::string::npos) symbols.push_back(line.substr(second + 1));
  }
  return symbols;
}

// Looks for substrings, so one class name covers its members, its vtable and its typeinfo. It also
// covers longer names that contain it, which is why the inner names need a check of their own.
bool mentions(const std::string& symbol, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (symbol.find(name) != std::string::npos) return true;
  return false;
}

TEST(ModuleExports, OnlyTheExportedInterfaceIsVisible) {
  const std::vector<std::string> symbols = exportedSymbols();
  ASSERT_FALSE(symbols.empty()) << "nm found no symbols";

  const std::vector<std::string> exported = {
      "VYNILQBrowserDescription", "IID_VYNILQBrowserDescription", "VYNLQBrowserDescriptionServices",
      "VYNLQBrowserType", "VYNLQBrowserCompositeType", "VYNLQBrowserSimpleType", "VYNLQBrowserFeatureType",
      "VYNLQBrowserFeatureTypeReference", "VYNLQBrowserDictionnary", "VYNHashDicVYNLQBrowserCompositeType",
      "VYNLQBrowserTypeFactory", "VYNLQBrowserDlg", "VYNLQBrowserState", "VYNLQBrowserDlgClosedNotification",
      "VYNLQEditorDlg", "VYNLqeUndoRedoAvailabilityChanged", "EditorVerifyCallback", "VYNLQToolbarDlg",
      "VYNLQBrowserTypeFrm", "VYNLQBrowserTypeDlg", "VYNLQBrowserTypeCmd", "VYNObjTypedSelectAgent",
      "TypeSelectedNotification", "VYNLQBrowserIsInternalComponent"};
  // The standard library's own templates are exported wherever they are instantiated (its
  // namespace has default visibility); they are not the module's.
  auto standard = [](const std::string& symbol) {
    // The prefixes are tested at the start of the symbol only; a function of the module that
    // merely takes a std:: argument is still checked.
    for (const char* prefix : {"std::", "__gnu_cxx::", "typeinfo for std::", "typeinfo name for std::",
                               "vtable for std::", "VTT for std::", "guard variable for std::"})
      if (symbol.rfind(prefix, 0) == 0) return true;
    return false;
  };
  for (const std::string& symbol : symbols) {
    if (standard(symbol)) continue;
    EXPECT_TRUE(mentions(symbol, exported)) << "unexpected export: " << symbol;
  }

  // A symbol can pass the first check and still show an inner name, for instance a member of
  // VYNLQBrowserType with a VYNLQBrowserNavigator parameter. Standard library symbols are not
  // skipped in this pass, so a std:: template over an inner class is reported too.
  const std::vector<std::string> inner = {"VYNLQBrowserDescriptionImpl", "RepositoryVisitor", "VYNLQBrowserSelectorLines",
                                          "VYNLQBrowserFactoryUsers", "FeatureTypeLoadContext",
                                          "VYNLQBrowserNavigator", "VYNLQBrowserHistory"};
  // The adapter creator names the implementation class, but only as part of its own name.
  for (const std::string& symbol : symbols) {
    // The opening parenthesis ends the name, so only the creator function itself is let through
    // and not longer names that begin alike.
    if (symbol.rfind("CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl(", 0) == 0) continue;
    EXPECT_FALSE(mentions(symbol, inner)) << "inner name exported: " << symbol;
  }

  // The checks above would also pass if an entry point disappeared from the exports; this list
  // catches that.
  for (const char* required : {"VYNLQBrowserIsInternalComponent",
                               "VYNLQBrowserDescriptionServices::CreateDefaultLQBrowserDescription()",
                               "VYNLQBrowserDescriptionServices::CreateDefaultGLQBrowserDescription()",
                               "VYNLQBrowserDescriptionServices::CreateDefaultORLABrowserDescription()",
                               "VYNLQBrowserTypeFactory::getFactory()", "IID_VYNILQBrowserDescription",
                               "CreateTIEVYNILQBrowserDescriptionVYNLQBrowserDescriptionImpl"}) {
    bool found = false;
    for (const std::string& symbol : symbols) found = found || symbol.find(required) != std::string::npos;
    EXPECT_TRUE(found) << "missing export: " << required;
  }
}

}  // namespace
