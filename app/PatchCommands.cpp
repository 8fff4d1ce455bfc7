#include "PatchCommands.h"

#include <QDir>
#include <QFile>
#include <utility>

#include "protocol/PatchFile.h"

namespace corvan {

namespace {

// Paths go to the system as the bytes it names files by.
std::string SystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString CaptionFor(const QString& path) { return kPatchCaption + QLatin1Char(' ') + path; }

constexpr std::int32_t kAlgorithmAddress = 2;

}  // namespace

QString WorkingStartDir() { return QDir::currentPath() + QDir::separator(); }

PatchCommands::PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, QString startDir)
    : session_(session), window_(window), dialogs_(dialogs), startDir_(std::move(startDir)) {}

void PatchCommands::NewClick() {
  const QString path = startDir_ + QLatin1String(kDefaultPatchFileName);
  currentFile_.clear();
  ReadPatchFile(SystemPath(path), session_.Image());
  window_.SetCaption(kPatchCaption);
  SendPatch(session_.Image(), session_.Output());
  window_.EnableControls(true);
  window_.RefreshControls();
}

void PatchCommands::Open1Click() {
  const std::optional<QString> path = dialogs_.AskOpenPath();
  if (!path) return;
  ReadPatchFile(SystemPath(*path), session_.Image());
  currentFile_ = *path;
  window_.SetCaption(CaptionFor(*path));
  if (session_.Image().GetParam(kAlgorithmAddress) != 0) {
    window_.EnableControls(false);
    dialogs_.ShowMessage(kRejectedPatchText);
    NewClick();
    return;
  }
  SendPatch(session_.Image(), session_.Output());
  window_.RefreshControls();
  window_.EnableControls(true);
}

void PatchCommands::Saveas1Click() {
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return;
  currentFile_ = *path;
  WritePatchFile(SystemPath(*path), session_.Image());
  window_.SetCaption(CaptionFor(*path));
}

void PatchCommands::Save1Click() {
  if (currentFile_.isEmpty()) return Saveas1Click();
  WritePatchFile(SystemPath(currentFile_), session_.Image());
}

}  // namespace corvan
