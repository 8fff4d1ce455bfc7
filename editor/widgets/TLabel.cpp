// The self-sizing label.
#include "TLabel.h"

#include <QEvent>

#include "Fonts.h"

namespace corvan {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setFont(ArialFont(11));
  setAutoFillBackground(false);  // the panel shows through
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  setPalette(colours);
  setMargin(0);
  setIndent(0);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TLabel::TLabel(const QString& text, QWidget* parent) : TLabel(parent) { SetText(text); }

void TLabel::SetText(const QString& text) {
  QLabel::setText(text);
  sized_ = true;
  if (!wrapped_) adjustSize();
}

void TLabel::SetWrapped(int width, int height) {
  wrapped_ = true;
  setWordWrap(true);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setFixedSize(width, height);
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // Until the first text the size would only be thrown away: laying a text out is what a label
  // costs at start-up, so the window's labels are sized once, when their text comes.
  if (event->type() == QEvent::FontChange && sized_ && !wrapped_) adjustSize();
}

}  // namespace corvan
