// The main window's real file dialogs and simple message box, behind PatchDialogs.
#pragma once

#include <memory>
#include <QString>
#include <QStringList>

#include "PatchCommands.h"

class QFileDialog;
class QWidget;

namespace corvan {

// The dialogs' filter as the window has always described it: pairs of a name and a pattern.
inline const QString kPatchFileFilter = QStringLiteral("Corvan Patch Files|*.syx|All files|*.*");
inline const QString kPatchDefaultSuffix = QStringLiteral("syx");

// "Name|pattern|Name|pattern" as the dialog's name filters, "Name (pattern)". A pattern of
// "*.*" becomes "*": on this platform "*.*" would hide every name without a dot.
QStringList NameFilters(const QString& filter);

// OpenDialog accepts a name that does not exist (so that opening it reports "File not found");
// SaveDialog asks before replacing a file. Both add ".syx" to a name typed without an
// extension before anything else looks at it, and both are the toolkit's own dialogs on every
// desktop, so that this holds everywhere. Each is made on its first use (building one with its
// icons and folder model costs more than the main window itself) in the folder that was the
// working one when FileDialogs was made, and kept from then on: it remembers its folder, filter
// and typed names between uses.
class FileDialogs : public PatchDialogs {
 public:
  explicit FileDialogs(QWidget* parent = nullptr);
  ~FileDialogs() override;

  std::optional<QString> AskOpenPath() override;
  std::optional<QString> AskSavePath() override;
  // The text, one OK button, the application's title as the title.
  void ShowMessage(const QString& text) override;
  // A question box titled with the application's title; Save is the default button, Escape
  // and the close box are Cancel.
  SaveChangesAnswer AskSaveChanges() override;
  // The reason, with "Save As..." (the default) and Cancel; Escape and the close box are Cancel.
  bool OfferSaveAs(const QString& why) override;
  // The question with Save and Cancel (the default: the file keeps its own blocks unless the
  // user says otherwise); Escape and the close box are Cancel.
  bool AskSaveKeptBlocks(const QString& text) override;

  // The dialog, made now if it is not yet.
  QFileDialog& OpenDialog();
  QFileDialog& SaveDialog();

 private:
  QWidget* parent_;
  QString startFolder_;
  // Destroyed save first, then open: the order in which they write the toolkit's dialog settings.
  std::unique_ptr<QFileDialog> openDialog_;
  std::unique_ptr<QFileDialog> saveDialog_;
};

}  // namespace corvan
