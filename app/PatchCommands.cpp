#include "PatchCommands.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <QCoreApplication>
#include <QFile>
#include <utility>
#include <vector>

#include "data/DefaultPatch.h"
#include "device/Bank.h"
#include "device/PatchCheck.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "protocol/SafeFile.h"

namespace corvan {

namespace {

QString CaptionFor(const std::string& path) { return kPatchCaption + QLatin1Char(' ') + ShownPath(path); }

// A bank's refusal, whose text begins with the file's path in the system's bytes, with that
// path shown as the toolkit shows file names.
QString BankMessage(const device::BankError& error, const std::string& path) {
  const std::string text = error.what();
  if (!text.starts_with(path)) return QString::fromStdString(text);
  return ShownPath(path) + QString::fromStdString(text.substr(path.size()));
}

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

QString NotSavedIntoBankText(const QString& patch, const QString& why) {
  return QStringLiteral("%1 was not saved: %2. Save as writes the patch to a file of its own.").arg(patch, why);
}

PatchCommands::PatchCommands(PatchSession& session, PatchWindow& window, PatchDialogs& dialogs, std::string startDir)
    : session_(session),
      window_(window),
      dialogs_(dialogs),
      startDir_(std::move(startDir)),
      dataDir_(InstalledDataDir()) {
  window_.EnablePatchCommands(false);
}

std::optional<PatchCommands::ReadFile> PatchCommands::ReadFromBank(const std::string& systemPath, int number) {
  const device::Bank bank = device::ReadBank(systemPath, device::CheckBankPatch);
  const device::BankGroup* group = number ? &device::AddressedGroup(bank, {systemPath, number}) : bank.FirstWhole();
  if (!group) return std::nullopt;
  if (!group->whole)
    throw device::BankError(device::PatchAddress{systemPath, number}.Text() + ": " + device::NotWholeText(*group));
  return ReadFile{group->image, static_cast<std::size_t>(kPatchSize), device::PlaceOf(*group)};
}

std::optional<PatchCommands::ReadFile> PatchCommands::ReadChecked(const std::string& systemPath, int number,
                                                                  bool algorithmMatters, bool tell) {
  const auto refuse = [&](const QString& text) {
    if (tell) dialogs_.ShowMessage(text);
    return std::nullopt;
  };
  ReadFile file;
  try {
    if (number) {
      file = *ReadFromBank(systemPath, number);
    } else {
      file.length = ReadPatchFile(systemPath, file.image);
      // A bank opens at its first whole patch; a longer file without one is read as its first
      // 423 bytes, which the check then words.
      if (file.length > static_cast<std::size_t>(kPatchSize))
        if (std::optional<ReadFile> first = ReadFromBank(systemPath, 0)) file = *first;
    }
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(systemPath).toStdString());
  } catch (const device::BankError& e) {
    return refuse(BankMessage(e, systemPath));
  }
  const std::vector<device::PatchProblem> problems = device::CheckPatch(file.image, file.length);
  if (const device::PatchProblem* problem = device::FirstMalformation(problems))
    return refuse(NotAPatchText(ShownPath(systemPath), problem->index, problem->text));
  if (algorithmMatters && file.image.GetParam(kAlgorithmAddress) != 0) return refuse(kRejectedPatchText);
  return file;
}

std::optional<PatchCommands::ReadFile> PatchCommands::ReadDefault(std::string& path) {
  // A Default.syx that is missing is looked for in the next place; one that is there but cannot
  // be read, or is no patch, is the user's to know of.
  for (const std::string& folder : {startDir_, dataDir_}) {
    if (folder.empty()) continue;
    path = folder + kDefaultPatchFileName;
    try {
      return ReadChecked(path, 0, false);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != file_error::kFileNotFound && e.ErrorCode() != file_error::kPathNotFound) throw;
    }
  }
  path.clear();
  return ReadFile{MakeDefaultPatch(), static_cast<std::size_t>(kPatchSize), std::nullopt};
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
  currentPlace_ = file.place;
  currentFileLonger_ = !file.place && file.length > static_cast<std::size_t>(kPatchSize);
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

void PatchCommands::OpenFile(const std::string& systemArgument) {
  device::PatchAddress address;
  try {
    address = device::ParsePatchAddress(systemArgument);
  } catch (const device::BankError& e) {
    dialogs_.ShowMessage(BankMessage(e, systemArgument));
    return;
  }
  OpenPatch(address.path, address.number);
}

void PatchCommands::OpenPatch(const std::string& systemPath, int number) { Open(systemPath, number, false, {}); }

PatchCommands::Audition PatchCommands::Open(const std::string& systemPath, int number, bool fromLibrary,
                                            const std::function<void()>& started) {
  std::optional<ReadFile> file = ReadChecked(systemPath, number, true, !fromLibrary);
  if (!file) return Audition::Refused;
  if (patchLoaded_ && window_.HasUnsavedChanges()) {
    const SaveChangesAnswer answer = dialogs_.AskSaveChanges();
    if (answer == SaveChangesAnswer::Cancel) return Audition::Cancelled;
    if (answer == SaveChangesAnswer::Save) {
      if (!Save()) return Audition::Cancelled;
      // The save may have written this very file.
      file = ReadChecked(systemPath, number, true, !fromLibrary);
      if (!file) return Audition::Refused;
    }
  }
  if (started) started();
  Replace(*file);
  currentFile_ = systemPath;
  window_.SetCaption(CaptionFor(CurrentSystemAddress()));
  // Open Recent is the user's list of what they opened, not of every row they auditioned.
  if (!fromLibrary) FileUsed(CurrentSystemAddress());
  SendPatch(PatchToSend(session_.Image()), session_.Output());
  window_.RefreshControls();
  window_.EnableControls(true);
  window_.PatchSent();
  return Audition::Sent;
}

PatchCommands::Audition PatchCommands::OpenLibraryPatch(const std::string& systemPath, int number,
                                                        const std::function<void()>& started) {
  // A file of one patch opens as File > Open opens it, named by its path alone; a bank's
  // patch by its number.
  try {
    if (device::ReadBank(systemPath).groups.size() <= 1) number = 0;
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(systemPath).toStdString());
  } catch (const device::BankError&) {
    return Audition::Refused;
  }
  return Open(systemPath, number, true, started);
}

