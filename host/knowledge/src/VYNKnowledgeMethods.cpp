/*
 * Hands callers the signatures, constants, magnitudes and units of the open knowledge base as
 * lists of referenced objects. The two dictionaries read the model's vectors through a plain
 * pointer, and once Detach has cleared it their list methods return E_FAIL. Signatures and
 * magnitudes answer from their own members, so a caller that still holds one can read it after the
 * model is gone. Results are appended; the lists are not cleared first.
 */
#include <utility>

#include "VYNKnowledgeObjects.h"

// Made on demand by `Arguments`; it holds a reference on its type so that it stays usable
// however long the caller keeps it.
class VYNKnowledgeArgument final : public VYNIPymArg {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeArgument(VYNIType_var type) : _type(std::move(type)) {}
  VYNIType_var Type() const override { return _type; }

 private:
  ~VYNKnowledgeArgument() override = default;
  VYNIType_var _type;
};

class VYNKnowledgeUnit final : public VYNIPymUnit {
  VYN_DECLARE_CLASS
 public:
  explicit VYNKnowledgeUnit(VYNUnicodeString name) : _name(std::move(name)) {}
  VYNUnicodeString Name() const override { return _name; }

 private:
  ~VYNKnowledgeUnit() override = default;
  VYNUnicodeString _name;
};

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeArgument, VYNIPymArg, "VYNNull", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeUnit, VYNIPymUnit, "VYNNull", "Host")

namespace {

// Appends each object with one reference held by the list.
template <class Object>
void AppendAll(const std::vector<Object*>& objects, VYNListValVYNBaseUnknown_var& out) {
  for (Object* object : objects) out.Append(VYNBaseUnknown_var(object));
}

}  // namespace

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeSignature, VYNIPymSignature, "VYNNull", "Host")

VYNKnowledgeSignature::VYNKnowledgeSignature(const vynkb::SignatureData& data,
                                             std::vector<VYNKnowledgeType*> arguments)
    : _name(data.name),
      _text(data.text),
      _arguments(std::move(arguments)),
      _kind(data.kind),
      _flags(static_cast<unsigned char>(data.flags)),
      _available(data.available) {}

// Makes new argument objects on each call. After Detach the stored types are null, yet a signature
// of three arguments still appends three, each with a null Type, in step with ArgumentCount.
HRESULT VYNKnowledgeSignature::Arguments(VYNListValVYNBaseUnknown_var& out) const {
  for (VYNKnowledgeType* type : _arguments) {
    VYNBaseUnknown_var argument = VYNBaseUnknown_var::Adopt(new VYNKnowledgeArgument(VYNIType_var(type)));
    out.Append(argument);
  }
  return S_OK;
}

// The count of arguments stays; only their types are cut off.
void VYNKnowledgeSignature::Detach() {
  // The loop variable refers to the stored pointer itself; clearing a copy would leave the vector
  // pointing at types that the model is about to release.
  for (VYNKnowledgeType*& type : _arguments) type = nullptr;
}

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeConstant, VYNIPymParm, "VYNNull", "Host")

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeMagnitude, VYNIPymMagnitude, "VYNNull", "Host")

VYNKnowledgeMagnitude::VYNKnowledgeMagnitude(const vynkb::MagnitudeData& data) : _name(data.name) {
  _units.reserve(data.units.size());
  for (const std::string& unit : data.units) _units.push_back(VYNBaseUnknown_var::Adopt(new VYNKnowledgeUnit(unit)));
}

// Needs no model check, unlike the dictionaries: the units were made in the constructor and live
// as long as the magnitude, so repeated calls append the same objects.
HRESULT VYNKnowledgeMagnitude::Units(VYNListValVYNBaseUnknown_var& out) {
  for (const VYNBaseUnknown_var& unit : _units) out.Append(unit);
  return S_OK;
}

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeMethodDictionary, VYNPymMethodDictionary, "VYNNull", "Host")

HRESULT VYNKnowledgeMethodDictionary::Methods(VYNListValVYNBaseUnknown_var& out) {
  if (_model == nullptr) return E_FAIL;
  AppendAll(_model->signatures, out);
  return S_OK;
}

HRESULT VYNKnowledgeMethodDictionary::Constants(VYNListValVYNBaseUnknown_var& out) {
  if (_model == nullptr) return E_FAIL;
  AppendAll(_model->constants, out);
  return S_OK;
}

// Returns the model's own pointer without adding a reference, so a caller that keeps it past the
// closing of the knowledge base must hold a reference of its own.
VYNPymMethodDictionary* VYNPymMethodDictionary::GetMethodDictionary() {
  const VYNKnowledgeModel* model = VYNKnowledgeCurrentModel();
  return model == nullptr ? nullptr : model->methodDictionary;
}

VYN_IMPLEMENT_CLASS_IN(VYNKnowledgeEquationDictionary, VYNPymEquationDictionary, "VYNNull", "Host")

HRESULT VYNKnowledgeEquationDictionary::Magnitudes(VYNListValVYNBaseUnknown_var& out) {
  if (_model == nullptr) return E_FAIL;
  AppendAll(_model->magnitudes, out);
  return S_OK;
}

VYNPymEquationDictionary* VYNPymEquationContext::GetDictionary() {
  const VYNKnowledgeModel* model = VYNKnowledgeCurrentModel();
  return model == nullptr ? nullptr : model->equationDictionary;
}
