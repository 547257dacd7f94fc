#ifndef VYNLqeTypeWizard_H
#define VYNLqeTypeWizard_H

#include <vector>

#include "VYNDialog.h"
#include "VYNHandle.h"
#include "VYNIType.h"
#include "VYNNotification.h"
#include "VYNPymMethodDictionary.h"
#include "VYNUnicodeString.h"

/// Sent by the type wizard to its father command when the user chooses the selected type.
class VYNLqeTypeChosenNotification : public VYNNotification {
  VYN_DECLARE_CLASS
 public:
  VYNLqeTypeChosenNotification();

 protected:
  ~VYNLqeTypeChosenNotification() override;
};

/// Sent by the type wizard to its father command when the user chooses the selected attribute.
class VYNLqeAttributeChosenNotification : public VYNNotification {
  VYN_DECLARE_CLASS
 public:
  VYNLqeAttributeChosenNotification();

 protected:
  ~VYNLqeAttributeChosenNotification() override;
};

/// Sent by the type wizard to its father command when the user chooses the selected method.
class VYNLqeMethodChosenNotification : public VYNNotification {
  VYN_DECLARE_CLASS
 public:
  VYNLqeMethodChosenNotification();

 protected:
  ~VYNLqeMethodChosenNotification() override;
};

/// The literals editor's type wizard: a small dialog in which the user picks a type of the
/// open knowledge base, then one of its attributes or one of its methods, and chooses one of
/// the three.
///
/// Controls (titles from the resource catalog "VYNLqeTypeWizard", keys "<control>.Title"):
///
/// - "typeList": every type that a package declares, sorted by name. Selecting one fills
///   the two other lists.
/// - "attributeList": the attribute names of the selected type and of its super types,
///   nearest type first, each type's in declaration order; a name comes once, from the
///   nearest type that declares it.
/// - "methodList": the signature texts of the listed methods (kind 2, flag bit 0x40 or 0x80,
///   available, named) whose object (first argument) is the selected type or one of its
///   super types, nearest type first, package by package in declaration order.
/// - "chooseType", "chooseAttribute", "chooseMethod": send the type-, attribute- and
///   method-choice notification to the father command. Each is sensitive only while its
///   list has a selection. A double click on a line of a list chooses it too.
/// - "close": like closing the window, sends the toolkit's window-close notification from
///   the wizard itself, so that it reaches the father command. The wizard never destroys
///   itself: whoever listens to its closing does.
///
/// The knowledge base is read when the wizard is built; the wizard keeps references on the
/// types and signatures it lists until it is destroyed.
class VYNLqeTypeWizard : public VYNDlgDialog {
  VYN_DECLARE_CLASS
 public:
  /// The wizard, named "VYNLqeTypeWizard", as a child of `parent`. Its controls are made by Build.
  explicit VYNLqeTypeWizard(VYNDlgWindow* parent);
  ~VYNLqeTypeWizard() override;

  /// Makes the controls and lists the types of the open knowledge base (none when none is
  /// open). A second call does nothing.
  void Build() override;
  /// Level 0: "VYNLqeTypeWizard"; higher levels: those of the dialog window.
  const char* GetResourceFilename(int level) const override;

  /// The wizard's notification objects, one of each for its whole life; no reference is added.
  VYNNotification* GetTypeChosenNotification() { return OwnNotification<VYNLqeTypeChosenNotification>(); }
  VYNNotification* GetAttributeChosenNotification() {
    return OwnNotification<VYNLqeAttributeChosenNotification>();
  }
  VYNNotification* GetMethodChosenNotification() { return OwnNotification<VYNLqeMethodChosenNotification>(); }

  /// The selected type, or null.
  VYNIType_var GetSelectedType() const;
  /// The selected attribute, or null. The pointer stays valid until the selected type changes.
  const VYNAttributeInfos* GetSelectedAttribute() const;
  /// The selected method, or null.
  VYNIPymSignature_var GetSelectedMethod() const;

  /// Selects the listed type named `token` and shows its attributes and methods; a token that
  /// names no listed type, or the type already selected, changes nothing.
  void OnStringSelection(const VYNUnicodeString& token);
  /// The same for an object that offers VYNIType; any other object changes nothing.
  void OnObjectSelection(const VYNBaseUnknown_var& object);

 private:
  struct Method {
    VYNIPymSignature_var signature;
    VYNIType_var object;
  };

  void listTypes();
  void selectType(int row);
  void showSelectedType();
  void updateButtons();

  void onTypeSelect(VYNCommand*, VYNNotification*, void*);
  void onMemberSelect(VYNCommand*, VYNNotification*, void*);
  void onChooseType(VYNCommand*, VYNNotification*, void*);
  void onChooseAttribute(VYNCommand*, VYNNotification*, void*);
  void onChooseMethod(VYNCommand*, VYNNotification*, void*);
  void onClose(VYNCommand*, VYNNotification*, void*);

  VYNDlgSelectorList* _typeList = nullptr;
  VYNDlgSelectorList* _attributeList = nullptr;
  VYNDlgSelectorList* _methodList = nullptr;
  VYNDlgPushButton* _chooseType = nullptr;
  VYNDlgPushButton* _chooseAttribute = nullptr;
  VYNDlgPushButton* _chooseMethod = nullptr;

  // Each parallel to the lines of its list.
  std::vector<VYNIType_var> _types;
  std::vector<VYNAttributeInfos> _attributes;
  std::vector<VYNIPymSignature_var> _shownMethods;
  // Every listed method of the knowledge base with the type of its object.
  std::vector<Method> _methods;
  // The type that the attribute and method lists show.
  VYNIType_var _shownType;
};

#endif
