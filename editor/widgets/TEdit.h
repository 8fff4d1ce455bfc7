// Single-line edit in the lists' light yellow with a flat border: the patch name and the
// read-only position read-out. Its text ends at the first U+0000, as a C string would, and an
// optional validator keeps it to Latin-1 (the 8-bit codes the device stores).
#pragma once

#include <functional>
#include <QLineEdit>
#include <QString>

class QValidator;

namespace corvan {

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);

  static constexpr int kHeight = 19;

  void SetMaxLength(int length) { setMaxLength(length); }
  int MaxLength() const { return maxLength(); }
  void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

  // Refuses, as typed or pasted, any text with a character outside U+0001..U+00FF.
  void SetLatin1Only(bool on);
  bool Latin1Only() const { return latin1_; }

  QString Text() const { return text(); }
  // Keeps only what stands before the first U+0000 (so appending a character of code 0 leaves
  // the text as it was) and runs OnChange directly, unguarded, when the text changes.
  void SetText(const QString& text);

  // Runs directly from SetText, and under the error guard when the user edits the text.
  std::function<void(TEdit* sender)> OnChange;

  QSize sizeHint() const override;

 private:
  bool latin1_ = false;
  QValidator* validator_ = nullptr;
};

}  // namespace corvan
