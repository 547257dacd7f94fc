#include "VYNLQEditorDlg.h"

#include <algorithm>
#include <utility>

#include "VYNLQBrowserDlg.h"
#include "VYNLQBrowserNames.h"

namespace {

using VYNLQBrowserNames::kCaretMarker;
using VYNLQBrowserNames::kCaretMarkerLength;
constexpr int kUndoLogCap = 100;

// Each event is a notification class of its own, registered when the module is loaded so
// that a lookup by name finds it before the editor is first used.
const VYNMetaObject* eventClass(const char* iName) {
  if (const VYNMetaObject* found = fct_RetrieveMetaObject(iName)) return found;
  return VYNMetaObject::Register(iName, VYNMetaKind::Implementation, VYNNotification::MetaObject(), "VYNNull",
                                 "Morvane", sizeof(VYNNotification));
}

[[maybe_unused]] const char* const kEventsRegisteredAtLoad[] = {VYNLQEditorDlg::EditorModify(),
                                                                 VYNLQEditorDlg::SelectionChange()};

// The characters whose typing ends a word, and so records an undo step.
bool endsWord(const VYNUnicodeString& iCharacter) {
  static const char* const kWordEnds[] = {" ", "\t", "\n", "\r", "<", ">", "=", ".",
                                          ";", "\"", "\\", "{", "}", "(", ")"};
  for (const char* end : kWordEnds) {
    if (iCharacter == end) return true;
  }
  return false;
}

// Token separators, tested on the one-byte form of a character (0 for any non-ASCII one).
bool separatesTokens(VYNUnicodeChar iCharacter, bool iMemberPath) {
  switch (iCharacter.ConvertToChar()) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '#': case '(': case ')': case '*':
    case '+': case ',': case '-': case '/': case ':': case ';': case '=': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    case '\'': case '.': case '\\':
      return !iMemberPath;
    default:
      return false;
  }
}

int countBackquotes(const VYNUnicodeString& iText, int iFrom, int iTo) {
  int count = 0;
  for (int position = std::max(iFrom, 0); position < iTo; ++position) {
    if (iText[position].Code() == U'`') ++count;
  }
  return count;
}

// The line of `iText` that holds `ioPosition`, which becomes the column in it, and where the
// line starts (`oLineStart`); "" for a position out of the text. Lines end at a line feed, and
// are expected to end with a carriage return and a line feed: both are cut.
VYNUnicodeString lineFromPos(const VYNUnicodeString& iText, int& ioPosition, int& oLineStart) {
  const int length = iText.GetLengthInChar();
  oLineStart = 0;
  if (ioPosition < 0 || ioPosition > length) return VYNUnicodeString();
  int lineStart = 0;
  int column = ioPosition;
  for (;;) {
    const int feed = iText.SearchSubString("\n", lineStart, 1);
    if (feed < 0) {
      ioPosition = column;
      oLineStart = lineStart;
      return iText.SubString(lineStart, length - lineStart);
    }
    const int offset = feed - lineStart;
    if (offset > column) {
      ioPosition = column;
      oLineStart = lineStart;
      return iText.SubString(lineStart, offset - 1);
    }
    lineStart = feed + 1;
    column -= offset + 1;
  }
}

}  // namespace

bool VYNLQEditorDlg::SeparatesTokens(VYNUnicodeChar iCharacter, int iMemberPath) {
  return separatesTokens(iCharacter, iMemberPath != 0);
}

VYNLQEditorDlg::VYNLQEditorDlg(VYNDialog* iParent, const VYNString& iName, unsigned long long iStyle)
    : VYNDlgEditor(iParent, iName, iStyle) {
  AddAnalyseNotificationCB(this, GetEditModifyNotification(), &VYNLQEditorDlg::onEditorModifyNotification2, nullptr);
  AddAnalyseNotificationCB(this, GetEditSelectionChangeNotification(),
                           &VYNLQEditorDlg::onEditorSelectionChangeNotification2, nullptr);
  // Sending the availability notification to the editor itself would otherwise go on up the
  // father chain and reach the parent a second time; analysing it here ends that walk.
  AddAnalyseNotificationCB(this, VYNLqeUndoRedoAvailabilityChanged::ClassName(),
                           VYNCommandCallback([](VYNCommand*, VYNNotification*, void*) {}), nullptr);
  SetVerifyCallback(EditorVerifyCallback, this);
  _undoRedoNotification = new VYNLqeUndoRedoAvailabilityChanged;
  _undoRedoNotification->_undoAvailable = 0;
  _undoRedoNotification->_redoAvailable = 0;
  _undoRedoMode = 1;
  _undoLog = new VYNListValVYNUnicodeString;
  _redoLog = new VYNListValVYNUnicodeString;
}

