#ifndef VYNLQBrowserNavigator_H
#define VYNLQBrowserNavigator_H

#include <functional>

#include "VYNLQBrowserTypeHandles.h"
#include "VYNLists.h"
#include "VYNUnicodeString.h"

class VYNDialog;
class VYNDlgPushButton;
class VYNDlgSelectorList;
class VYNHashDicVYNLQBrowserCompositeType;
class VYNILQBrowserDescription;
class VYNLQBrowserDictionnary;

/// The navigation that the browser dialog and the type-browser frame share: the dictionary
/// and entry lists, the attribute table of the chosen feature type, the back/forward history
/// and browsing to a type or a super type. Each owner keeps its own members (history,
/// position, recording flag, attribute table) and lends them to its navigator; what tells the
/// two owners apart is written once, in the `Rules` and `Hooks` each gives at construction.
///
///   VYNLQBrowserNavigator navigator(kRules, {_history, _historyPosition, ...}, hooks);
///   ...Build makes the controls...
///   navigator.SetControls({dicoList, sectionList, nullptr, back, forward, type, superType});
class VYNLQBrowserNavigator {
 public:
  /// The source position that each fatal-error report names.
  struct FatalReports {
    const char* source;
    int selectorLine;            ///< "AssertionFailed:iSelector": a list to fill is missing
    int selectedDictionaryLine;  ///< "AssertionFailed:factory" while reading the chosen dictionary
    int browseSuperTypeLine;     ///< "AssertionFailed:factory" in browse super type
    int browseTypeLine;          ///< "AssertionFailed:factory" in browse type
  };

  /// The differences between the owners' procedures.
  struct Rules {
    FatalReports fatal;
    /// Refilling the attribute table deletes it and makes it anew, instead of emptying it.
    bool deleteAttributeTable;
    /// The attribute table is filled with the attributes of base types too, while the owner's
    /// flag (see `State::showInherited`) is set.
    bool inheritedAttributes;
    /// Browsing visits every dictionary, loading those never opened, instead of loaded ones only.
    bool browseVisitsUnloaded;
    /// Browsing accepts a dictionary only when its internal name can be read.
    bool browseNeedsInternalName;
    /// Browse type without an attribute table does nothing (instead of browsing to "").
    bool browseTypeNeedsAttributeTable;
    /// Browse type goes only to a feature type, and never to the dictionary "Functions".
    bool browseTypeToFeatureTypeOutsideFunctions;
    /// A chosen sub-section that is a feature-type reference can be browsed to, as well as a
    /// feature type.
    bool browseToReferences;
  };

  /// The owner's members that the navigation reads and writes.
  struct State {
    VYNRawCollPV& history;
    int& historyPosition;
    bool& recordHistory;
    VYNHashDicVYNLQBrowserCompositeType*& attributes;
    const bool& showInherited;
    VYNILQBrowserDescription* const& description;
  };

  /// What the owner does at the steps where the two owners differ; an empty hook does nothing.
  struct Hooks {
    /// After each line inserted into a list.
    std::function<void()> lineInserted;
    /// The owner's dictionary selection handler (a virtual operation of the owner's).
    std::function<void()> dictionaryHandler;
    /// After the entry list was filled for a newly chosen dictionary.
    std::function<void()> sectionsFilled;
    /// Lists the chosen feature type's attributes and selects the one named.
    std::function<void(const VYNUnicodeString&)> subSections;
    /// Shows the description of an entry (null: of none).
    std::function<void(const VYNLQBrowserCompositeType_var&)> describe;
    /// After back or forward showed a history entry.
    std::function<void()> restored;
  };

  struct Controls {
    VYNDlgSelectorList* dicoList = nullptr;
    VYNDlgSelectorList* sectionList = nullptr;
    VYNDlgSelectorList* subSectionList = nullptr;  ///< null where there is none
    VYNDlgPushButton* back = nullptr;
    VYNDlgPushButton* forward = nullptr;
    VYNDlgPushButton* browseType = nullptr;
    VYNDlgPushButton* browseSuperType = nullptr;
  };

