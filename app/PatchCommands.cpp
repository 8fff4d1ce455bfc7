#include "PatchCommands.h"

#include <unistd.h>

#include <cerrno>
#include <QCoreApplication>
#include <QFile>
#include <utility>
#include <vector>

#include "data/DefaultPatch.h"
#include "device/PatchCheck.h"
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

std::string InstalledDataDir() {
  // Without an application object there is no program folder to go from.
  if (!QCoreApplication::instance()) return {};
  return SystemPath(QCoreApplication::applicationDirPath() + QLatin1String("/../share/corvan-editor/"));
}

QString NotAPatchText(const QString& file, int index, const std::string& problem) {
  return QStringLiteral("%1 is not a Corvan patch file (byte %2: %3)")
      .arg(file)
      .arg(index)
      .arg(QString::fromStdString(problem));
}

PatchCommands::PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, std::string startDir)
    : session_(session),
      window_(window),
      dialogs_(dialogs),
      startDir_(std::move(startDir)),
      dataDir_(InstalledDataDir()) {
  window_.EnablePatchCommands(false);
}

std::optional<PatchCommands::ReadFile> PatchCommands::ReadChecked(const std::string& systemPath,
                                                                  bool algorithmMatters) {
  ReadFile file;
  try {
    file.length = ReadPatchFile(systemPath, file.image);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(systemPath).toStdString());
  }
  const std::vector<device::PatchProblem> problems = device::CheckPatch(file.image, file.length);
  if (const device::PatchProblem* problem = device::FirstMalformation(problems)) {
    dialogs_.ShowMessage(NotAPatchText(ShownPath(systemPath), problem->index, problem->text));
    return std::nullopt;
  }
  if (algorithmMatters && file.image.GetParam(kAlgorithmAddress) != 0) {
    dialogs_.ShowMessage(kRejectedPatchText);
    return std::nullopt;
  }
  return file;
}

std::optional<PatchCommands::ReadFile> PatchCommands::ReadDefault(std::string& path) {
  // A Default.syx that is missing is looked for in the next place; one that is there but cannot
  // be read, or is no patch, is the user's to know of.
  for (const std::string& folder : {startDir_, dataDir_}) {
    if (folder.empty()) continue;
    path = folder + kDefaultPatchFileName;
    try {
      return ReadChecked(path, false);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != file_error::kFileNotFound && e.ErrorCode() != file_error::kPathNotFound) throw;
    }
  }
  path.clear();
  return ReadFile{MakeDefaultPatch(), static_cast<std::size_t>(kPatchSize)};
}

bool PatchCommands::MayReplacePatch() {
  // The zero image of start-up is no patch of the user's: there is nothing to save.
  if (!patchLoaded_ || !window_.HasUnsavedChanges()) return true;
  switch (dialogs_.AskSaveChanges()) {
    case SaveChangesAnswer::Save: return Save();
    case SaveChangesAnswer::Discard: return true;
    case SaveChangesAnswer::Cancel: break;
  }
  return false;
}

void PatchCommands::Replace(const ReadFile& file) {
  session_.Image() = file.image;
  currentFileLonger_ = file.length > static_cast<std::size_t>(kPatchSize);
  patchLoaded_ = true;
  window_.EnablePatchCommands(true);
  window_.PatchReplaced();
}

void PatchCommands::NewClick() {
  std::string path;
  const std::optional<ReadFile> file = ReadDefault(path);
  if (!file || !MayReplacePatch()) return;
  currentFile_.clear();
  Replace(*file);
  window_.SetCaption(kPatchCaption);
  SendPatch(PatchToSend(session_.Image()), session_.Output());
  window_.EnableControls(true);
  window_.RefreshControls();
  window_.PatchSent();
}

void PatchCommands::Open1Click() {
  const std::optional<QString> path = dialogs_.AskOpenPath();
  if (!path) return;
  OpenFile(SystemPath(*path));
}

void PatchCommands::OpenFile(const std::string& systemPath) {
  std::optional<ReadFile> file = ReadChecked(systemPath, true);
  if (!file) return;
  if (patchLoaded_ && window_.HasUnsavedChanges()) {
    const SaveChangesAnswer answer = dialogs_.AskSaveChanges();
    if (answer == SaveChangesAnswer::Cancel) return;
    if (answer == SaveChangesAnswer::Save) {
      if (!Save()) return;
      // The save may have written this very file.
      file = ReadChecked(systemPath, true);
      if (!file) return;
    }
  }
  Replace(*file);
  currentFile_ = systemPath;
  window_.SetCaption(CaptionFor(systemPath));
  FileUsed(systemPath);
  SendPatch(PatchToSend(session_.Image()), session_.Output());
  window_.RefreshControls();
  window_.EnableControls(true);
  window_.PatchSent();
}

bool PatchCommands::SaveAs() {
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return false;
  currentFile_ = SystemPath(*path);
  currentFileLonger_ = false;
  try {
    WritePatchFile(currentFile_, session_.Image());
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  window_.PatchSaved();
  window_.SetCaption(CaptionFor(currentFile_));
  FileUsed(currentFile_);
  return true;
}

bool PatchCommands::Save() {
  if (currentFile_.empty()) return SaveAs();
  try {
    WritePatchFile(currentFile_, session_.Image(), currentFileLonger_ ? KeepRest::Yes : KeepRest::No);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  window_.PatchSaved();
  FileUsed(currentFile_);
  return true;
}

void PatchCommands::Saveas1Click() {
  if (patchLoaded_) SaveAs();
}

void PatchCommands::Save1Click() {
  if (patchLoaded_) Save();
}

void PatchCommands::SendPatchClick() {
  if (!patchLoaded_) return;
  SendPatch(PatchToSend(session_.Image()), session_.Output());
  window_.PatchSent();
}

}  // namespace corvan
