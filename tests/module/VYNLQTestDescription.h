#ifndef VYNLQTestDescription_H
#define VYNLQTestDescription_H

// A browser description for tests: it fills dictionaries and feature types from tables,
// through the type factory as the default description does, and counts every call.
//
//   auto description = vyntest::VYNLQTestDescription::Create();
//   description->AddDictionary("Shapes", "ShapesInternal");
//   description->AddDictionaryEntry("ShapesInternal", vyntest::VYNLQTestEntry::Feature("Circle"));
//   description->AddAttribute("Circle", vyntest::VYNLQTestEntry::Simple("Radius", VYNLQBrowserSimpleType::Double));
//   description->AddAttribute("Circle", vyntest::VYNLQTestEntry::Reference("Centre", {"Shapes", "Point"}));
//
// Fixtures that use it derive from vyntest::VYNLQBrowserTest, which drops the type factory
// around every test so that the live-object count covers the dictionaries it caches.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VYNHashDicVYNLQBrowserCompositeType.h"
#include "VYNILQBrowserDescription.h"
#include "VYNLQBrowserDictionnary.h"
#include "VYNLQBrowserFeatureType.h"
#include "VYNLQBrowserFeatureTypeReference.h"
#include "VYNLQBrowserSimpleType.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNLQTestSupport.h"

namespace vyntest {

/// A feature type designated by the displayed name of its dictionary (a dictionary
/// registered in the type factory) and its name in that dictionary.
struct VYNLQTestTarget {
  /// Empty: the dictionary being loaded (in a dictionary load); no dictionary otherwise.
  std::string dictionary;
  std::string type;
  bool IsEmpty() const { return type.empty(); }
};

/// One line of a table: a browser type to make through the factory and store under a key.
struct VYNLQTestEntry {
  enum class Kind { Simple, Feature, Reference };

  Kind kind = Kind::Simple;
  std::string name;
  /// The key it is stored under; empty: its name. Feature types made in a dictionary load
  /// are stored by the factory, always under their name.
  std::string key;
  VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::String;
  std::string pastableText;
  std::string refName;
  /// Given to setDescription when not empty.
  std::string descriptionText;
  /// The base type of a feature type, the designated feature type of a reference. A target
  /// that cannot be found leaves the feature type without base, the reference without target.
  VYNLQTestTarget target;
  /// For a feature type made as an attribute: the displayed name of the dictionary that it
  /// is made in (the entry is skipped when there is none). Ignored in dictionary loads.
  std::string dictionary;

  static VYNLQTestEntry Simple(std::string name, VYNLQBrowserSimpleType::VYNValueType valueType,
                               std::string pastableText = "", std::string refName = "");
  static VYNLQTestEntry Feature(std::string name, VYNLQTestTarget baseType = {}, std::string pastableText = "",
                                std::string refName = "");
  static VYNLQTestEntry Reference(std::string name, VYNLQTestTarget target);

  /// Builder-style setters for the optional fields.
  VYNLQTestEntry& Key(std::string value);
  VYNLQTestEntry& Description(std::string value);
  VYNLQTestEntry& In(std::string dictionaryName);
};

/// The test description. It implements the description interface directly (so it answers the
/// interface's identifier itself) and is registered as a class kind of its own.
///
/// - `LoadDictionaries` asks the factory for every dictionary given to `AddDictionary`.
/// - `LoadDictionary` makes the entries of the table of the dictionary's internal name, in
///   table order (a base type must come before the types that name it), stores them in the
///   dictionary, then runs the dictionary hook.
/// - `LoadFeatureType` does the same with the table of the feature type's name and
///   `addAttributeTypeForKey`, then runs the feature-type hook.
///
/// Everything it makes has this description, so feature types made from a table fill
/// themselves from the attribute tables in turn. Each load answers the status set by
/// `SetLoadResult` (S_OK at first), whatever it did; a null argument is neither counted nor
/// filled. Resolving a target in another dictionary reads that dictionary, which loads it.
/// The tables may be changed at any time, during a load included (from a hook): a load
/// reads the table as it is when the load starts.
///
/// Hooks are for the unusual: checking state during a load, adding entries by hand. A hook
/// that captures handles of browser types keeps them alive as long as the description.
class VYNLQTestDescription : public VYNILQBrowserDescription {
  VYN_DECLARE_CLASS

