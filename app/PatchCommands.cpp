#include "PatchCommands.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>
#include <vector>

#include "protocol/PatchFile.h"

namespace corvan {

namespace {

// Paths picked in the dialogs go to the system as the bytes it names files by; a name the
// toolkit could not decode is already lost there.
std::string SystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString CaptionFor(const QString& path) { return kPatchCaption + QLatin1Char(' ') + path; }

constexpr std::int32_t kAlgorithmAddress = 2;

}  // namespace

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

void PatchCommands::NewClick() {
  const std::string path = startDir_ + kDefaultPatchFileName;
  currentFile_.clear();
  ReadPatchFile(path, session_.Image());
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
