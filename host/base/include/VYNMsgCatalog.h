#ifndef VYNMsgCatalog_H
#define VYNMsgCatalog_H

#include <filesystem>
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
/// Roots are searched in order; the first root that holds a catalog of that name wins.
/// A catalog name is a plain file name: one that holds a separator ("/" or "\"), is "." or
/// "..", starts with "." (hidden files), is absolute, is empty or holds a NUL or control
/// character names no catalog, so no lookup can leave the roots.
class VYNCatalogRoots {
 public:
  enum class Kind { Message, Resource };

  /// The roots in search order. At start: each folder of the environment variable
  /// VYN_CATALOG_PATH (separated by ':'), then the host's own resource folder.
  static std::vector<std::filesystem::path> Roots();
  /// Puts `root` first in the search order.
  static void Prepend(const std::filesystem::path& root);
  /// Takes `root` out of the search order; answers whether it was there.
  static bool Remove(const std::filesystem::path& root);
  /// Back to the start-up roots; forgets every cached catalog.
  static void Reset();

  static bool IsValidName(const std::string& name);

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
  VYNMsg GetCatalogMsg(const VYNString& key) const;

 private:
  std::shared_ptr<const VYNCatalogRoots::Texts> _texts;
};

/// A resource catalog: help identifiers, control titles.
class VYNRscCatalog {
 public:
  int LoadRscCatalog(const char* name);
  /// Answers 1 and writes the text when the catalog holds the key, 0 otherwise.
  int BuildResource(const VYNString& key, VYNUnicodeString& text) const;
  /// The same for the catalog of that name, loaded on the way.
  static int BuildResource(const char* catalogName, const VYNString& key, VYNUnicodeString& text);

 private:
  std::shared_ptr<const VYNCatalogRoots::Texts> _texts;
};

#endif