  VYNLQBrowserNavigator(const Rules& iRules, const State& iState, Hooks iHooks);
  void SetControls(const Controls& iControls) { _controls = iControls; }

  /// Places a control on its parent's grid and answers it.
  static VYNDialog* Place(VYNDialog* iControl, int iRow, int iColumn, int iColumns, int iRows, int iJustification);
  /// Makes the frame "Frame040" on `iParent` with the buttons back, forward, browseType and
  /// browseSuperType in a row, and answers them (the lists are left null).
  static Controls MakeButtonRow(VYNDialog* iParent, VYNDialog*& oFrame);

  // --- Lists --------------------------------------------------------------------------------

  /// Sorted insertion into `iList`; a null list is a broken invariant.
  void InsertLine(const VYNUnicodeString& iLine, VYNDlgSelectorList* iList) const;
  /// Adds every registered dictionary to the dictionary list.
  void FillDictionaryList() const;
  /// The dictionary of the chosen dictionary line, with a reference for the caller, or null.
  VYNLQBrowserDictionnary* SelectedDictionary() const;
  /// The entry of the chosen section line; false when no dictionary is chosen.
  bool SelectedEntry(VYNLQBrowserCompositeType_var& oEntry) const;
  /// The first choice of a built owner: the first dictionary line chosen with notification,
  /// then the history and browse buttons made insensitive.
  void ShowFirstDictionary() const;
  /// Empties every list below the dictionary list.
  void ClearEntryLists() const;

  // --- Selection handlers -------------------------------------------------------------------

  /// Lists the chosen dictionary's shown entries and chooses the first with notification.
  void ShowSelectedDictionary() const;
  /// Shows the chosen section's entry; false (nothing changed) when no dictionary is chosen.
  bool ShowSelectedSection();
  /// Shows the chosen sub-section of the chosen entry; false when no dictionary is chosen.
  bool ShowSelectedSubSection() const;
  /// Appends a history entry for what the lists show, while recording is on.
  void RecordShown();
  /// Sets browse type for an attribute of the table: sensitive for a feature type only.
  void AllowBrowseTo(const VYNLQBrowserCompositeType_var& iAttribute) const;
  /// Releases the attribute table's entries and deletes it.
  void ReleaseAttributes();

  // --- History ------------------------------------------------------------------------------

  void AppendState();
  void AppendStateWithContext(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                              const VYNUnicodeString& iSubSection);
  void Back();
  void Forward();
  /// Puts a recorded triple back into the lists with silent selections.
  void ShowState(const VYNUnicodeString& iDictionary, const VYNUnicodeString& iSection,
                 const VYNUnicodeString& iSubSection);

  // --- Browsing -----------------------------------------------------------------------------

  /// Visits the registered dictionaries in the table's order (a copy of it: visiting may load
  /// and register more), only loaded ones when `iLoadedOnly`, until `iVisit` answers true.
  static void VisitDictionaries(bool iLoadedOnly, const std::function<bool(VYNLQBrowserDictionnary&)>& iVisit);
  void BrowseType();
  void BrowseSuperType();

 private:
  enum class Browse { Type, SuperType };
  void browseTo(const VYNUnicodeString& iTypeName, Browse iBrowse);
  void showEntryOf(const VYNUnicodeString& iDictionaryName, const VYNUnicodeString& iEntryName);
  void selectDictionaryLine(const VYNUnicodeString& iDisplayName) const;
  void showEntry(const VYNLQBrowserCompositeType_var& iEntry, const VYNUnicodeString& iSubSection,
                 bool iDescribeMissing);
  void refillAttributes(VYNLQBrowserFeatureType& ioFeatureType);
  void step(int iBy);
  static void disable(VYNDlgPushButton* iButton);
  static void enable(VYNDlgPushButton* iButton);

  const Rules& _rules;
  State _state;
  Hooks _hooks;
  Controls _controls;
};

#endif
