#ifndef VYNKnowledgeCheck_H
#define VYNKnowledgeCheck_H

#include <filesystem>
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

/// A warning for each member name that an object of the knowledge base's files (knowledge.json
/// and the catalogs that `data` holds, read again from `folder`) holds more than once, with
/// its line and the line of the first: the files load as ever, but one of the two is lost.
std::vector<std::string> RepeatedKeyWarnings(const std::filesystem::path& folder, const vynkb::KnowledgeBaseData& data);

/// Every warning of the knowledge base open from `folder`, in the order `check` prints them;
/// none when no knowledge base is open.
std::vector<std::string> AllKnowledgeBaseWarnings(const std::filesystem::path& folder);

/// What the open knowledge base holds, as `check` counts it: "11 packages, 74 types, 55
/// signatures (31 functions, 23 methods), 7 magnitudes, 19 units, 5 constants"; "" when none
/// is open.
std::string KnowledgeBaseCounts();

/// The check of the knowledge base open from `folder`: its warnings on `err`, then, unless `strict` and
/// there are warnings, the line "ok: ..." with its counts on `out`. Answers the exit status:
/// 0, or 1 when `strict` and there are warnings.
int CheckKnowledgeBase(const std::filesystem::path& folder, bool strict, std::ostream& out, std::ostream& err);

#endif
