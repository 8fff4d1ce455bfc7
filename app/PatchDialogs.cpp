#include "PatchDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/ErrorReport.h"

namespace corvan {

namespace {

std::unique_ptr<QFileDialog> MakeDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& name,
                                        const QString& folder, QFileDialog* other) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder);
  // The toolkit keeps one "folder last visited" for all its file dialogs, which a new dialog
  // sets to its own and which is written to the toolkit's settings at the end; it goes back to
  // the other dialog's folder, as if both had been made at start.
  if (other) other->setDirectory(other->directory());
  dialog->setObjectName(name);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  // AnyFile in both: the open dialog then takes a typed name of a missing file as well.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters(NameFilters(kPatchFileFilter));
  dialog->setDefaultSuffix(kPatchDefaultSuffix);
  return dialog;
}

// The name box's completer shows its popup as a window of its own, outside the dialog, and
// Return accepts the dialog without closing it; the dialog is kept, and so would the popup be,
// over the main window and holding the keys. It is closed here, and the main window gets the
// keys back, whatever ended the dialog.
void CloseLeftovers(QFileDialog& dialog, QWidget* parent) {
  for (QCompleter* completer : dialog.findChildren<QCompleter*>())
    if (QWidget* popup = completer->popup(); popup && popup->isVisible()) popup->hide();
  if (parent && parent->window()->isVisible()) parent->window()->activateWindow();
}

std::optional<QString> Ask(QFileDialog& dialog, QWidget* parent) {
  const int result = dialog.exec();
  CloseLeftovers(dialog, parent);
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front();
}

}  // namespace

QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    filters << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

FileDialogs::FileDialogs(QWidget* parent) : parent_(parent), startFolder_(QDir::currentPath()) {}

FileDialogs::~FileDialogs() = default;

QFileDialog& FileDialogs::OpenDialog() {
  if (!openDialog_)
    openDialog_ =
        MakeDialog(parent_, QFileDialog::AcceptOpen, QStringLiteral("OpenDialog"), startFolder_, saveDialog_.get());
  return *openDialog_;
}

QFileDialog& FileDialogs::SaveDialog() {
  if (!saveDialog_)
    saveDialog_ =
        MakeDialog(parent_, QFileDialog::AcceptSave, QStringLiteral("SaveDialog"), startFolder_, openDialog_.get());
  return *saveDialog_;
}

std::optional<QString> FileDialogs::AskOpenPath() { return Ask(OpenDialog(), parent_); }

std::optional<QString> FileDialogs::AskSavePath() { return Ask(SaveDialog(), parent_); }

void FileDialogs::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok, parent_);
  box.setObjectName(QStringLiteral("PatchMessage"));
  box.exec();
}

SaveChangesAnswer FileDialogs::AskSaveChanges() {
  QMessageBox box(QMessageBox::Question, kApplicationTitle, kSaveChangesText,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("SaveChanges"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return SaveChangesAnswer::Save;
    case QMessageBox::Discard: return SaveChangesAnswer::Discard;
    default: return SaveChangesAnswer::Cancel;
  }
}

bool FileDialogs::OfferSaveAs(const QString& why) {
  QMessageBox box(QMessageBox::Warning, kApplicationTitle, why, QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("OfferSaveAs"));
  QPushButton* saveAs = box.addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
  box.setDefaultButton(saveAs);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == saveAs;
}

bool FileDialogs::AskSaveKeptBlocks(const QString& text) {
  QMessageBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::Save | QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("SaveKeptBlocks"));
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Save;
}

}  // namespace corvan
