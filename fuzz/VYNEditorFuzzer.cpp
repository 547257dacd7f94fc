// A user at the formula editor: the input is a sequence of keystrokes and moves (typing,
// backspace, caret, selection, pastes with and without the caret marker, undo, redo, token
// queries) on a text that the input also gives.
//
// Invariants, after every step: the internal text is the text shown; undo followed at once by
// redo gives back the text from before the undo; the token under the caret is a piece of the
// text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "VYNApplicationFrame.h"
#include "VYNCallbackManager.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFuzzSupport.h"
#include "VYNLQEditorDlg.h"

namespace {

constexpr const char* kWords[] = {"Mets_toi_la_petit_curseur", " ", ".", "->", "(", ")", "\"", "\n", "=", "a", "Hole", "é"};

VYNUnicodeString Piece(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return VYNUnicodeString(in.PickValueInArray(kWords));
  return VYNUnicodeString(in.ConsumeRandomLengthString(12));
}

bool Contains(const VYNUnicodeString& text, const VYNUnicodeString& piece) {
  return piece.IsEmpty() || text.ConvertToChar().find(piece.ConvertToChar()) != std::string::npos;
}

void CheckShownIsInternal(VYNLQEditorDlg* editor) { VYN_FUZZ_CHECK(editor->GetInternalText() == editor->GetText()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  auto* editor = new VYNLQEditorDlg(VYNApplicationFrame::GetFrame()->GetMainWindow(), "editor", 0);
  const VYNUnicodeString initial(in.ConsumeRandomLengthString(48));
  editor->SetText(initial, 0);
  editor->SetInternalText(initial, 1, 0, 1);
  CheckShownIsInternal(editor);

  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    const int length = editor->GetText().GetLengthInChar();
    switch (in.ConsumeIntegralInRange(0, 8)) {
      case 0:
        VYNUser::Type(editor, Piece(in));
        break;
      case 1:
        VYNUser::Erase(editor);
        break;
      case 2:
        VYNUser::MoveCaret(editor, in.ConsumeIntegralInRange(0, length));
        break;
      case 3:
        VYNUser::Select(editor, in.ConsumeIntegralInRange(0, length), in.ConsumeIntegralInRange(0, length));
        break;
      case 4: {
        VYNCallbackScope scope;
        editor->AddText(Piece(in) + (in.ConsumeBool() ? "Mets_toi_la_petit_curseur" : "") + Piece(in));
        break;
      }
      case 5: {
        const VYNUnicodeString before = editor->GetInternalText();
        const bool undoable = editor->GetUndoRedoAvailNotification()->_undoAvailable != 0;
        VYNCallbackScope scope;
        editor->Undo();
        CheckShownIsInternal(editor);
        if (!undoable) break;
        editor->Redo();
        VYN_FUZZ_CHECK(editor->GetInternalText() == before);
        break;
      }
      case 6: {
        VYNCallbackScope scope;
        editor->Undo();
        break;
      }
      case 7: {
        VYNCallbackScope scope;
        editor->Redo();
        break;
      }
      default: {
        VYNUnicodeString token;
        editor->GetTokenBelowCursor(token, 0);
        VYN_FUZZ_CHECK(Contains(editor->GetText(), token));
        editor->GetTokenBelowCursor(token, 1);
        VYN_FUZZ_CHECK(Contains(editor->GetText(), token));
        break;
      }
    }
    CheckShownIsInternal(editor);
  }
  VYNApplicationFrame::DestroyFrame();
  return 0;
}
