#ifndef VYNAppScreenshots_H
#define VYNAppScreenshots_H

#include <QString>
#include <QStringList>

class VYNAppWindow;

/// Shows the formula window with a sample formula, the dictionary browser on an entry with
/// attributes, the type wizard and the type chooser, one after the other, and saves one PNG
/// of each in `folder` (made when missing): formula.png, browser.png, wizard.png,
/// type-chooser.png. Answers the files written; `error` says what failed when one is missing.
QStringList VYNTakeScreenshots(VYNAppWindow& window, const QString& folder, QString& error);

#endif
