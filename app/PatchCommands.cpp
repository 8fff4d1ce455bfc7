#include "PatchCommands.h"

#include <unistd.h>

#include <cerrno>
#include <QFile>
#include <utility>
#include <vector>

#include "protocol/PatchFile.h"

namespace corvan {

namespace {

QString CaptionFor(const std::string& path) { return kPatchCaption + QLatin1Char(' ') + ShownPath(path); }

constexpr std::int32_t kAlgorithmAddress = 2;

}  // namespace

// Paths picked in the dialogs go to the system as the bytes it names files by; a name the
// toolkit could not decode is already lost there.
std::string SystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string WorkingStartDir() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // A working folder that was removed has no name any more; "./" still reaches it, so New
    // reports the missing Default.syx as it would anywhere else.
    if (errno != ERANGE) return "./";
    buffer.resize(buffer.size() * 2);
  }
  std::string folder(buffer.data());
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

QString ShownPath(const std::string& systemPath) { return QFile::decodeName(QByteArray::fromStdString(systemPath)); }

PatchCommands::PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, std::string startDir)
    : session_(session), window_(window), dialogs_(dialogs), startDir_(std::move(startDir)) {}

bool PatchCommands::MayReplacePatch() {
  if (!window_.HasUnsavedChanges()) return true;
  switch (dialogs_.AskSaveChanges()) {
    case SaveChangesAnswer::Save: return Save();
    case SaveChangesAnswer::Discard: return true;
    case SaveChangesAnswer::Cancel: break;
  }
  return false;
}

void PatchCommands::NewClick() {
  if (MayReplacePatch()) New();
}

void PatchCommands::New() {
  const std::string path = startDir_ + kDefaultPatchFileName;
  currentFile_.clear();
  ReadPatchFile(path, session_.Image());
  window_.PatchReplaced();
  window_.SetCaption(kPatchCaption);
  SendPatch(session_.Image(), session_.Output());
  window_.EnableControls(true);
  window_.RefreshControls();
}

void PatchCommands::Open1Click() {
  const std::optional<QString> path = dialogs_.AskOpenPath();
  if (!path) return;
  OpenFile(SystemPath(*path));
}

void PatchCommands::OpenFile(const std::string& systemPath) {
  // Read before asking, so that a file that is not there is reported without a question; read
  // again after a save, which may have written this very file.
  PatchImage opened = session_.Image();
  ReadPatchFile(systemPath, opened);
  if (window_.HasUnsavedChanges()) {
    const SaveChangesAnswer answer = dialogs_.AskSaveChanges();
    if (answer == SaveChangesAnswer::Cancel) return;
    if (answer == SaveChangesAnswer::Save) {
      if (!Save()) return;
      ReadPatchFile(systemPath, opened);
    }
  }
  session_.Image() = opened;
  window_.PatchReplaced();
  currentFile_ = systemPath;
  window_.SetCaption(CaptionFor(systemPath));
  if (session_.Image().GetParam(kAlgorithmAddress) != 0) {
    window_.EnableControls(false);
    dialogs_.ShowMessage(kRejectedPatchText);
    // The question, if any, was asked for this Open; its New replaces nothing of the user's.
    New();
    return;
  }
  FileUsed(systemPath);
  SendPatch(session_.Image(), session_.Output());
  window_.RefreshControls();
  window_.EnableControls(true);
}

bool PatchCommands::SaveAs() {
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return false;
  currentFile_ = SystemPath(*path);
  WritePatchFile(currentFile_, session_.Image());
  window_.PatchSaved();
  window_.SetCaption(CaptionFor(currentFile_));
  FileUsed(currentFile_);
  return true;
}

bool PatchCommands::Save() {
  if (currentFile_.empty()) return SaveAs();
  WritePatchFile(currentFile_, session_.Image());
  window_.PatchSaved();
  FileUsed(currentFile_);
  return true;
}

void PatchCommands::Saveas1Click() { SaveAs(); }

void PatchCommands::Save1Click() { Save(); }

void PatchCommands::SendPatchClick() { SendPatch(session_.Image(), session_.Output()); }

}  // namespace corvan
