#ifndef VYNLQBrowserTypeHandles_H
#define VYNLQBrowserTypeHandles_H

#include "VYNHandle.h"

class VYNLQBrowserType;
class VYNLQBrowserCompositeType;
class VYNLQBrowserSimpleType;
class VYNLQBrowserFeatureType;
class VYNLQBrowserFeatureTypeReference;
class VYNLQBrowserDictionnary;
class VYNILQBrowserDescription;

/// Handles of the browser types. Each accepts any object (it asks only for the base
/// identity): code that needs a particular class tests `IsAKindOf` before calling through.
using VYNLQBrowserType_var = VYNClassVar<VYNLQBrowserType>;
using VYNLQBrowserCompositeType_var = VYNClassVar<VYNLQBrowserCompositeType>;
using VYNLQBrowserSimpleType_var = VYNClassVar<VYNLQBrowserSimpleType>;
using VYNLQBrowserFeatureType_var = VYNClassVar<VYNLQBrowserFeatureType>;
using VYNLQBrowserFeatureTypeReference_var = VYNClassVar<VYNLQBrowserFeatureTypeReference>;
using VYNLQBrowserDictionnary_var = VYNClassVar<VYNLQBrowserDictionnary>;

/// Handle of the browser description interface: assignment queries the interface.
using VYNILQBrowserDescription_var = VYNInterfaceVar<VYNILQBrowserDescription>;

#endif
