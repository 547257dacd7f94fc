/*
 * Visits the values of a composite type dictionary key by key, until a function answers non-zero.
 */
#include "VYNHashDicVYNLQBrowserCompositeType.h"

VYNHashDicVYNLQBrowserCompositeType::~VYNHashDicVYNLQBrowserCompositeType() = default;

int VYNHashDicVYNLQBrowserCompositeType::ApplyGlobalFunct(int (*iFunction)(VYNLQBrowserCompositeType*),
                                                          const VYNUnicodeString* iStart, VYNUnicodeString* oKey,
                                                          int* oAnswer) const {
  if (iFunction == nullptr) return 0;
  int visited = 0;
  VYNUnicodeString key;
  const VYNUnicodeString* after = iStart;
  while (VYNLQBrowserCompositeType* value = Next(after, &key)) {
    // Counted before the call, so the stopping value is included: when the third value answers 7,
    // the result is 3 and `*oAnswer` is 7.
    ++visited;
    const int answer = iFunction(value);
    if (answer != 0) {
      if (oKey != nullptr) *oKey = key;
      if (oAnswer != nullptr) *oAnswer = answer;
      break;
    }
    after = &key;
  }
  return visited;
}
