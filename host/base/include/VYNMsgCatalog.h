#ifndef VYNMsgCatalog_H
#define VYNMsgCatalog_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VYNUnicodeString.h"

/// Where the host finds its catalogs.
///
/// A catalog root is a folder with `msg/NAME.json` (message catalogs) and `rsc/NAME.json`
/// (resource catalogs). Each file is a UTF-8 JSON object of key to text:
///
///   { "PackageName": "Part design", "Hole.Comment": "A drilled hole" }
///
/// Roots are searched in order; the first root that holds a valid catalog of that name wins.
/// A file that is no catalog (not JSON, not an object of strings) is reported through the
/// warning handler and passed over, so it never hides a valid catalog in a later root.
///
/// Every lookup (message, resource, help, control title) goes through `IsValidName`: a
/// catalog name is a plain file name, and one that holds a separator ("/" or "\") or ":", is
/// "." or "..", starts with "." (hidden files), is absolute, is empty, is longer than
/// kMaxNameLength bytes or holds a NUL or control character names no catalog. The lookups
/// take the whole name, NUL included, so a name is never cut short into another one.
///
/// A catalog file is opened below its root's folder, links followed only while they stay within
/// it (`msg` or `rsc` itself being a link that leads elsewhere included): one that leads outside
/// is reported and never opened, and a link swapped in between a check and the read cannot
/// lead elsewhere since the two are one step.
class VYNCatalogRoots {
 public:
  enum class Kind { Message, Resource };

  /// The longest catalog name, in bytes: with ".json" it still fits a file name.
  static constexpr std::size_t kMaxNameLength = 250;

  /// The roots in search order. At start: each folder of the environment variable
  /// VYN_CATALOG_PATH (separated by ':'; a relative one is taken from the working folder at
  /// the time the host was loaded, once), then the host's own resource folder.
  static std::vector<std::filesystem::path> Roots();
  /// Puts `root` first in the search order.
  static void Prepend(const std::filesystem::path& root);
  /// Takes `root` out of the search order; answers whether it was there.
  static bool Remove(const std::filesystem::path& root);
  /// Back to the start-up roots; forgets every cached catalog.
  static void Reset();

  static bool IsValidName(const std::string& name);

  /// The largest catalog file that is read, in bytes: a larger one is reported and passed over
  /// before it is read.
  static constexpr std::uintmax_t kDefaultMaxCatalogBytes = 64ULL * 1024 * 1024;
  static void SetMaxCatalogBytes(std::uintmax_t bytes);
  static std::uintmax_t MaxCatalogBytes();

  /// Receives each warning line (a catalog passed over, with its file and what is wrong).
  using WarningHandler = std::function<void(const std::string&)>;
  /// Sets where warnings go (standard error, "warning: " first, by default; an empty handler
  /// restores that); answers the previous handler.
  static WarningHandler SetWarningHandler(WarningHandler handler);

  using Texts = std::map<std::string, std::string>;
  /// The catalog of that kind and name, read once and cached; null when none is found or
  /// the file is not a JSON object of strings. Callers may keep it across a change of roots.
  static std::shared_ptr<const Texts> Find(Kind kind, const std::string& name);
};

/// A message, built into its text by `BuildMessage`.
class VYNMsg {
 public:
  VYNMsg() = default;
  explicit VYNMsg(std::string text) : _text(std::move(text)) {}
  /// The message text; empty for a key that the catalog does not hold.
  VYNUnicodeString BuildMessage() const { return VYNUnicodeString(_text); }

 private:
  std::string _text;
};

/// A message catalog, loaded by name.
class VYNMsgCatalog {
 public:
  /// Answers 1 when the catalog exists and is now loaded, 0 otherwise (the catalog then
  /// answers empty messages).
  int LoadMsgCatalog(const char* name);
  /// The same for a name that may hold any byte; one with a NUL names no catalog.
  int LoadMsgCatalog(const std::string& name);
  VYNMsg GetCatalogMsg(const VYNString& key) const;

 private:
  std::shared_ptr<const VYNCatalogRoots::Texts> _texts;
};

/// A resource catalog: help identifiers, control titles.
class VYNRscCatalog {
 public:
  int LoadRscCatalog(const char* name);
  /// The same for a name that may hold any byte; one with a NUL names no catalog.
  int LoadRscCatalog(const std::string& name);
  /// Answers 1 and writes the text when the catalog holds the key, 0 otherwise.
  int BuildResource(const VYNString& key, VYNUnicodeString& text) const;
  /// The same for the catalog of that name, loaded on the way.
  static int BuildResource(const char* catalogName, const VYNString& key, VYNUnicodeString& text);
  static int BuildResource(const std::string& catalogName, const VYNString& key, VYNUnicodeString& text);

 private:
  std::shared_ptr<const VYNCatalogRoots::Texts> _texts;
};

#endif
