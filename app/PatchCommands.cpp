#include "PatchCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <QCoreApplication>
#include <QFile>
#include <utility>
#include <vector>

#include "data/DefaultPatch.h"
#include "device/Bank.h"
#include "device/BlockCopy.h"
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

QString SaveKeptBlocksText(const std::vector<device::Block>& blocks, const QString& patch) {
  QString names;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) names += i + 1 == blocks.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
    const std::string_view name = device::BlockName(blocks[i]);
    names += QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  }
  return QStringLiteral(
             "This patch keeps the %1 %2 of the previous patch (Keep, in the Patch Library), not those "
             "of %3. Save it with %4?")
      .arg(names, blocks.size() == 1 ? QStringLiteral("block") : QStringLiteral("blocks"), patch,
           blocks.size() == 1 ? QStringLiteral("that block") : QStringLiteral("those blocks"));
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
  keptBlocks_.clear();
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

void PatchCommands::OpenPatch(const std::string& systemPath, int number) { Open(systemPath, number, false, {}, {}); }

PatchCommands::Audition PatchCommands::Open(const std::string& systemPath, int number, bool fromLibrary,
                                            const std::function<void()>& started,
                                            const std::vector<device::Block>& keep) {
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
  // The kept blocks go into the patch before it replaces the window's, so that its one send is
  // already the mix. A block the file holds alike is none of the previous patch's.
  const PatchImage asFileHolds = file->image;
  std::vector<device::Block> kept;
  if (patchLoaded_)
    for (const device::Block block : device::CopyableBlocks()) {
      if (std::find(keep.begin(), keep.end(), block) == keep.end()) continue;
      const PatchImage mixed = device::WithBlockFrom(file->image, block, session_.Image());
      if (mixed == file->image) continue;
      file->image = mixed;
      kept.push_back(block);
    }
  Replace(*file);
  if (!kept.empty()) {
    keptBlocks_ = std::move(kept);
    asFileHolds_ = asFileHolds;
    window_.PatchMixed(asFileHolds_);
  }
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

std::optional<int> PatchCommands::LibraryNumber(const std::string& systemPath, int number) {
  // A file of one patch opens as File > Open opens it, named by its path alone; a bank's
  // patch by its number.
  try {
    if (device::ReadBank(systemPath).groups.size() <= 1) return 0;
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(systemPath).toStdString());
  } catch (const device::BankError&) {
    return std::nullopt;
  }
  return number;
}

PatchCommands::Audition PatchCommands::OpenLibraryPatch(const std::string& systemPath, int number,
                                                        const std::vector<device::Block>& keep,
                                                        const std::function<void()>& started) {
  const std::optional<int> read = LibraryNumber(systemPath, number);
  if (!read) return Audition::Refused;
  return Open(systemPath, *read, true, started, keep);
}

std::optional<PatchImage> PatchCommands::ReadLibraryPatch(const std::string& systemPath, int number) {
  const std::optional<int> read = LibraryNumber(systemPath, number);
  if (!read) return std::nullopt;
  std::optional<ReadFile> file = ReadChecked(systemPath, *read, true, false);
  if (!file) return std::nullopt;
  return file->image;
}

bool PatchCommands::MayWriteKeptBlocks() {
  // A kept block the user has since set back to the file's values is the file's own again.
  std::erase_if(keptBlocks_, [this](device::Block block) {
    return device::WithBlockFrom(session_.Image(), block, asFileHolds_) == session_.Image();
  });
  if (keptBlocks_.empty()) return true;
  return dialogs_.AskSaveKeptBlocks(SaveKeptBlocksText(keptBlocks_, ShownPath(CurrentSystemAddress())));
}

void PatchCommands::Saved() {
  // The file holds the mix now: nothing in the window is another file's any more.
  keptBlocks_.clear();
  window_.PatchSaved();
}

bool PatchCommands::SaveAs() { return MayWriteKeptBlocks() && SaveAsUnasked(); }

bool PatchCommands::SaveAsUnasked() {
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
  Saved();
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
    return dialogs_.OfferSaveAs(text) && SaveAsUnasked();
  }
  try {
    WriteFileSafely(currentFile_, bytes);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  Saved();
  FileUsed(CurrentSystemAddress());
  return true;
}

bool PatchCommands::Save() { return MayWriteKeptBlocks() && SaveUnasked(); }

bool PatchCommands::SaveUnasked() {
  if (currentFile_.empty()) return SaveAsUnasked();
  if (currentPlace_) return SaveIntoBank();
  try {
    WritePatchFile(currentFile_, session_.Image(), currentFileLonger_ ? KeepRest::Yes : KeepRest::No);
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), ShownPath(currentFile_).toStdString());
  }
  Saved();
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
