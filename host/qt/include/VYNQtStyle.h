#ifndef VYNQtStyle_H
#define VYNQtStyle_H

#include <QPalette>

class QApplication;

/// The application's look over the platform's style: a frame in the highlight colour around
/// the list or tree that has the focus (so that the keyboard's place shows even where no
/// line is picked), type-ahead that waits a second between keys, and a light or dark palette.
///
///   QApplication application(argc, argv);
///   VYNQtStyle::Apply(application, dark ? VYNQtStyle::Scheme::Dark : VYNQtStyle::Scheme::Desktop);
namespace VYNQtStyle {

enum class Scheme {
  Desktop,  ///< the desktop's colour scheme where the platform says it, else its palette
  Light,
  Dark,
};

void Apply(QApplication& application, Scheme scheme);

/// Whether the desktop asks for dark colours: the platform's colour scheme where Qt reads
/// it, or else a palette whose windows are darker than their text.
bool DesktopIsDark();

/// The palettes Apply sets for a scheme forced or asked for: every text colour is readable
/// on the background it is drawn on (a contrast ratio of at least 4.5).
QPalette LightPalette();
QPalette DarkPalette();

/// The contrast ratio of two colours, 1 to 21 (the web's accessibility guidelines' measure).
double Contrast(const QColor& a, const QColor& b);

}  // namespace VYNQtStyle

#endif
