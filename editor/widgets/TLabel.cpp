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

QSize TLabel::sizeHint() const {
  if (wrapped_) return QLabel::sizeHint();
  if (textSize_.isValid() && sizedText_ == text() && sizedFont_ == font()) return textSize_;
  sizedText_ = text();
  sizedFont_ = font();
  // As QLabel measures a plain text without margin, indent or wrapping: laid out in a box wider
  // and higher than any of the window's texts, with the alignment's centring left out.
  const int flags = static_cast<int>(alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
  textSize_ = fontMetrics().boundingRect(0, 0, 2000, 2000, flags, sizedText_).size().expandedTo(minimumSize());
  return textSize_;
}

QSize TLabel::minimumSizeHint() const { return wrapped_ ? QLabel::minimumSizeHint() : sizeHint(); }

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // Until the first text the size would only be thrown away: laying a text out is what a label
  // costs at start-up, so the window's labels are sized once, when their text comes.
  if (event->type() == QEvent::FontChange && sized_ && !wrapped_) adjustSize();
}

}  // namespace corvan
