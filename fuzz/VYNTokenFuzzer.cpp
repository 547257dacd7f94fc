// Any text and caret: the editor answers a token in both modes and survives insertions with
// the caret marker. The first two bytes place the selection, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VYNApplicationFrame.h"
#include "VYNDialog.h"
#include "VYNLQEditorDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const VYNUnicodeString text(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
  auto* editor = new VYNLQEditorDlg(VYNApplicationFrame::GetFrame()->GetMainWindow(), "editor", 0);
  editor->SetText(text, 0);
  editor->SetInternalText(text, 1, 0, 1);
  const int length = text.GetLengthInChar() + 1;
  editor->SetSelection(data[0] % length, data[1] % length);
  VYNUnicodeString token;
  editor->GetTokenBelowCursor(token, 0);
  editor->GetTokenBelowCursor(token, 1);
  editor->AddText("f(Mets_toi_la_petit_curseur)");
  editor->Undo();
  editor->Redo();
  VYNApplicationFrame::DestroyFrame();
  return 0;
}
