// Any texts of a knowledge base in the application's text views, offscreen: the Find window's
// lines and tool tips, the "Used by" view's, and the controls' tool tips show them as written,
// never as rich text that could load an image or follow a link.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "VYNFuzzSupport.h"
#include "VYNLQReferenceIndex.h"
#include "VYNLQReferenceWidgets.h"
#include "VYNQtToolkit.h"

// Fontconfig, which Qt loads for its fonts, keeps its configuration to the end of the process
// on purpose; the leak checker is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "VYNTextViewFuzzer";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* made = new QApplication(argc, argv);
  return *made;
}

// Whether Qt, showing `toolTip` as it shows tool tips, makes an image, a link or anything but
// text of it.
bool showsOnlyText(const QString& toolTip) {
  if (!Qt::mightBeRichText(toolTip)) return true;
  QTextDocument document;
  document.setHtml(toolTip);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat format = fragment.fragment().charFormat();
      if (format.isImageFormat() || format.isAnchor() || format.objectType() != QTextFormat::NoObject) return false;
    }
  return document.allFormats().size() < 64;  // no table, list or frame made from the text
}

// The Find window's and the "Used by" view's lines show the texts as text. The events that the
// windows leave behind (deferred deletions among them) are handled before the next input, so
// that no input leaves memory to the next one and the leak checker need not scan the heap.
void checkViews(const VYNLQReferenceIndex& index, const std::string& name) {
  {
    VYNLQFindWindow find(index, [](const VYNLQReferenceItem&) {});
    find.Query()->setText("T");
    for (int row = 0; row < find.Results()->count(); ++row)
      VYN_FUZZ_CHECK(showsOnlyText(find.Results()->item(row)->toolTip()));

    VYNLQUsedByView usedBy(index, [](const VYNLQReferenceItem&) {});
    usedBy.ShowType(name);
    for (int branch = 0; branch < usedBy.topLevelItemCount(); ++branch)
      for (int leaf = 0; leaf < usedBy.topLevelItem(branch)->childCount(); ++leaf)
        VYN_FUZZ_CHECK(showsOnlyText(usedBy.topLevelItem(branch)->child(leaf)->toolTip(0)));
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  application();
  FuzzedDataProvider input(data, size);
  const std::string dictionary = input.ConsumeRandomLengthString(64);
  const std::string description = input.ConsumeRandomLengthString(256);
  const std::string name = "T" + input.ConsumeRandomLengthString(32);
  const std::string sub = "S" + input.ConsumeRandomLengthString(32);

  std::vector<VYNLQReferenceItem> items(2);
  items[0].kind = VYNLQReferenceKind::Type;
  items[0].dictionary = items[0].dictionaryInternal = dictionary;
  items[0].entry = items[0].name = items[0].typeName = name;
  items[0].description = description;
  items[1] = items[0];
  items[1].entry = items[1].name = items[1].typeName = sub;
  items[1].baseType = name;
  items[1].description = input.ConsumeRemainingBytesAsString();
  const std::unique_ptr<VYNLQReferenceIndex> index = VYNLQReferenceIndex::FromItems(items);
  checkViews(*index, name);

  const QString help = QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
  VYN_FUZZ_CHECK(showsOnlyText(VYNQtToolkit::PlainToolTip(help)));
  return 0;
}
