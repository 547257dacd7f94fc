// Timings of a paste into the formula editor: one edit through the editor's verify hook,
// headless (the toolkit's paste, as vynlq-drive's "paste" makes it) and through the Qt
// widget offscreen (Edit › Paste of the clipboard), for texts of 20,000 characters to 10 MB.
// Through the window, a formula beyond the bound of a paste (1,048,576 characters) is refused
// before the editor sees it: the 10 MB case times that refusal. Not part of the test suite:
//   build/bin/VYNPasteBenchmarks
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <memory>
#include <string>

#include "VYNApplicationFrame.h"
#include "VYNCallbackManager.h"
#include "VYNDialogToolkit.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNQtToolkit.h"

namespace {

// A formula text of `length` characters: words, separators and a line end now and then.
std::u32string formulaText(std::size_t length) {
  static const std::u32string piece = U"Hole.Diameter * 2 + `Pad 1`.Length - 1;\n";
  std::u32string text;
  text.reserve(length);
  while (text.size() < length) text += piece;
  text.resize(length);
  return text;
}

// The embedding formula dialog of a session, with an empty formula before each paste.
class Formula {
 public:
  Formula() : _dialog(new VYNFormulaDialog(VYNApplicationFrame::GetFrame()->GetMainWindow())) {}
  ~Formula() { VYNApplicationFrame::DestroyFrame(); }
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;
  VYNLQEditorDlg* Editor() const { return _dialog->Editor(); }
  void Empty() const {
    VYNCallbackScope scope;
    Editor()->SetText(VYNUnicodeString(), 0);
    Editor()->SetInternalText(VYNUnicodeString(), 1, 0, 1);
    Editor()->SetCurseur(-1);
  }

 private:
  VYNFormulaDialog* _dialog;
};

void BM_PasteHeadless(benchmark::State& state) {
  const VYNUnicodeString pasted(formulaText(static_cast<std::size_t>(state.range(0))));
  Formula formula;
  for (auto _ : state) {
    state.PauseTiming();
    formula.Empty();
    state.ResumeTiming();
    benchmark::DoNotOptimize(VYNUser::Paste(formula.Editor(), pasted));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PasteHeadless)->Arg(20000)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// For comparison: the same text typed as keystrokes, as a paste went before.
void BM_TypeHeadless(benchmark::State& state) {
  const VYNUnicodeString typed(formulaText(static_cast<std::size_t>(state.range(0))));
  Formula formula;
  for (auto _ : state) {
    state.PauseTiming();
    formula.Empty();
    state.ResumeTiming();
    benchmark::DoNotOptimize(VYNUser::Type(formula.Editor(), typed));
  }
}
BENCHMARK(BM_TypeHeadless)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PasteThroughTheWindow(benchmark::State& state) {
  const QString pasted = QString::fromStdU32String(formulaText(static_cast<std::size_t>(state.range(0))));
  VYNQtToolkit toolkit;
  toolkit.SetMessageListener([](const QString&) {});
  Formula formula;
  toolkit.Flush();
  QWidget* editor = toolkit.WidgetOf(formula.Editor());
  if (editor == nullptr) {
    state.SkipWithError("the editor has no widget");
    return;
  }
  QApplication::clipboard()->setText(pasted);
  for (auto _ : state) {
    state.PauseTiming();
    formula.Empty();
    QApplication::processEvents();
    state.ResumeTiming();
    VYNQtToolkit::EditAction(editor, VYNQtToolkit::Edit::Paste);
    // Until the window has shown it.
    QApplication::processEvents();
  }
  state.counters["taken"] = formula.Editor()->GetText().GetLengthInChar() == state.range(0) ? 1 : 0;
}
BENCHMARK(BM_PasteThroughTheWindow)->Arg(20000)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes about what it does not support.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
