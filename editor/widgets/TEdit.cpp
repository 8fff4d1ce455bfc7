// The single-line edit.
#include "TEdit.h"

#include <QValidator>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {
class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  // Answers Invalid, not Intermediate, so the line edit drops the whole edit: a paste of "ab" and
  // U+0100 leaves the text as it was. An empty text passes.
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c.unicode() == 0 || c.unicode() > 0xFF) return Invalid;
    return Acceptable;
  }
};
}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setFont(SansSerifFont(11));
  setStyleSheet(
      QStringLiteral("QLineEdit { background-color: #FFFFD7; color: black; border: 1px solid #808080; padding: 0 1px; }"
                     "QLineEdit:disabled { color: #808080; }"));
  resize(width(), kHeight);
  // textEdited stays silent for setText, so SetText runs the handler once, by its own call.
  connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
    Guarded([&] {
      if (OnChange) OnChange(this);
    });
  });
}

void TEdit::SetLatin1Only(bool on) {
  latin1_ = on;
  if (on && !validator_) validator_ = new Latin1Validator(this);
  setValidator(on ? validator_ : nullptr);
}

void TEdit::SetText(const QString& text) {
  const qsizetype end = text.indexOf(QChar(0));
  // Compared with the text read back, as setText may cut it: with a maximum length of 3, "abcd"
  // over "abc" runs nothing.
  const QString before = this->text();
  setText(end < 0 ? text : text.left(end));
  if (this->text() != before && OnChange) OnChange(this);
}

QSize TEdit::sizeHint() const { return {QLineEdit::sizeHint().width(), kHeight}; }

}  // namespace corvan
