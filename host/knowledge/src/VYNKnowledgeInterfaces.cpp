/*
 * Defines the interface identifiers, binds them to their interfaces and registers two dictionary
 * classes, then implements the filtering of package names and a clamping text-to-integer
 * conversion. An index element carries a list of repositories and a shared set of installed names.
 * A visitor goes through the repositories of each element it is given, asks that element which are
 * installed, and appends the new ones to its list of names. What it has seen lasts from one visit
 * to the next, so names stay unique across elements.
 */
#include <climits>
#include <utility>

#include "VYNIType.h"
#include "VYNITypeDictionary.h"
#include "VYNPymEquationContext.h"
#include "VYNPymMethodDictionary.h"

// The first field and the last byte run in step, from 0x41 with 0x01 to 0x4b with 0x0b; a new
// identifier must repeat none of these.
const IID IID_VYNIType = {0x6b1d0e41, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x01}};
const IID IID_VYNIAttributesDescription = {0x6b1d0e42, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x02}};
const IID IID_VYNIInstanciation = {0x6b1d0e43, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x03}};
const IID IID_VYNITypeDictionary = {0x6b1d0e44, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x04}};
const IID IID_VYNITypeDictionaryInternal = {0x6b1d0e45, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x05}};
const IID IID_VYNIBrowseTypeDictionary = {0x6b1d0e46, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x06}};
const IID IID_VYNIPymArg = {0x6b1d0e47, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x07}};
const IID IID_VYNIPymSignature = {0x6b1d0e48, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x08}};
const IID IID_VYNIPymParm = {0x6b1d0e49, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x09}};
const IID IID_VYNIPymMagnitude = {0x6b1d0e4a, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x0a}};
const IID IID_VYNIPymUnit = {0x6b1d0e4b, 0x2c7a, 0x4f18, {0x9a, 0x3e, 0x51, 0x0c, 0x7d, 0x22, 0xe4, 0x0b}};

VYN_IMPLEMENT_INTERFACE_IN(VYNIType, IID_VYNIType, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIAttributesDescription, IID_VYNIAttributesDescription, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIInstanciation, IID_VYNIInstanciation, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNITypeDictionary, IID_VYNITypeDictionary, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNITypeDictionaryInternal, IID_VYNITypeDictionaryInternal, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIBrowseTypeDictionary, IID_VYNIBrowseTypeDictionary, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIPymArg, IID_VYNIPymArg, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIPymSignature, IID_VYNIPymSignature, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIPymParm, IID_VYNIPymParm, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIPymMagnitude, IID_VYNIPymMagnitude, "Host")
VYN_IMPLEMENT_INTERFACE_IN(VYNIPymUnit, IID_VYNIPymUnit, "Host")

VYN_IMPLEMENT_CLASS_IN(VYNPymMethodDictionary, VYNBaseUnknown, "VYNNull", "Host")
VYN_IMPLEMENT_CLASS_IN(VYNPymEquationDictionary, VYNBaseUnknown, "VYNNull", "Host")

VYNPymDictionaryIndexElement::VYNPymDictionaryIndexElement(
    int kind, VYNListValVYNString repositories, std::shared_ptr<const std::unordered_set<std::string>> installed)
    : _kind(kind), _repositories(std::move(repositories)), _installed(std::move(installed)) {}

// A null set means that no filter applies and every name counts as installed; an empty set means
// that none does.
bool VYNPymDictionaryIndexElement::isInstalled(const VYNString& name) const {
  return _installed == nullptr || _installed->contains(name.Str());
}

VYNPymDictionaryIndexVisitor::~VYNPymDictionaryIndexVisitor() = default;

VYNPymDictionaryIndexVisitorInstalledPackages::VYNPymDictionaryIndexVisitorInstalledPackages(
    VYNListValVYNUnicodeString& names)
    : _names(names) {
  // Names already in the list count as seen, so a visit doesn't append them again.
  for (const VYNUnicodeString& name : _names) _seen.insert(name.ConvertToChar());
}

void VYNPymDictionaryIndexVisitorInstalledPackages::visit(const VYNPymDictionaryIndexElement& element) {
  for (const VYNString& repository : element.getRepositories()) {
    // This test comes before the insertion: a repository refused here is not marked as seen, so a
    // later element with another installed set can still add it.
    if (!element.isInstalled(repository)) continue;
    if (!_seen.insert(repository.Str()).second) continue;
    _names.Append(VYNUnicodeString(repository.Str()));
  }
}

// Null, or text without digits after the blanks and sign, gives 0; reading stops at the first
// character that is not a digit.
int VYNPymContext::AtoI(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  // At most one sign is consumed, so "+-5" gives 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulating towards the sign's own limit keeps INT_MIN reachable without overflow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Stopping here keeps the next multiplication small, however many digits follow: "2147483648"
    // gives 2147483647, and "-99999999999" gives INT_MIN.
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}
