#include "VYNAppScreenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QPixmap>
#include <QWidget>

#include "VYNAppWindow.h"
#include "VYNCallbackManager.h"
#include "VYNDialog.h"
#include "VYNDialogToolkit.h"
#include "VYNFileBeneath.h"
#include "VYNFormulaDialog.h"
#include "VYNLQEditorDlg.h"
#include "VYNLQToolbarDlg.h"
#include "VYNQtToolkit.h"

namespace {

constexpr const char* sampleFormula = "Result = Hole.Diameter * 2 + ";

VYNDlgWindow* openWindow(const char* dialogName) {
  for (VYNDlgWindow* window : VYNDialogToolkit::OpenWindows())
    if (window->GetName() == dialogName) return window;
  return nullptr;
}

template <class Control>
Control* child(VYNDialog* parent, const char* name) {
  return parent == nullptr ? nullptr : dynamic_cast<Control*>(parent->FindChild(name));
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

QStringList VYNTakeScreenshots(VYNAppWindow& window, const QString& folder, QString& error) {
  QStringList written;
  if (!QDir().mkpath(folder)) {
    error = QObject::tr("cannot make the folder %1").arg(folder);
    return written;
  }
  // Each picture is written below the folder's descriptor, through a temporary file renamed
  // into place: a link found under a picture's name is replaced, never followed.
  VYNBeneathProblem problem = VYNBeneathProblem::None;
  const std::optional<VYNFolderBeneath> target = VYNFolderBeneath::Open(folder.toStdString(), problem);
  if (!target) {
    error = QObject::tr("cannot open the folder %1").arg(folder);
    return written;
  }
  VYNQtToolkit& toolkit = window.Toolkit();
  VYNFormulaDialog* formula = window.Formula();
  if (formula == nullptr) {
    error = QObject::tr("no knowledge base is open");
    return written;
  }
  auto save = [&](QWidget* widget, const char* file) {
    if (widget == nullptr) {
      error = QObject::tr("nothing to show for %1").arg(file);
      return;
    }
    settle();
    const QString path = QDir(folder).absoluteFilePath(file);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::string failure = "cannot encode the picture";
    if (widget->grab().save(&buffer, "PNG")) failure = target->WriteFile(file, std::string_view(png.constData(), png.size()));
    if (!failure.empty()) {
      error = QObject::tr("cannot write %1: %2").arg(path, QString::fromStdString(failure));
      return;
    }
    written << path;
  };
  auto act = [&](auto action) { toolkit.RunUserAction(action); };

  window.resize(980, 320);
  // The docks that extensions add get room enough to read.
  const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
  window.resizeDocks(docks, QList<int>(docks.size(), 260), Qt::Horizontal);
  act([formula] {
    VYNCallbackScope scope;
    formula->Editor()->SetText(sampleFormula, 0);
    formula->Editor()->SetInternalText(sampleFormula, 1, 0, 1);
    formula->Editor()->SetCurseur(-1);
  });
  save(&window, "formula.png");

  act([formula] {
    VYNUser::MoveCaret(formula->Editor(), 13);
    VYNUser::Press(child<VYNDlgPushButton>(formula->Toolbar(), "browser"));
  });
  if (VYNDlgWindow* browser = openWindow("VYNLQBrowserDlg")) {
    act([browser] {
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, "dicoList"), "Part Design");
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, "sectionList"), "Hole");
      VYNUser::PickText(child<VYNDlgSelectorList>(browser, "subSectionList"), "Diameter");
    });
    QWidget* shown = toolkit.WindowWidgetOf(browser);
    if (shown != nullptr) shown->resize(860, 480);
    save(shown, "browser.png");
    act([browser] { VYNUser::Close(browser); });
  } else {
    error = QObject::tr("the dictionary browser did not open");
  }

  act([formula] { VYNUser::Press(child<VYNDlgPushButton>(formula->Toolbar(), "browser2")); });
  if (VYNDlgWindow* wizard = openWindow("VYNLqeTypeWizard")) {
    act([wizard] {
      VYNUser::PickText(child<VYNDlgSelectorList>(wizard, "typeList"), "Hole");
      VYNUser::PickText(child<VYNDlgSelectorList>(wizard, "attributeList"), "Diameter");
    });
    QWidget* shown = toolkit.WindowWidgetOf(wizard);
    if (shown != nullptr) shown->resize(760, 420);
    save(shown, "wizard.png");
    act([wizard] { VYNUser::Close(wizard); });
  } else {
    error = QObject::tr("the type wizard did not open");
  }

  window.ChooseType();
  if (VYNDlgWindow* chooser = openWindow("VYNLQBrowserTypeDlg")) {
    act([chooser] {
      VYNUser::PickText(child<VYNDlgSelectorList>(chooser, "dicoList"), "Part Design");
      VYNUser::PickText(child<VYNDlgSelectorList>(chooser, "sectionList"), "Hole");
    });
    QWidget* shown = toolkit.WindowWidgetOf(chooser);
    if (shown != nullptr) shown->resize(640, 420);
    save(shown, "type-chooser.png");
    act([chooser] { VYNUser::PressCancel(dynamic_cast<VYNFrmDialog*>(chooser)); });
  } else {
    error = QObject::tr("the type chooser did not open");
  }
  settle();
  return written;
}
