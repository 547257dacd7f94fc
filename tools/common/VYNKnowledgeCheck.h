#ifndef VYNKnowledgeCheck_H
#define VYNKnowledgeCheck_H

#include <ostream>
#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"

/// What a knowledge base that loads holds but probably did not mean, one line each in the
/// form of the loader's errors, "FILE: PLACE: warning: what": a super-type loop, a name
/// repeated where the browser keeps only the first, a signature kind or index kind that
/// nothing reads, a method without its object, an index or installed name that is no
/// package, a package without a display name or named like a system dictionary, and the
/// Units or Constants dictionary left out for want of its name.
///
/// Reads `data` and the message catalogs of the current catalog roots (the knowledge base's
/// own first, while it is open); changes nothing of either.
std::vector<std::string> KnowledgeBaseWarnings(const vynkb::KnowledgeBaseData& data);

/// What the open knowledge base holds, as `check` counts it: "11 packages, 74 types, 55
/// signatures (31 functions, 23 methods), 7 magnitudes, 19 units, 5 constants"; "" when none
/// is open.
std::string KnowledgeBaseCounts();

/// The check of the open knowledge base: its warnings on `err`, then, unless `strict` and
/// there are warnings, the line "ok: ..." with its counts on `out`. Answers the exit status:
/// 0, or 1 when `strict` and there are warnings.
int CheckKnowledgeBase(bool strict, std::ostream& out, std::ostream& err);

#endif