bool PatchCommands::SaveAs() {
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return false;
  currentFile_ = SystemPath(*path);
  currentFileLonger_ = false;
  currentPlace_.reset();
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

bool PatchCommands::SaveIntoBank() {
  PatchImage& image = session_.Image();
  RecomputeChecksums(image);
  std::vector<std::uint8_t> bytes;
  std::string why;
  // The bank as it is now: another program may have moved or cut the patch since it was read,
  // and its bytes are then written nowhere.
  try {
    bytes = device::WritePatchIntoBank(ReadRegularFile(currentFile_, device::kMaxBankBytes + 1), *currentPlace_, image,
                                       device::CheckBankPatch);
  } catch (const EInOutError& e) {
    if (e.ErrorCode() != file_error::kFileNotFound && e.ErrorCode() != file_error::kPathNotFound)
      throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
    why = "the file is gone";
  } catch (const device::BankError& e) {
    why = e.what();
  }
  if (!why.empty()) {
    const QString text = NotSavedIntoBankText(ShownPath(CurrentSystemAddress()), QString::fromStdString(why));
    return dialogs_.OfferSaveAs(text) && SaveAs();
  }
  try {
    WriteFileSafely(currentFile_, bytes);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  window_.PatchSaved();
  FileUsed(CurrentSystemAddress());
  return true;
}

bool PatchCommands::Save() {
  if (currentFile_.empty()) return SaveAs();
  if (currentPlace_) return SaveIntoBank();
  try {
    WritePatchFile(currentFile_, session_.Image(), currentFileLonger_ ? KeepRest::Yes : KeepRest::No);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  window_.PatchSaved();
  FileUsed(currentFile_);
  return true;
}

namespace {

// Two names of one file: a library folder's path and the window's may be written differently
// (a relative path, a "./" or a doubled slash), and the file may be gone already.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
  return !error && first == second;
}

}  // namespace

void PatchCommands::FollowFile(const std::string& from, const std::string& to) {
  if (currentFile_.empty() || !SameFile(currentFile_, from)) return;
  if (!to.empty()) {
    currentFile_ = to;
    window_.SetCaption(CaptionFor(CurrentSystemAddress()));
    return;
  }
  currentFile_.clear();
  currentPlace_.reset();
  currentFileLonger_ = false;
  window_.SetCaption(kPatchCaption);
  window_.PatchUnsaved();
}

bool PatchCommands::IsCurrentPatch(const std::string& systemPath, int number) const {
  if (currentFile_.empty() || !SameFile(currentFile_, systemPath)) return false;
  return number == (CurrentPatchNumber() == 0 ? 1 : CurrentPatchNumber());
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
