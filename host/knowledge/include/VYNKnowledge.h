#ifndef VYNKnowledge_H
#define VYNKnowledge_H

/// The knowledge type system of the host: types, dictionaries, signatures and magnitudes.
#include "VYNIType.h"
#include "VYNITypeDictionary.h"
#include "VYNKnowledgeBase.h"
#include "VYNListTypes.h"
#include "VYNPymEquationContext.h"
#include "VYNPymMethodDictionary.h"

#endif
