#ifndef VYNLQReferenceIndex_H
#define VYNLQReferenceIndex_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VYNModelSnapshot;
class VYNKnowledgeSession;

/// What an item of the reference is, by where the browser lists it.
enum class VYNLQReferenceKind : std::uint8_t {
  Type,       ///< a feature type: a section of a package dictionary
  Function,   ///< a function: a section of a package dictionary, or a sub-section of a package page of Functions
  Package,    ///< a package's page of the functions dictionary
  Magnitude,  ///< a section of the units dictionary
  Unit,       ///< a unit: a sub-section of a magnitude
  Constant,   ///< a section of the constants dictionary
  Attribute,  ///< an attribute of a feature type
  Method,     ///< a method, listed among the attributes of its object's type
};

/// "type", "function", "package", "magnitude", "unit", "constant", "attribute" or "method".
const char* VYNLQReferenceKindName(VYNLQReferenceKind kind);

/// One line of the browser's lists, copied out of the browser's model: a section (`attribute`
/// empty) or a sub-section of a section. Texts are UTF-8, exactly as the browser shows them.
struct VYNLQReferenceItem {
  VYNLQReferenceKind kind = VYNLQReferenceKind::Type;
  std::string dictionary;          ///< the dictionary's display name, a line of the dictionary list
  std::string dictionaryInternal;  ///< the dictionary's internal name (the package name)
  std::string entry;               ///< the section key
  std::string attribute;           ///< the sub-section key; empty for a section
  /// What a user calls it: the key, without "()" for a method, the signature's name for a function.
  std::string name;
  std::string className;    ///< the browser type's class
  std::string typeName;     ///< the browser type's type name (an attribute's type, a method's "Name()")
  std::string pastable;     ///< the pastable text; empty when the browser pastes the key
  std::string description;  ///< what the browser's description line shows after its caption
  /// The signature text of a function, and of a method as the browser describes it ("T->M(): R").
  std::string signature;
  std::string baseType;     ///< the base type's name, for a feature type that has one
  bool writeable = true;
  /// The attribute's type is a feature type (the browser can browse to it).
  bool featureTypeReference = false;
};

/// A line of the browser's dictionary list.
struct VYNLQReferenceDictionary {
  std::string name;      ///< the display name
  std::string internal;  ///< the internal name (the package name)
};

/// The browser's model as plain copies: what an index is built from. It holds no host object,
/// so it may be handed to another thread once read.
struct VYNLQReferenceModel {
  std::vector<VYNLQReferenceItem> items;
  std::vector<VYNLQReferenceDictionary> dictionaries;
};

/// How a query met an item, best first.
enum class VYNLQReferenceMatch : std::uint8_t {
  ExactName,       ///< the name, ignoring case and accents
  NamePrefix,      ///< the start of the name
  WordPrefix,      ///< starts of the name's words or camel-case parts ("FiCo" for FixConstraint)
  NameSubstring,   ///< anywhere in the name
  NameSubsequence, ///< the query's letters in order, anywhere in the name
  Signature,       ///< anywhere in the signature text
  Description,     ///< anywhere in the description
};

/// "exact name", "name prefix", "word prefix", "substring of name", "letters of name",
/// "signature" or "description".
const char* VYNLQReferenceMatchName(VYNLQReferenceMatch match);
/// The same for people, as the windows show it: "same name", "name starts with", "a word
/// starts with", "contains", "letters in order", "in the signature", "in the description".
const char* VYNLQReferenceMatchWords(VYNLQReferenceMatch match);

struct VYNLQReferenceHit {
  const VYNLQReferenceItem* item = nullptr;
  VYNLQReferenceMatch match = VYNLQReferenceMatch::ExactName;
};

/// A hit of VYNLQReferenceIndex::SearchWalk: what a search shows of an item, with its own
/// copies of the item's texts, so that it outlives the knowledge base.
struct VYNLQReferenceFound {
  VYNLQReferenceKind kind = VYNLQReferenceKind::Type;
  VYNLQReferenceMatch match = VYNLQReferenceMatch::ExactName;
  std::string dictionary;   ///< as VYNLQReferenceItem has them
  std::string entry;
  std::string attribute;
  std::string name;
  std::string typeName;
  std::string signature;
  std::string description;
};

/// What completing a formula's token with the item puts there: the name with "()" for a method
/// or a function, an attribute's key, a section's key otherwise.
std::string VYNLQReferenceInsertedText(const VYNLQReferenceItem& item);

/// Whether completion offers the item after "." or "->" (`member`: attributes and methods) or
/// elsewhere (everything else but the package pages of the functions dictionary).
bool VYNLQReferenceCompletes(const VYNLQReferenceItem& item, bool member);

/// What uses a feature type.
struct VYNLQReferenceUses {
  std::vector<const VYNLQReferenceItem*> directSubtypes;
  /// Every type below it, direct ones included, nearest first.
  std::vector<const VYNLQReferenceItem*> allSubtypes;
  /// Attributes whose type it is.
  std::vector<const VYNLQReferenceItem*> attributes;
  /// Methods whose object is of that type.
  std::vector<const VYNLQReferenceItem*> methods;
  /// Functions and methods whose signature text names the type elsewhere than as their object.
  std::vector<const VYNLQReferenceItem*> signatures;
};