VYNLQEditorDlg::~VYNLQEditorDlg() {
  for (int position = _modificationLog.Size(); position >= 1; --position) {
    delete static_cast<VYNUnicodeString*>(_modificationLog[position]);
  }
  _modificationLog.RemoveAll();
  if (VYNLQBrowserDlg* browser = std::exchange(_browser, nullptr)) browser->SetInsertionEditor(nullptr);
  if (_undoRedoNotification != nullptr) _undoRedoNotification->Release();
  _undoRedoNotification = nullptr;
  delete _undoLog;
  _undoLog = nullptr;
  delete _redoLog;
  _redoLog = nullptr;
}

void VYNLQEditorDlg::notifyAvailability() {
  SendNotification(GetFather(), _undoRedoNotification);
  SendNotification(this, _undoRedoNotification);
}

void VYNLQEditorDlg::SetInternalText(const VYNUnicodeString& iText, unsigned char iNewStep, unsigned char iReplaceLast,
                                     unsigned char iClearUndoLog) {
  if (_initialTextTaken == 0) _initialText = iText;
  _initialTextTaken = 1;
  _internalText = iText;
  if (_undoRedoMode == 0 || _undoRedoNotification == nullptr) return;
  // A formula that starts empty records its first change at once, separator or not.
  if (iNewStep == 0 && !(_undoLog->Size() == 1 && (*_undoLog)[1] == "")) return;

  if (iClearUndoLog != 0) {
    _undoLog->RemoveAll();
    _redoLog->RemoveAll();
    _undoRedoNotification->_undoAvailable = 0;
    _undoRedoNotification->_redoAvailable = 0;
  } else if (iReplaceLast != 0 && _undoLog->Size() > 0) {
    _undoLog->RemovePosition(_undoLog->Size());
  }
  if (_undoLog->Size() > 0 && (*_undoLog)[_undoLog->Size()] == iText) return;
  if (_undoLog->Size() == 1) _undoRedoNotification->_undoAvailable = 1;
  _undoLog->Append(iText);
  // Once per recording: the entry that Redo appends untrimmed may leave the log at the cap.
  if (_undoLog->Size() >= kUndoLogCap) _undoLog->RemovePosition(1);
  notifyAvailability();
}

VYNUnicodeString VYNLQEditorDlg::GetInternalText() const { return _internalText.IsEmpty() ? GetText() : _internalText; }

unsigned char VYNLQEditorDlg::ContainsChanges() const { return _initialText != _internalText ? 1 : 0; }

void VYNLQEditorDlg::Undo() {
  if (_undoRedoMode == 0 || _undoRedoNotification == nullptr || _undoLog->Size() == 0) return;
  _redoLog->Append(_internalText);
  if ((*_undoLog)[_undoLog->Size()] == _internalText) _undoLog->RemovePosition(_undoLog->Size());
  if (_undoLog->Size() > 0) {
    const VYNUnicodeString previous = (*_undoLog)[_undoLog->Size()];
    _undoLog->RemovePosition(_undoLog->Size());
    _undoRedoNotification->_undoAvailable = _undoLog->Size() > 0 ? 1 : 0;
    // Shown before it is recorded: SetText runs no verify hook, which would empty the redo log.
    SetText(previous, 0);
    _undoRedoNotification->_redoAvailable = 1;
    SetInternalText(previous, 1, 0, 0);
  } else {
    _undoRedoNotification->_undoAvailable = 0;
  }
  notifyAvailability();
}

