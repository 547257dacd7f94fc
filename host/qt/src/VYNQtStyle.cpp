/*
 * Gives the application its look by wrapping a platform style in a proxy that adds a focus frame,
 * and by choosing a palette. Apply settles whether the look is dark, asking DesktopIsDark when the
 * scheme leaves it to the desktop, then installs the wrapped style and, where needed, one of two
 * fixed palettes. Both palettes go through make, which spreads nine colours over the palette's
 * roles. Contrast, built on luminance, decides whether a dark desktop's own palette can stay.
 */
#include "VYNQtStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <cmath>

namespace {

// Draws the focus frame of item views over what the platform's style draws.
class FocusFrameStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    // The base class has painted already, so the frame lies on top; other elements, and views
    // without the focus, keep the platform's look.
    if (element != CE_ShapedFrame || qobject_cast<const QAbstractItemView*>(widget) == nullptr || !widget->hasFocus())
      return;
    painter->save();
    QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path, so the path moves in by 1: in a 100 by 50
    // box it runs from (1, 1) to (99, 49) and the stroke stays inside.
    painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

double luminance(const QColor& colour) {
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QPalette make(const QColor& window, const QColor& text, const QColor& base, const QColor& alternate,
              const QColor& button, const QColor& highlight, const QColor& highlightedText, const QColor& disabled,
              const QColor& link) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, alternate);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, highlightedText);
  palette.setColor(QPalette::Link, link);
  palette.setColor(QPalette::LinkVisited, link);
  // setColor without a group fills every group, so the disabled and inactive exceptions must come
  // after the general colours.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, alternate);
  palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
  // A window in the background keeps its picked lines readable.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight.darker(115));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, highlightedText);
  return palette;
}

}  // namespace

namespace VYNQtStyle {

double Contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // Larger over smaller makes the order of the arguments irrelevant, and 0.05 keeps black from
  // dividing by zero: white on black gives 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette LightPalette() {
  return make(QColor(239, 239, 239), QColor(20, 20, 20), Qt::white, QColor(245, 245, 245), QColor(232, 232, 232),
              QColor(30, 90, 170), Qt::white, QColor(110, 110, 110), QColor(0, 80, 170));
}

QPalette DarkPalette() {
  return make(QColor(45, 45, 48), QColor(230, 230, 230), QColor(30, 30, 32), QColor(52, 52, 56), QColor(58, 58, 62),
              QColor(40, 95, 190), Qt::white, QColor(150, 150, 150), QColor(120, 180, 255));
}

bool DesktopIsDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
  if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
  // Reached on an older Qt or when the platform names no scheme; equal lightness counts as light.
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void Apply(QApplication& application, Scheme scheme) {
  // Typing a name into a list waits up to a second between keys.
  QApplication::setKeyboardInputInterval(1000);
  // Settled before the style and palette are replaced below, since DesktopIsDark may read the
  // palette in force.
  const bool dark = scheme == Scheme::Dark || (scheme == Scheme::Desktop && DesktopIsDark());
  if (scheme == Scheme::Desktop) {
    // The desktop's own palette and style; only the focus frame is added.
    application.setStyle(new FocusFrameStyle(QApplication::style()->name()));
    // A desktop can report dark while the palette in force is hard to read; only then is that
    // palette replaced.
    if (dark && Contrast(QApplication::palette().color(QPalette::Text), QApplication::palette().color(QPalette::Base)) < 4.5)
      QApplication::setPalette(DarkPalette());
    return;
  }
  // A forced scheme uses the style that follows a palette everywhere.
  application.setStyle(new FocusFrameStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  QApplication::setPalette(dark ? DarkPalette() : LightPalette());
}

}  // namespace VYNQtStyle