/// A search index over everything the dictionary browser can show of a knowledge base.
///
/// Made from a model snapshot, it holds plain copies and no host object, so it stays valid
/// after the knowledge base is closed and answers queries without touching the model:
///
///   std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromSnapshot(*session.Snapshot(0));
///   for (const VYNLQReferenceHit& hit : index->Search("FiCo", 20)) ...
///
/// Matching ignores case and accents ("epaisseur" finds "Épaisseur"). Items are ordered by
/// dictionary, section key and sub-section key (the order of ties), and a query answers each
/// item once, by its best match.
class VYNLQReferenceIndex {
 public:
  /// The items of a snapshot: the sections that the browser lists and their members, each of
  /// the kind that the snapshot gives it (lines of no kind of the language, and methods
  /// without a name, are left out).
  static std::unique_ptr<VYNLQReferenceIndex> FromSnapshot(const VYNModelSnapshot& snapshot);
  /// The first half of FromSnapshot: the snapshot's items as the index holds them. Like the
  /// second half, FromItems, it touches no host object and may run on any thread.
  static VYNLQReferenceModel ModelOf(const VYNModelSnapshot& snapshot);
  /// What ModelOf answers for the session's snapshot of the dictionary browser, read through
  /// VYNKnowledgeSession::Walk: each section's texts are moved into the items as it is read,
  /// so no snapshot is made or kept. Empty where the session answers no snapshot.
  static VYNLQReferenceModel ModelOf(VYNKnowledgeSession& session);
  /// What FromItems(ModelOf(session))->Search(query, limit) answers, hit for hit and in its
  /// order, without an index: each item is matched as the walk reads it and is dropped at once
  /// unless it is among the best `limit` (0: all) met so far, so that no more than the walk
  /// and the hits kept is ever held. For a single query; an index pays for itself from the
  /// second. A model that lists a dictionary or a section twice, which no browser's walk does,
  /// is answered through an index after all. Empty where the session answers no snapshot.
  static std::vector<VYNLQReferenceFound> SearchWalk(VYNKnowledgeSession& session, std::string_view query,
                                                     std::size_t limit = 0);
  /// The same over a snapshot: what FromSnapshot(snapshot)->Search(query, limit) answers.
  static std::vector<VYNLQReferenceFound> SearchWalk(const VYNModelSnapshot& snapshot, std::string_view query,
                                                     std::size_t limit = 0);
  /// An index of the given items (any order) and dictionaries (those that items name are added).
  static std::unique_ptr<VYNLQReferenceIndex> FromItems(std::vector<VYNLQReferenceItem> items,
                                                        std::vector<VYNLQReferenceDictionary> dictionaries = {});

  VYNLQReferenceIndex(const VYNLQReferenceIndex&) = delete;
  VYNLQReferenceIndex& operator=(const VYNLQReferenceIndex&) = delete;
  ~VYNLQReferenceIndex();

  /// Every item, in the order of ties.
  const std::vector<VYNLQReferenceItem>& Items() const;
  /// Every dictionary, empty ones included, by display name.
  const std::vector<VYNLQReferenceDictionary>& Dictionaries() const;

  /// The items that `query` meets, best match first, then in the order of ties; at most `limit`
  /// of them (0: all). A query without any letter or digit meets nothing.
  std::vector<VYNLQReferenceHit> Search(std::string_view query, std::size_t limit = 0) const;

  /// What completion offers for `query`: the hits of Search that meet the item's name (a match
  /// up to NameSubsequence) and that completion offers in the context `member`, in the order of
  /// Search, and of the items that put the same text into a formula only the first; at most
  /// `limit` of them (0: all). Names are matched once each, and the first item of each text
  /// of a name is known from the building: the answer costs what the names and the hits kept
  /// cost, not what every item met costs.
  std::vector<VYNLQReferenceHit> SearchCompletions(std::string_view query, bool member, std::size_t limit = 0) const;
  /// The items of `items` (items of this index) whose names `query` meets, best match first,
  /// then in the order of ties, as Search ranks them.
  std::vector<VYNLQReferenceHit> MatchNames(std::string_view query, const std::vector<const VYNLQReferenceItem*>& items) const;

  /// The feature type sections named `typeName` (one, unless dictionaries repeat a name).
  std::vector<const VYNLQReferenceItem*> FindTypes(std::string_view typeName) const;
  /// The section of the feature type `typeName`: the one of a package dictionary first; null
  /// when no dictionary holds such a type.
  const VYNLQReferenceItem* FindType(std::string_view typeName) const;
  /// The sub-sections of a section, in key order.
  std::vector<const VYNLQReferenceItem*> Members(const VYNLQReferenceItem& section) const;
  /// The base chain of a feature type, nearest first, without the type itself; stops before a
  /// name already met, so a cycle ends it.
  std::vector<const VYNLQReferenceItem*> BaseChain(const VYNLQReferenceItem& type) const;
  /// What uses the feature type `typeName`; empty lists for a name that no item uses. Without
  /// `indirect`, `allSubtypes` is left empty, and the answer costs only what it holds.
  VYNLQReferenceUses UsedBy(std::string_view typeName, bool indirect = true) const;

 private:
  struct Tables;
  VYNLQReferenceIndex(std::vector<VYNLQReferenceItem> items, std::vector<VYNLQReferenceDictionary> dictionaries);
  std::unique_ptr<Tables> _tables;
};

#endif
