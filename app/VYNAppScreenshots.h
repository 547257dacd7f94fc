#ifndef VYNAppScreenshots_H
#define VYNAppScreenshots_H

#include <QString>
#include <QStringList>

class QWidget;
class VYNAppWindow;

/// Shows the formula window with a sample formula, the dictionary browser on an entry with
/// attributes, the type wizard and the type chooser, one after the other, and saves one PNG
/// of each in `folder` (made when missing): formula.png, browser.png, wizard.png,
/// type-chooser.png. Answers the files written; `error` says what failed when one is missing.
///
/// When `fit` is given, each window is also checked as VYNFitProblems does, and its problems
/// are added there, each line beginning with the picture's name.
QStringList VYNTakeScreenshots(VYNAppWindow& window, const QString& folder, QString& error,
                               QStringList* fit = nullptr);

/// What does not fit in a shown window, one line each: a control that lies (partly) outside
/// the window; a label, button or list line whose text, measured with the widget's font, is
/// wider than the widget gives it; a list less than twelve lines tall; a dock narrower than
/// its title; a formula editor narrower than 60 columns.
QStringList VYNFitProblems(QWidget* window);

#endif
