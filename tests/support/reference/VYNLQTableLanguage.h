#ifndef VYNLQTableLanguage_H
#define VYNLQTableLanguage_H

// The language's answers by their first definition: each type's whole table of members, its
// own then each base's, one per key, built at the type's first use. The tests compare the
// language with it; it answers the same questions with the same types.

#include "VYNLQReferenceLanguage.h"

class VYNLQTableLanguage {
 public:
  explicit VYNLQTableLanguage(const VYNLQReferenceIndex& index,
                              std::function<std::string(const VYNLQReferenceItem&)> helpIds = {});
  VYNLQTableLanguage(const VYNLQTableLanguage&) = delete;
  VYNLQTableLanguage& operator=(const VYNLQTableLanguage&) = delete;
  ~VYNLQTableLanguage();

  const VYNLQReferenceIndex& Index() const { return _index; }
  VYNLQResolution Resolve(const VYNUnicodeString& text, int caret) const;
  VYNLQCompletionList Complete(const VYNUnicodeString& text, int caret, std::size_t limit = 100) const;
  std::optional<VYNLQSignatureHelp> SignatureHelp(const VYNUnicodeString& text, int caret) const;
  std::optional<VYNLQHover> Hover(const VYNUnicodeString& text, int position) const;
  std::optional<VYNLQDefinition> Definition(const VYNUnicodeString& text, int position) const;
  std::vector<VYNLQMemberWarning> Lint(const VYNUnicodeString& text) const;
  std::string HelpId(const VYNLQReferenceItem& item) const;

 private:
  struct Words;
  struct Engine;
  const VYNLQReferenceIndex& _index;
  std::function<std::string(const VYNLQReferenceItem&)> _helpIds;
  const Words* _words;
  std::unique_ptr<Engine> _engine;
};

#endif