 public:
  /// A new description; the handle answered is its only owner.
  static VYNClassVar<VYNLQTestDescription> Create();

  /// Registers a dictionary that LoadDictionaries asks the factory for.
  void AddDictionary(const std::string& displayedName, const std::string& internalName);
  void AddDictionaryEntry(const std::string& internalName, VYNLQTestEntry entry);
  void AddAttribute(const std::string& featureTypeName, VYNLQTestEntry entry);

  void SetLoadResult(HRESULT result) { _loadResult = result; }
  void OnLoadDictionary(std::function<void(const VYNLQBrowserDictionnary_var&)> hook) {
    _onLoadDictionary = std::move(hook);
  }
  void OnLoadFeatureType(std::function<void(const VYNLQBrowserFeatureType_var&)> hook) {
    _onLoadFeatureType = std::move(hook);
  }

  int ReservedOperationCalls() const { return _reservedCalls; }
  int LoadDictionariesCalls() const { return _loadDictionariesCalls; }
  /// Calls for the dictionary of that internal name; all calls without an argument.
  int LoadDictionaryCalls(const std::string& internalName) const;
  int LoadDictionaryCalls() const;
  /// Calls for the feature type of that name; all calls without an argument.
  int LoadFeatureTypeCalls(const std::string& typeName) const;
  int LoadFeatureTypeCalls() const;

  HRESULT ReservedOperation() override;
  HRESULT LoadDictionaries() override;
  HRESULT LoadDictionary(const VYNLQBrowserDictionnary_var& iDictionary) override;
  HRESULT LoadFeatureType(const VYNLQBrowserFeatureType_var& iFeatureType) override;

 protected:
  VYNLQTestDescription() = default;
  ~VYNLQTestDescription() override = default;

 private:
  VYNLQBrowserCompositeType_var make(const VYNLQTestEntry& entry, const VYNLQBrowserDictionnary_var& dictionary);
  /// The dictionary registered under that name, `loading` for an empty name.
  static VYNLQBrowserDictionnary_var findDictionary(const std::string& displayedName,
                                                    const VYNLQBrowserDictionnary_var& loading);
  static VYNLQBrowserFeatureType_var resolve(const VYNLQTestTarget& target, const VYNLQBrowserDictionnary_var& loading);

  std::vector<std::pair<std::string, std::string>> _dictionaries;
  std::map<std::string, std::vector<VYNLQTestEntry>> _dictionaryEntries;
  std::map<std::string, std::vector<VYNLQTestEntry>> _attributes;
  std::map<std::string, int> _loadDictionaryCalls;
  std::map<std::string, int> _loadFeatureTypeCalls;
  std::function<void(const VYNLQBrowserDictionnary_var&)> _onLoadDictionary;
  std::function<void(const VYNLQBrowserFeatureType_var&)> _onLoadFeatureType;
  HRESULT _loadResult = S_OK;
  int _reservedCalls = 0;
  int _loadDictionariesCalls = 0;
};

using VYNLQTestDescription_var = VYNClassVar<VYNLQTestDescription>;

/// Factory shortcuts; each handle holds the reference that the factory handed out.
VYNLQBrowserDictionnary_var MakeDictionary(const VYNILQBrowserDescription_var& description, const std::string& name,
                                           const std::string& internalName = "");
VYNLQBrowserFeatureType_var MakeFeatureType(const VYNILQBrowserDescription_var& description,
                                            const VYNLQBrowserDictionnary_var& dictionary, const std::string& name,
                                            const VYNLQBrowserFeatureType_var& baseType = {},
                                            const std::string& pastableText = "", const std::string& refName = "");
VYNLQBrowserSimpleType_var MakeSimple(const VYNILQBrowserDescription_var& description, const std::string& name,
                                      VYNLQBrowserSimpleType::VYNValueType valueType = VYNLQBrowserSimpleType::String,
                                      const std::string& pastableText = "", const std::string& refName = "");
VYNLQBrowserFeatureTypeReference_var MakeReference(const VYNILQBrowserDescription_var& description,
                                                   const std::string& name, const VYNLQBrowserFeatureType_var& target);

/// Fixture base of browser type tests: no type factory exists when a test starts, and the
/// one it made is gone (with its dictionaries) before the live-object count is checked.
class VYNLQBrowserTest : public LiveObjectTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace vyntest

#endif
