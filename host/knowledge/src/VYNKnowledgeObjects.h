#ifndef VYNKnowledgeObjects_H
#define VYNKnowledgeObjects_H

// Host objects of the open knowledge base. Private to the host library.
//
// The model owns one reference on every object it makes. Objects point at each other with
// plain pointers, never with references, so that no cycle of references keeps them alive;
// before the model drops its references it cuts those pointers (Detach), because callers may
// keep single objects alive after the knowledge base is closed.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VYNIType.h"
#include "VYNITypeDictionary.h"
#include "VYNKnowledgeBaseData.h"
#include "VYNPymEquationContext.h"
#include "VYNPymMethodDictionary.h"

struct VYNKnowledgeModel;

class VYNKnowledgeType final : public VYNIType {
  VYN_DECLARE_CLASS
  VYN_DECLARE_INTERFACE_MAP
 public:
  /// An attribute as the model's data read it (its name, visible and writable), and its type.
  /// The model keeps every type's attributes in one block of its own, beside that data.
  struct Attribute {
    const vynkb::AttributeData* data;
    VYNKnowledgeType* type;
  };

  /// `package` is the name of the type's package, which the model keeps until it detaches the type.
  VYNKnowledgeType(VYNUnicodeString name, const VYNUnicodeString* package, bool instantiable, int ordinal);

  HRESULT GetName(VYNUnicodeString& oName) const override;
  bool IsaKindOf(const VYNIType_var& type) const override;
  VYNIType* GetSuperType() const override;
  VYNUnicodeString GetPackageName() const override;

  HRESULT ListAttributes(VYNListValVYNAttributeInfos& list) const;

  const VYNUnicodeString& Name() const { return _name; }
  bool IsInstantiable() const { return _instantiable; }
  bool IsFeatureKind() const { return _featureKind; }
  /// Position among all types of the model, standard ones first.
  int Ordinal() const { return _ordinal; }
  VYNKnowledgeType* Super() const { return _super; }

  void SetSuper(VYNKnowledgeType* super) { _super = super; }
  /// `chainLength` counts the distinct types on the super-type chain, this one included.
  void SetChain(int chainLength, bool featureKind) {
    _chainLength = chainLength;
    _featureKind = featureKind;
  }
  /// Where the type stands among the super-type chains of `owner`, so that IsaKindOf answers
  /// at once: `loop` numbers the loop that holds the type (-1: none), `terminalLoop` the loop
  /// that its chain ends in (-1: it ends at a type without super type); `enter` and `leave`
  /// bound the types below it in a walk of the chains taken downward, outside loops.
  struct ChainPlace {
    const void* owner = nullptr;
    int loop = -1;
    int terminalLoop = -1;
    int enter = 0;
    int leave = 0;
  };
  void SetChainPlace(const ChainPlace& place) { _place = place; }
  /// The type's attributes, `count` of them from `first`, which the model keeps until it
  /// detaches the type.
  void SetAttributes(const Attribute* first, std::size_t count) {
    _attributes = first;
    _attributeCount = count;
  }
  void Detach();

 private:
  ~VYNKnowledgeType() override = default;

  VYNUnicodeString _name;
  const VYNUnicodeString* _package;
  VYNUnicodeString _keptPackage;  // the package's name once detached while still held
  VYNKnowledgeType* _super = nullptr;
  const Attribute* _attributes = nullptr;
  std::size_t _attributeCount = 0;
  int _ordinal;
  int _chainLength = 1;
  bool _instantiable;
  bool _featureKind = false;
  ChainPlace _place;
};

class VYNKnowledgeSignature final : public VYNIPymSignature {
  VYN_DECLARE_CLASS
 public:
  VYNKnowledgeSignature(const vynkb::SignatureData& data, std::vector<VYNKnowledgeType*> arguments);

  VYNUnicodeString Name() const override { return _name; }
  VYNUnicodeString Text() const override { return _text; }
  int Kind() const override { return _kind; }
  int ArgumentCount() const override { return static_cast<int>(_arguments.size()); }
  HRESULT Arguments(VYNListValVYNBaseUnknown_var& out) const override;
  VYNPym::Boolean Availability() const override { return VYNPym::Boolean(_available ? 1 : 0); }
  unsigned char Flags() const override { return _flags; }

  void Detach();

 private:
  ~VYNKnowledgeSignature() override = default;

  VYNUnicodeString _name;
  VYNUnicodeString _text;
  std::vector<VYNKnowledgeType*> _arguments;
  int _kind;
  unsigned char _flags;
  bool _available;
};

class VYNKnowledgeConstant final : public VYNIPymParm {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeConstant(VYNUnicodeString name) : _name(std::move(name)) {}
  VYNUnicodeString Name() const override { return _name; }

 private:
  ~VYNKnowledgeConstant() override = default;
  VYNUnicodeString _name;
};

class VYNKnowledgeMagnitude final : public VYNIPymMagnitude {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeMagnitude(const vynkb::MagnitudeData& data);
  VYNUnicodeString Name() const override { return _name; }
  HRESULT Units(VYNListValVYNBaseUnknown_var& out) override;

 private:
  ~VYNKnowledgeMagnitude() override = default;
  VYNUnicodeString _name;
  // Units are leaves: the magnitude keeps them alive for as long as it lives.
  std::vector<VYNBaseUnknown_var> _units;
};

