#ifndef VYNListTypes_H
#define VYNListTypes_H

#include "VYNHandle.h"
#include "VYNLists.h"
#include "VYNUnicodeString.h"

/// Lists of strings and of objects that many host services exchange.
using VYNListValVYNUnicodeString = VYNListVal<VYNUnicodeString>;
using VYNListValVYNString = VYNListVal<VYNString>;
/// Objects of any class; each element holds one reference.
using VYNListValVYNBaseUnknown_var = VYNListVal<VYNBaseUnknown_var>;

#endif
