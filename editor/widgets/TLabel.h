// Caption and read-out label: silver text straight on the panel, sized to its text after every
// change so that it keeps its left edge and grows to the right. A wrapped label instead keeps a
// fixed box and centres its text on up to two lines (the Delay captions).
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>

namespace corvan {

class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(QWidget* parent = nullptr);
  TLabel(const QString& text, QWidget* parent = nullptr);

  // Sets the text and sizes the label to it (unless it is wrapped). Hides QLabel::setText so
  // that a call through TLabel sizes too.
  void SetText(const QString& text);
  void setText(const QString& text) { SetText(text); }
  QString Text() const { return text(); }

  // Fixed width and height, text centred and word-wrapped within them.
  void SetWrapped(int width, int height);
  bool Wrapped() const { return wrapped_; }

  // An unwrapped label's size is its text's: the size QLabel gives, laid out once instead of
  // the three times QLabel's hints lay it out, and kept until the text or the font changes.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // A new font (a block title's, say) sizes the label again once it has a text.
  void changeEvent(QEvent* event) override;

 private:
  bool wrapped_ = false;
  bool sized_ = false;  // has had a text, and with it a size
  // The text and font the kept size is for.
  mutable QString sizedText_;
  mutable QFont sizedFont_;
  mutable QSize textSize_;
};

}  // namespace corvan