void VYNLQEditorDlg::Redo() {
  if (_undoRedoMode == 0 || _undoRedoNotification == nullptr || _redoLog->Size() == 0) return;
  if (_undoLog->Size() == 0 || (*_undoLog)[_undoLog->Size()] != _internalText) _undoLog->Append(_internalText);
  _undoRedoNotification->_undoAvailable = 1;
  const VYNUnicodeString next = (*_redoLog)[_redoLog->Size()];
  _redoLog->RemovePosition(_redoLog->Size());
  _undoRedoNotification->_redoAvailable = _redoLog->Size() > 0 ? 1 : 0;
  SetText(next, 0);
  SetInternalText(next, 1, 0, 0);
  notifyAvailability();
}

void VYNLQEditorDlg::FlushRedoLog() {
  if (_undoRedoMode == 0 || _undoRedoNotification == nullptr) return;
  _redoLog->RemoveAll();
  _undoRedoNotification->_redoAvailable = 0;
  notifyAvailability();
}

void VYNLQEditorDlg::SetUndoRedoMode(unsigned char iMode) {
  _undoRedoMode = iMode;
  SetInternalText(_internalText, 1, 0, 0);
}

void VYNLQEditorDlg::AddText(const VYNUnicodeString& iText) {
  const int marker = iText.SearchSubString(kCaretMarker, 0, 1);
  int start = 0;
  int end = 0;
  GetSelection(start, end);
  if (start > end) std::swap(start, end);
  const int firstLine = GetFirstLine();
  VYNUnicodeString text = GetText();

  const int length = text.GetLengthInChar();
  if (end > 0 && start != end && end <= length) {
    text.ReplaceSubString(start, end - start, iText);
  } else {
    start = std::min(start, length);
    text.Insert(start, iText);
  }
  int caret = start + iText.GetLengthInChar();
  if (marker >= 0) {
    text.ReplaceSubString(start + marker, kCaretMarkerLength, "");
    caret = start + marker;
  }
  ReplaceTextAsEdit(text);
  SetCurseur(caret);
  SetFirstLine(firstLine);
}

void VYNLQEditorDlg::ReplaceTextAsEdit(const VYNUnicodeString& iNewText) {
  SetInternalText(GetText(), 1, 0, 0);
  SetText(iNewText, 0);
  FlushRedoLog();
  SetInternalText(iNewText, 1, 0, 0);
}

void VYNLQEditorDlg::SetCurseur(int iPosition) {
  const int length = GetText().GetLengthInChar();
  if (iPosition == -1 || iPosition >= length) iPosition = length;
  SetSelection(iPosition, iPosition);
}

void VYNLQEditorDlg::SetBrowser(VYNLQBrowserDlg* iBrowser, int iFromBrowser) {
  if (_browser != nullptr && _browser != iBrowser && iFromBrowser == 0) _browser->SetInsertionEditor(nullptr);
  _browser = iBrowser;
}

void VYNLQEditorDlg::LogModificationForUndoRedo(const VYNUnicodeString& iText) {
  if (_modificationIndex == 0) {
    _modificationLog.Append(new VYNUnicodeString(GetText()));
  } else if (*static_cast<VYNUnicodeString*>(_modificationLog[_modificationLog.Size()]) != iText) {
    _modificationLog.Append(new VYNUnicodeString(iText));
  }
  _modificationIndex = _modificationLog.Size();
}

const char* VYNLQEditorDlg::EditorModify() {
  static const char* const name = eventClass("VYNLQEditorDlgEditorModifyEvt")->Name();
  return name;
}

const char* VYNLQEditorDlg::SelectionChange() {
  static const char* const name = eventClass("VYNLQEditorDlgSelectionChangeEvt")->Name();
  return name;
}

void VYNLQEditorDlg::onEditorModifyNotification2(VYNCommand*, VYNNotification*, void*) {
  GetCallbackManager()->DispatchCallbacks(EditorModify(), nullptr, nullptr);
}

void VYNLQEditorDlg::onEditorSelectionChangeNotification2(VYNCommand*, VYNNotification* iNotification, void*) {
  GetCallbackManager()->DispatchCallbacks(SelectionChange(), nullptr, nullptr);
  SendNotification(GetFather(), iNotification);
}

// --- Token under the caret ---------------------------------------------------------------------

