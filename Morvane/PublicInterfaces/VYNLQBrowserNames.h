#ifndef VYNLQBrowserNames_H
#define VYNLQBrowserNames_H

/// The names that the module gives its controls and its system dictionaries, and the marker
/// by which a pasted text says where the caret goes: the module's sources use these, and so
/// does whatever finds a control by name or reads a dictionary's kind.
namespace VYNLQBrowserNames {

/// The browser's and the type frame's lists.
inline constexpr const char* kDictionaryList = "dicoList";
inline constexpr const char* kSectionList = "sectionList";
inline constexpr const char* kSubSectionList = "subSectionList";
/// The toolbar's buttons: the dictionary browser and the type wizard.
inline constexpr const char* kBrowserButton = "browser";
inline constexpr const char* kWizardButton = "browser2";

/// The internal names of the dictionaries of functions (a page per package), units (a section
/// per magnitude) and constants.
inline constexpr const char* kFunctionsDictionary = "Functions";
inline constexpr const char* kUnitsDictionary = "Units";
inline constexpr const char* kConstantsDictionary = "Constants";

/// Where the caret goes in a text that the editor inserts; the editor removes the marker.
inline constexpr const char kCaretMarker[] = "Mets_toi_la_petit_curseur";
inline constexpr int kCaretMarkerLength = sizeof(kCaretMarker) - 1;

}  // namespace VYNLQBrowserNames

#endif
