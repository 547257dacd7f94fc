#ifndef VYNLQTestSupport_H
#define VYNLQTestSupport_H

// Reading the browser's model in tests: the factory's dictionaries, a dictionary's entries, a
// feature type's attributes and base type, each as plain strings or held by a handle.

#include <map>
#include <string>
#include <vector>

#include "VYNLQBrowserTypeHandles.h"
#include "VYNTestSupport.h"

class VYNHashDicVYNLQBrowserCompositeType;

namespace vyntest {

/// The displayed name of a browser type, as UTF-8; "" for null.
std::string TypeName(const VYNLQBrowserType* type);
/// The type name of a browser type; "" for null.
std::string NameOf(const VYNLQBrowserCompositeType_var& type);

/// Gives back what `getAttributes` handed out: one reference per value, then the table.
void ReleaseTable(VYNHashDicVYNLQBrowserCompositeType*& table);
/// The keys of a table in walk order, each with the type name of its value ("key=name").
std::vector<std::string> TableContent(const VYNHashDicVYNLQBrowserCompositeType* table);

/// Every registered dictionary as "display name=internal name", sorted.
std::vector<std::string> RegisteredDictionaries();
/// The dictionary registered under that display name, or null; registers nothing.
VYNLQBrowserDictionnary_var RegisteredDictionary(const std::string& displayName);
/// The keys of a dictionary's entries, sorted (reading them loads it); empty for null.
std::vector<std::string> EntryKeys(const VYNLQBrowserDictionnary_var& dictionary);
std::vector<std::string> EntryKeys(const std::string& displayName);
/// The entry under the key (reading it loads the dictionary); null when none.
VYNLQBrowserCompositeType_var Entry(const VYNLQBrowserDictionnary_var& dictionary, const std::string& key);
VYNLQBrowserCompositeType_var Entry(const std::string& displayName, const std::string& key);

/// The own attributes of a feature type by key (reading them loads it), or those of the feature
/// type that a reference designates; empty for anything else.
std::map<std::string, VYNLQBrowserCompositeType_var> Attributes(const VYNLQBrowserCompositeType_var& type);
std::vector<std::string> AttributeKeys(const VYNLQBrowserCompositeType_var& type);
VYNLQBrowserCompositeType_var AttributeOf(const VYNLQBrowserCompositeType_var& type, const std::string& key);
/// The base type of a feature type, or of the one that a reference designates; null for anything else.
VYNLQBrowserFeatureType_var BaseOf(const VYNLQBrowserCompositeType_var& type);
/// "class | type name | pastable text | description | reference name | writeable"; "null" for null.
std::string Describe(const VYNLQBrowserCompositeType_var& type);

}  // namespace vyntest

#endif