void VYNLQEditorDlg::GetTokenBelowCursor(VYNUnicodeString& oToken, int iMemberPath) {
  const bool memberPath = iMemberPath != 0;
  const VYNUnicodeString text = GetInternalText();
  const int length = text.GetLengthInChar();
  int start = 0;
  int end = 0;
  GetSelection(start, end);
  // The selection belongs to the displayed text, which may be longer than the internal one.
  int begin = std::clamp(std::max(start, end), 0, length);
  int stop = std::clamp(std::min(start, end), 0, length);

  if (memberPath) {
    VYNUnicodeString quoted = GetTokenBetweenQuotes(text, begin);
    if (!quoted.IsEmpty()) {
      oToken = quoted;
      return;
    }
  }

  while (begin > 0) {
    --begin;
    const VYNUnicodeChar character = text[begin];
    if (memberPath && character.ConvertToChar() == '>') {
      if (begin > 0 && text[begin - 1].ConvertToChar() == '-') {
        --begin;
        stop -= 2;
        continue;
      }
      ++begin;
      break;
    }
    if (memberPath && character.ConvertToChar() == '.') {
      --stop;
      continue;
    }
    if (separatesTokens(character, memberPath)) {
      ++begin;
      break;
    }
  }

  stop = std::max(stop, 0);
  while (stop < length && !separatesTokens(text[stop], memberPath)) ++stop;

  oToken = stop > begin ? text.SubString(begin, stop - begin) : VYNUnicodeString();
  const int tokenLength = oToken.GetLengthInChar();
  if (memberPath && tokenLength > 0 && oToken[tokenLength - 1].ConvertToChar() == '.') {
    oToken = oToken.SubString(0, tokenLength - 1);
  }
}

VYNUnicodeString VYNLQEditorDlg::GetTokenBetweenQuotes(const VYNUnicodeString& iText, int iPosition) const {
  int start = 0;
  const int length = FindTokenBetweenQuotes(iText, iPosition, start);
  return length > 0 ? iText.SubString(start, length) : VYNUnicodeString();
}

int VYNLQEditorDlg::FindTokenBetweenQuotes(const VYNUnicodeString& iText, int iPosition, int& oStart) {
  oStart = 0;
  if (iPosition < 0 || iPosition > iText.GetLengthInChar()) return 0;
  int column = iPosition;
  int lineStart = 0;
  const VYNUnicodeString line = lineFromPos(iText, column, lineStart);
  const int lineLength = line.GetLengthInChar();
  // A caret just before a line feed alone stands at column -1 of the next line: nothing
  // counts as before it, so it is inside no name.
  const int before = countBackquotes(line, 0, std::min(column, lineLength));
  const int after = countBackquotes(line, column, lineLength);
  if (before % 2 == 0 || after % 2 == 0) return 0;

  // Both searches may include the character at their start, so a caret next to a backquote
  // can find that one backquote twice; the answer is then that backquote alone.
  const int open = line.SearchSubString("`", lineLength - column - 1, 2);
  const int close = line.SearchSubString("`", column - 1, 1);
  if (open < 0 || close < 0 || close < open) return 0;
  oStart = lineStart + open;
  return close - open + 1;
}

VYNUnicodeString VYNLQEditorDlg::GetLineFromPos(const VYNUnicodeString& iText, int& ioPosition) const {
  int lineStart = 0;
  return lineFromPos(iText, ioPosition, lineStart);
}

// --- Verify hook -------------------------------------------------------------------------------

int EditorVerifyCallback(const VYNUnicodeString& iNewText, void* iClientData) {
  if (iClientData == nullptr) return 0;
  auto* editor = static_cast<VYNLQEditorDlg*>(iClientData);
  int start = 0;
  int end = 0;
  editor->GetSelection(start, end);
  const VYNUnicodeString oldText = editor->_internalText.IsEmpty() ? editor->GetText() : editor->_internalText;
  // The first edit of a text that was only shown makes what was shown the initial text.
  if (editor->_initialTextTaken == 0) {
    editor->_initialText = oldText;
    editor->_initialTextTaken = 1;
  }

  if (iNewText.GetLengthInChar() != oldText.GetLengthInChar() || iNewText != oldText) {
    editor->FlushRedoLog();
    const bool newStep = (start == 0 && end == 0) || endsWord(iNewText.SubString(start - 1, 1));
    editor->SetInternalText(iNewText, newStep ? 1 : 0, 0, 0);
  }

  editor->GetCallbackManager()->DispatchCallbacks(VYNLQEditorDlg::SelectionChange(), nullptr, nullptr);
  return 1;
}