class VYNKnowledgeTypeDictionary final : public VYNITypeDictionary {
  VYN_DECLARE_CLASS
  VYN_DECLARE_INTERFACE_MAP
 public:
  explicit VYNKnowledgeTypeDictionary(const VYNKnowledgeModel* model) : _model(model) {}

  HRESULT ListPackages(VYNListValVYNUnicodeString& names) override;
  HRESULT ListTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types, int flags) override;
  HRESULT PreparePackage(const VYNUnicodeString& package) override;
  HRESULT FindType(const VYNUnicodeString& name, VYNIType_var& type) override;
  HRESULT FindTypeInPackage(const VYNUnicodeString& name, const VYNUnicodeString& package, VYNIType_var& type,
                            bool unused) override;
  HRESULT ListMethods(const VYNUnicodeString& package, VYNListValVYNBaseUnknown_var& signatures) override;

  HRESULT VisitIndex(VYNPymDictionaryIndexVisitor& visitor);
  HRESULT ListBrowsableTypes(const VYNUnicodeString& package, VYNListValVYNIType_var& types, bool instantiableOnly);

  void Detach() { _model = nullptr; }

 private:
  ~VYNKnowledgeTypeDictionary() override = default;
  const VYNKnowledgeModel* _model;
};

class VYNKnowledgeMethodDictionary final : public VYNPymMethodDictionary {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeMethodDictionary(const VYNKnowledgeModel* model) : _model(model) {}
  HRESULT Methods(VYNListValVYNBaseUnknown_var& out) override;
  HRESULT Constants(VYNListValVYNBaseUnknown_var& out) override;
  void Detach() { _model = nullptr; }

 private:
  ~VYNKnowledgeMethodDictionary() override = default;
  const VYNKnowledgeModel* _model;
};

class VYNKnowledgeEquationDictionary final : public VYNPymEquationDictionary {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeEquationDictionary(const VYNKnowledgeModel* model) : _model(model) {}
  HRESULT Magnitudes(VYNListValVYNBaseUnknown_var& out) override;
  void Detach() { _model = nullptr; }

 private:
  ~VYNKnowledgeEquationDictionary() override = default;
  const VYNKnowledgeModel* _model;
};

/// The model's types by name, for the lookups of its callers: open addressing in one block,
/// each slot the name's hash and the type, so that a lookup compares a stored name only when
/// its hash is the one asked for. The first of two types of one name is the one found.
class VYNKnowledgeTypeIndex {
 public:
  void Reserve(std::size_t count);
  void Insert(VYNKnowledgeType* type);
  VYNKnowledgeType* Find(const VYNUnicodeString& name) const;

 private:
  struct Slot {
    std::size_t hash = 0;
    VYNKnowledgeType* type = nullptr;  // null: empty
  };
  std::vector<Slot> _slots;
  std::size_t _mask = 0;
  std::size_t _count = 0;
};

struct VYNKnowledgePackage {
  VYNUnicodeString name;
  std::vector<VYNKnowledgeType*> types;
  std::vector<VYNKnowledgeSignature*> signatures;
};

/// Everything the open knowledge base made, built from what the loader read.
struct VYNKnowledgeModel {
  explicit VYNKnowledgeModel(vynkb::KnowledgeBaseData data);
  ~VYNKnowledgeModel();
  VYNKnowledgeModel(const VYNKnowledgeModel&) = delete;
  VYNKnowledgeModel& operator=(const VYNKnowledgeModel&) = delete;

  const VYNKnowledgeType* FindType(const VYNUnicodeString& name) const;
  const VYNKnowledgePackage* FindPackage(const VYNUnicodeString& name) const;

  vynkb::KnowledgeBaseData data;
  /// The standard types in the order of `vynkb::StandardTypeNames`, then the declared ones.
  std::vector<VYNKnowledgeType*> types;
  /// The attributes of every type, type after type: sized once for all of them, so that each
  /// type's part stays where it is.
  std::vector<VYNKnowledgeType::Attribute> attributes;
  VYNKnowledgeTypeIndex typesByName;
  /// The types by the names of `data` while the model is built; empty afterwards.
  std::unordered_map<std::string_view, VYNKnowledgeType*> typesByUtf8Name;
  VYNKnowledgeType* FindTypeWhileBuilding(const std::string& name) const;
  std::vector<VYNKnowledgePackage> packages;
  /// The package name of the standard types.
  const VYNUnicodeString noPackage;
  std::unordered_map<VYNUnicodeString, std::size_t> packagesByName;
  std::vector<VYNKnowledgeSignature*> signatures;
  std::vector<VYNKnowledgeConstant*> constants;
  std::vector<VYNKnowledgeMagnitude*> magnitudes;
  std::vector<VYNPymDictionaryIndexElement> index;
  VYNKnowledgeTypeDictionary* typeDictionary = nullptr;
  VYNKnowledgeMethodDictionary* methodDictionary = nullptr;
  VYNKnowledgeEquationDictionary* equationDictionary = nullptr;
  std::filesystem::path catalogRoot;

 private:
  bool LinksFit() const;
  void BuildTypes(bool byUtf8Name);
  void ReserveAttributes();
  void LinkTypes();
  void LinkTypesByPosition();
  void ResolveChains();
  void PlaceChains(const std::vector<int>& supers, const std::vector<int>& loopOf);
  void BuildSignatures(bool linked);
};

/// The model of the open knowledge base, or null.
const VYNKnowledgeModel* VYNKnowledgeCurrentModel();

#endif
