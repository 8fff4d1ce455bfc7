// The File commands New, Open, Save and Save as, with a recording window, scripted dialogs
// and a recording port, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <QString>

#include "app/PatchCommands.h"
#include "protocol/FileError.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"
#include "tests/protocol/PatchFileFixtures.h"

namespace corvan {
namespace {

using testing::Bytes;
using testing::RecordingPort;
using testing::SamplePatch;
using testing::SamplePatchBytes;
using testing::TempFolder;

// One log for everything the commands do to the window, the dialogs and the port, in order.
using Log = std::vector<std::string>;

class FakeWindow : public PatchWindow {
 public:
  FakeWindow(Log& log, RecordingPort& port) : log_(log), port_(port) {}

  void RefreshControls() override {
    log_.push_back("refresh after " + std::to_string(port_.sent.size()) + " blocks");
    if (onRefresh) onRefresh();
  }
  void EnableControls(bool enabled) override {
    log_.push_back(enabled ? "enable" : "disable");
    this->enabled = enabled;
  }
  void SetCaption(const QString& text) override {
    log_.push_back("caption " + text.toStdString());
    caption = text;
  }
  bool HasUnsavedChanges() const override { return changed; }
  void PatchSaved() override {
    changed = false;
    ++saved;
  }
  void PatchReplaced() override {
    changed = false;
    ++replaced;
  }

  std::function<void()> onRefresh;
  bool changed = false;
  int saved = 0;
  int replaced = 0;
  QString caption = QStringLiteral("Corvan Editor");
  bool enabled = true;

 private:
  Log& log_;
  RecordingPort& port_;
};

class ScriptedDialogs : public PatchDialogs {
 public:
  explicit ScriptedDialogs(Log& log) : log_(log) {}

  std::optional<QString> AskOpenPath() override { return Answer("open dialog", openAnswers); }
  std::optional<QString> AskSavePath() override { return Answer("save dialog", saveAnswers); }
  void ShowMessage(const QString& text) override { log_.push_back("message " + text.toStdString()); }
  SaveChangesAnswer AskSaveChanges() override {
    log_.push_back("ask save changes");
    return saveChanges;
  }

  std::deque<std::optional<QString>> openAnswers;
  std::deque<std::optional<QString>> saveAnswers;
  SaveChangesAnswer saveChanges = SaveChangesAnswer::Cancel;

 private:
  std::optional<QString> Answer(const char* what, std::deque<std::optional<QString>>& answers) {
    log_.push_back(what);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Log& log_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

class PatchCommandsTest : public ::testing::Test {
 protected:
  PatchCommandsTest()
      : startDir(home.path() + '/'), window(log, port), dialogs(log), commands(session, window, dialogs, startDir) {
    testing::WriteFileBytes(home.Path("Default.syx"), defaultBytes);
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    testing::WriteFileBytes(files.Path(name), bytes);
    return files.Path(name);
  }
  void OpenAnswers(const std::string& path) { dialogs.openAnswers.push_back(Q(path)); }
  void SaveAnswers(const std::string& path) { dialogs.saveAnswers.push_back(Q(path)); }
  std::vector<Bytes> ThreeBlocks(const Bytes& file) {
    return {Bytes(file.begin(), file.begin() + 255), Bytes(file.begin() + 255, file.begin() + 410),
            Bytes(file.begin() + 410, file.begin() + 423)};
  }
  // Everything that shows the state the commands keep.
  struct State {
    PatchImage image;
    QString currentFile;
    QString caption;
    bool enabled;
    std::size_t sent;
    bool operator==(const State&) const = default;
  };
  State Now() { return {session.Image(), commands.CurrentFile(), window.caption, window.enabled, port.sent.size()}; }

  TempFolder home;   // StartDir, holding Default.syx
  TempFolder files;  // somewhere else the user keeps patches
  const Bytes defaultBytes = SamplePatchBytes(7);
  const std::string startDir;
  Log log;
  RecordingPort port;
  PatchSession session{port};
  FakeWindow window;
  ScriptedDialogs dialogs;
  PatchCommands commands;
};

// ---------------------------------------------------------------------------------------
// New

TEST_F(PatchCommandsTest, NewLoadsSendsAndShowsTheDefaultPatch) {
  commands.NewClick();
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
  EXPECT_EQ(port.sent, ThreeBlocks(defaultBytes));
  EXPECT_EQ(log, (Log{"caption Corvan editor", "enable", "refresh after 3 blocks"}));
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
}

TEST_F(PatchCommandsTest, NewLoadsFromStartDirWhereverTheUserBrowsed) {
  const std::string other = Write("Default.syx", SamplePatchBytes(1));  // a decoy of the same name
  OpenAnswers(other);
  commands.Open1Click();
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(files.path());
  commands.NewClick();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
  EXPECT_EQ(window.caption, QStringLiteral("Corvan editor"));
}

TEST_F(PatchCommandsTest, NewWithoutDefaultPatchChangesNothingButTheCurrentFile) {
  OpenAnswers(Write("song.syx", SamplePatchBytes(2)));
  commands.Open1Click();
  std::filesystem::remove(home.Path("Default.syx"));
  State before = Now();
  log.clear();
  try {
    commands.NewClick();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  before.currentFile.clear();
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------
// Open

TEST_F(PatchCommandsTest, OpenSendsTheThreeMessagesBeforeAnyRefresh) {
  const Bytes bytes = SamplePatchBytes(3);
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  window.onRefresh = [&] { session.SendParam(200, static_cast<float>(session.Image().GetParam(200))); };
  commands.Open1Click();

  EXPECT_EQ(log, (Log{"open dialog", "caption Corvan editor " + path, "refresh after 3 blocks", "enable"}));
  ASSERT_EQ(port.sent.size(), 4u);
  EXPECT_EQ(std::vector<Bytes>(port.sent.begin(), port.sent.begin() + 3), ThreeBlocks(bytes));
  EXPECT_EQ(port.sent[3], session.LastMessage());  // what the refresh sent, after the patch
  EXPECT_EQ(commands.CurrentFile(), Q(path));
  EXPECT_EQ(session.Image().Bytes(), bytes);
}

TEST_F(PatchCommandsTest, OpenCancelledDoesNothing) {
  const State before = Now();
  commands.Open1Click();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(log, Log{"open dialog"});
}

TEST_F(PatchCommandsTest, OpenOfAMissingFileShowsFileNotFoundAndChangesNothing) {
  OpenAnswers(Write("song.syx", SamplePatchBytes(2)));
  commands.Open1Click();
  const State before = Now();
  for (const std::string& path : {files.Path("missing.syx"), files.Path("nowhere/missing.syx")}) {
    OpenAnswers(path);
    EXPECT_THROW(commands.Open1Click(), EInOutError);
    EXPECT_EQ(Now(), before);
  }
  try {
    OpenAnswers(files.Path("missing.syx"));
    commands.Open1Click();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
}

TEST_F(PatchCommandsTest, OpenOfAFolderIsAnErrorNotAnEmptyPatch) {
  std::filesystem::create_directory(files.Path("folder.syx"));
  const State before = Now();
  OpenAnswers(files.Path("folder.syx"));
  EXPECT_THROW(commands.Open1Click(), EInOutError);
  EXPECT_EQ(Now(), before);
}

// Which files are accepted is decided by entries 12 and 13 alone.
struct AlgorithmCase {
  const char* name;
  std::function<Bytes()> file;
  bool accepted;
};
class OpenAlgorithmTest : public PatchCommandsTest, public ::testing::WithParamInterface<AlgorithmCase> {};

TEST_P(OpenAlgorithmTest, AcceptsOnlyAlgorithmZero) {
  const Bytes file = GetParam().file();
  const std::string path = Write("p.syx", file);
  OpenAnswers(path);
  commands.Open1Click();

  if (GetParam().accepted) {
    Bytes padded = file;
    padded.resize(423, 26);
    EXPECT_EQ(port.sent, ThreeBlocks(padded));
    EXPECT_EQ(commands.CurrentFile(), Q(path));
    EXPECT_EQ(log.back(), "enable");
  } else {
    // Disabled, told, then New in full; nothing of the rejected file goes out.
    EXPECT_EQ(log, (Log{"open dialog", "caption Corvan editor " + path, "disable",
                        "message Sorry, only DorireZE1 algorythm patches can be edited !", "caption Corvan editor",
                        "enable", "refresh after 3 blocks"}));
    EXPECT_EQ(port.sent, ThreeBlocks(defaultBytes));
    EXPECT_TRUE(commands.CurrentFile().isEmpty());
    EXPECT_EQ(session.Image().Bytes(), defaultBytes);
  }
}

Bytes WithEntries(Bytes bytes, std::initializer_list<std::pair<int, std::uint8_t>> entries) {
  for (auto [index, value] : entries) bytes[static_cast<std::size_t>(index - 1)] = value;
  return bytes;
}

Bytes FirstBytes(std::size_t n) {
  Bytes bytes = SamplePatchBytes();
  bytes.resize(n);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, OpenAlgorithmTest,
                         ::testing::Values(AlgorithmCase{"Correct", [] { return SamplePatchBytes(4); }, true},
                                           AlgorithmCase{"Entry13HoldsOne",
                                                         [] {
                                                           return WithEntries(SamplePatchBytes(), {{13, 1}});
                                                         },
                                                         false},
                                           AlgorithmCase{"Entry12HoldsOne",
                                                         [] {
                                                           return WithEntries(SamplePatchBytes(), {{12, 1}});
                                                         },
                                                         false},
                                           AlgorithmCase{"Empty", [] { return Bytes{}; }, false},
                                           AlgorithmCase{"TwelveBytes", [] { return Bytes(12, 0); }, false},
                                           AlgorithmCase{"ThirteenZeros", [] { return Bytes(13, 0); }, true},
                                           AlgorithmCase{"ThreeHundredBytes", [] { return FirstBytes(300); }, true},
                                           AlgorithmCase{"GarbageButZeroAlgorithm",
                                                         [] {
                                                           Bytes b(423, 0xEE);
                                                           b[11] = 0;
                                                           b[12] = 0;
                                                           return b;
                                                         },
                                                         true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatchCommandsTest, ThreeHundredByteFileSendsTailsOf26) {
  const Bytes bytes = FirstBytes(300);
  OpenAnswers(Write("short.syx", bytes));
  commands.Open1Click();
  ASSERT_EQ(port.sent.size(), 3u);
  EXPECT_EQ(port.sent[1].size(), 155u);
  for (std::size_t i = 300 - 255; i < 155; ++i) EXPECT_EQ(port.sent[1][i], 26) << i;
  EXPECT_EQ(port.sent[2], Bytes(13, 26));
}

TEST_F(PatchCommandsTest, RejectedFileWhoseNewFailsLeavesControlsDisabled) {
  std::filesystem::remove(home.Path("Default.syx"));
  const Bytes rejected = WithEntries(SamplePatchBytes(), {{13, 1}});
  const std::string path = Write("other.syx", rejected);
  OpenAnswers(path);
  EXPECT_THROW(commands.Open1Click(), EInOutError);
  EXPECT_FALSE(window.enabled);
  EXPECT_EQ(session.Image().Bytes(), rejected);
  EXPECT_EQ(window.caption, Q("Corvan editor " + path));
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
  EXPECT_TRUE(port.sent.empty());

  // A later successful Open enables them again.
  OpenAnswers(Write("good.syx", SamplePatchBytes(5)));
  commands.Open1Click();
  EXPECT_TRUE(window.enabled);
}

TEST_F(PatchCommandsTest, AFailedSendDuringOpenEndsIt) {
  const Bytes bytes = SamplePatchBytes(6);
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  port.FailAt(2);
  EXPECT_THROW(commands.Open1Click(), EmidioutputError);
  EXPECT_EQ(port.sent.size(), 1u);
  EXPECT_EQ(log, (Log{"open dialog", "caption Corvan editor " + path}));  // neither refreshed nor enabled
  EXPECT_EQ(session.Image().Bytes(), bytes);
  EXPECT_EQ(commands.CurrentFile(), Q(path));
}

// ---------------------------------------------------------------------------------------
// Save and Save as

TEST_F(PatchCommandsTest, OpenThenSaveWritesBackTheSameBytes) {
  const Bytes bytes = SamplePatchBytes(8);
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  log.clear();
  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(path), bytes);
  EXPECT_TRUE(log.empty()) << "Save asks nothing and leaves the caption";
}

TEST_F(PatchCommandsTest, WrongChecksumIsSentUnchangedAndCorrectedOnSave) {
  Bytes bytes = SamplePatchBytes(9);
  const std::uint8_t right = bytes[kFirstChecksumIndex - 1];
  bytes[kFirstChecksumIndex - 1] = static_cast<std::uint8_t>((right + 1) % 128);
  bytes[422 - 1] = static_cast<std::uint8_t>((bytes[422 - 1] + 5) % 128);  // third message: carried
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  EXPECT_EQ(port.sent.at(0), Bytes(bytes.begin(), bytes.begin() + 255));

  commands.Save1Click();
  Bytes expected = bytes;
  expected[kFirstChecksumIndex - 1] = right;
  EXPECT_EQ(testing::ReadFileBytes(path), expected);
  EXPECT_EQ(session.Image()[kFirstChecksumIndex], right);
}

TEST_F(PatchCommandsTest, ALongerFileIsSavedAs423Bytes) {
  Bytes bytes = SamplePatchBytes(10);
  bytes.resize(500, 0x33);
  const std::string path = Write("long.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(path), SamplePatchBytes(10));
}

TEST_F(PatchCommandsTest, SaveWithNoCurrentFileAsksForAName) {
  // After start-up: the zero image plus what was turned, with fresh checksums.
  session.SendParam(200, 100);
  const std::string path = files.Path("first.syx");
  SaveAnswers(path);
  commands.Save1Click();
  EXPECT_EQ(log, (Log{"save dialog", "caption Corvan editor " + path}));
  EXPECT_EQ(commands.CurrentFile(), Q(path));
  const Bytes written = testing::ReadFileBytes(path);
  EXPECT_EQ(written, session.Image().Bytes());
  EXPECT_EQ(written[209], 6);
  EXPECT_EQ(written[210], 4);

  // After New, Save asks again; cancelling writes nothing.
  commands.NewClick();
  log.clear();
  commands.Save1Click();
  EXPECT_EQ(log, Log{"save dialog"});
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
  EXPECT_EQ(testing::ReadFileBytes(path), written);
}

TEST_F(PatchCommandsTest, SaveAsThenSaveWritesToTheChosenFile) {
  commands.NewClick();
  const std::string path = files.Path("mine.syx");
  SaveAnswers(path);
  commands.Saveas1Click();
  session.SendParam(350, 50);
  log.clear();
  commands.Save1Click();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(testing::ReadFileBytes(path), session.Image().Bytes());
  EXPECT_EQ(window.caption, Q("Corvan editor " + path));
}

TEST_F(PatchCommandsTest, SaveAsThatCannotCreateKeepsTheChosenPathAndCaption) {
  commands.NewClick();
  testing::WriteFileBytes(files.Path("file"), {1, 2, 3});
  const std::string path = files.Path("file/p.syx");
  SaveAnswers(path);
  log.clear();
  try {
    commands.Saveas1Click();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
  EXPECT_EQ(commands.CurrentFile(), Q(path));
  EXPECT_EQ(window.caption, QStringLiteral("Corvan editor"));
  EXPECT_EQ(log, Log{"save dialog"});
}

TEST_F(PatchCommandsTest, SaveAsCancelledDoesNothing) {
  commands.NewClick();
  const State before = Now();
  commands.Saveas1Click();
  EXPECT_EQ(Now(), before);
}

// Edit, save, the next save fails part-way: the file on disk is the first save's.
TEST_F(PatchCommandsTest, NothingLostWhenTheNextSaveFails) {
  const std::string path = Write("song.syx", SamplePatchBytes(11));
  OpenAnswers(path);
  commands.Open1Click();
  session.SendParam(200, 99);
  commands.Save1Click();
  const Bytes firstSave = testing::ReadFileBytes(path);

  session.SendParam(200, 1);
  {
    testing::FileSizeLimit limit(200);
    try {
      commands.Save1Click();
      FAIL();
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "I/O error 112");
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(path), firstSave);
  EXPECT_EQ(files.Names(), std::vector<std::string>{"song.syx"});
  EXPECT_EQ(commands.CurrentFile(), Q(path));
}

TEST_F(PatchCommandsTest, StartDirIsKeptAsGiven) {
  EXPECT_EQ(commands.StartDir(), startDir);
  EXPECT_TRUE(WorkingStartDir().ends_with('/'));
  EXPECT_EQ(WorkingStartDir(), std::filesystem::current_path().string() + '/');
}

// Changes the working folder for as long as it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// Started in a folder whose name is not UTF-8 (Latin-1 "café": 63 61 66 E9), New finds
// Default.syx there: the folder is kept as the system's bytes, never decoded and encoded again.
TEST_F(PatchCommandsTest, NewFindsTheDefaultPatchInAFolderWhoseNameIsNotUtf8) {
  const std::string latin1 = home.Path("caf\xE9");
  ASSERT_EQ(::mkdir(latin1.c_str(), 0755), 0);
  const Bytes bytes = SamplePatchBytes(12);
  testing::WriteFileBytes(latin1 + "/Default.syx", bytes);

  std::string workingStartDir;
  {
    WorkingFolder inside(latin1);
    workingStartDir = WorkingStartDir();
  }
  EXPECT_EQ(workingStartDir, latin1 + "/");
  PatchCommands started(session, window, dialogs, workingStartDir);
  started.NewClick();
  EXPECT_EQ(session.Image().Bytes(), bytes);
  EXPECT_EQ(port.sent, ThreeBlocks(bytes));
  // Shown decoded as the toolkit decodes file names; a UTF-8 name reads as written.
  EXPECT_EQ(ShownPath("/tmp/caf\xC3\xA9/"), QStringLiteral("/tmp/caf\u00E9/"));
}

// ---------------------------------------------------------------------------------------
// Unsaved changes: every command that replaces the patch asks first, and only then

// The commands that replace the patch, each as the user starts it; Close is the window's close
// (close box, Exit), which goes on only when MayClose says so.
enum class Replacing { New, Open, OpenFile, Close };

struct AskCase {
  const char* name;
  Replacing command;
  SaveChangesAnswer answer;
};

class AskBeforeReplacingTest : public PatchCommandsTest, public ::testing::WithParamInterface<AskCase> {
 protected:
  // Opens song.syx and changes it as a knob turn does: sent, stored, marked.
  void OpenAndEdit() {
    OpenAnswers(song);
    commands.Open1Click();
    session.SendParam(200, 77);
    window.changed = true;
    log.clear();
    port.sent.clear();
  }
  // Runs the command; true when it went on (for Close: the window may close).
  bool Run(Replacing command) {
    switch (command) {
      case Replacing::New: commands.NewClick(); return commands.CurrentFile().isEmpty();
      case Replacing::Open:
        OpenAnswers(other);
        commands.Open1Click();
        return commands.CurrentFile() == Q(other);
      case Replacing::OpenFile: commands.OpenFile(other); return commands.CurrentFile() == Q(other);
      case Replacing::Close: return commands.MayClose();
    }
    return false;
  }

  const Bytes songBytes = SamplePatchBytes(20);
  const std::string song = Write("song.syx", songBytes);
  const std::string other = Write("other.syx", SamplePatchBytes(21));
};

TEST_P(AskBeforeReplacingTest, AsksAndDoesWhatTheAnswerSays) {
  OpenAndEdit();
  PatchImage edited = session.Image();
  const State before = Now();
  dialogs.saveChanges = GetParam().answer;

  const bool wentOn = Run(GetParam().command);

  EXPECT_EQ(std::count(log.begin(), log.end(), "ask save changes"), 1) << "asked once";
  RecomputeChecksums(edited);
  switch (GetParam().answer) {
    case SaveChangesAnswer::Save:
      EXPECT_TRUE(wentOn);
      EXPECT_EQ(testing::ReadFileBytes(song), edited.Bytes()) << "saved to its file, as Save does";
      EXPECT_EQ(window.saved, 1);
      break;
    case SaveChangesAnswer::Discard:
      EXPECT_TRUE(wentOn);
      EXPECT_EQ(testing::ReadFileBytes(song), songBytes);
      break;
    case SaveChangesAnswer::Cancel:
      EXPECT_FALSE(wentOn);
      EXPECT_EQ(Now(), before) << "everything as it was";
      EXPECT_TRUE(window.changed);
      EXPECT_EQ(testing::ReadFileBytes(song), songBytes);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, AskBeforeReplacingTest,
                         ::testing::Values(AskCase{"NewSave", Replacing::New, SaveChangesAnswer::Save},
                                           AskCase{"NewDiscard", Replacing::New, SaveChangesAnswer::Discard},
                                           AskCase{"NewCancel", Replacing::New, SaveChangesAnswer::Cancel},
                                           AskCase{"OpenSave", Replacing::Open, SaveChangesAnswer::Save},
                                           AskCase{"OpenDiscard", Replacing::Open, SaveChangesAnswer::Discard},
                                           AskCase{"OpenCancel", Replacing::Open, SaveChangesAnswer::Cancel},
                                           AskCase{"OpenFileSave", Replacing::OpenFile, SaveChangesAnswer::Save},
                                           AskCase{"OpenFileDiscard", Replacing::OpenFile, SaveChangesAnswer::Discard},
                                           AskCase{"OpenFileCancel", Replacing::OpenFile, SaveChangesAnswer::Cancel},
                                           AskCase{"CloseSave", Replacing::Close, SaveChangesAnswer::Save},
                                           AskCase{"CloseDiscard", Replacing::Close, SaveChangesAnswer::Discard},
                                           AskCase{"CloseCancel", Replacing::Close, SaveChangesAnswer::Cancel}),
                         [](const auto& info) { return std::string(info.param.name); });

class NoQuestionTest : public AskBeforeReplacingTest {};

TEST_P(NoQuestionTest, AsksNothingWithoutChanges) {
  OpenAnswers(song);
  commands.Open1Click();
  session.SendParam(200, 77);  // a refresh's send, say: no change of the user's
  log.clear();
  EXPECT_TRUE(Run(GetParam().command));
  EXPECT_EQ(std::count(log.begin(), log.end(), "ask save changes"), 0);
  EXPECT_EQ(window.saved, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, NoQuestionTest,
                         ::testing::Values(AskCase{"New", Replacing::New, SaveChangesAnswer::Cancel},
                                           AskCase{"Open", Replacing::Open, SaveChangesAnswer::Cancel},
                                           AskCase{"OpenFile", Replacing::OpenFile, SaveChangesAnswer::Cancel},
                                           AskCase{"Close", Replacing::Close, SaveChangesAnswer::Cancel}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no file yet, Save is Save as: its dialog cancelled cancels the command.
TEST_F(PatchCommandsTest, SaveAsCancelledInTheQuestionCancelsTheCommand) {
  session.SendParam(200, 77);
  window.changed = true;
  const State before = Now();
  dialogs.saveChanges = SaveChangesAnswer::Save;
  commands.NewClick();
  EXPECT_EQ(log, (Log{"ask save changes", "save dialog"}));
  EXPECT_EQ(Now(), before);
  EXPECT_FALSE(commands.MayClose());

  const std::string path = files.Path("first.syx");
  SaveAnswers(path);
  commands.NewClick();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
}

// A save that fails raises its error (reported by the guard) and cancels the command: the
// edited patch is still there to be saved elsewhere.
TEST_F(PatchCommandsTest, AFailedSaveInTheQuestionCancelsTheCommand) {
  const std::string blocker = Write("plain-file", Bytes{1});
  SaveAnswers(blocker + "/under-a-file.syx");
  EXPECT_THROW(commands.Saveas1Click(), EInOutError);  // CurrentFile holds the chosen path now
  log.clear();
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Save;
  const PatchImage edited = session.Image();
  const std::size_t sent = port.sent.size();

  EXPECT_THROW(commands.NewClick(), EInOutError);
  EXPECT_THROW(commands.OpenFile(Write("x.syx", SamplePatchBytes(3))), EInOutError);
  EXPECT_THROW(commands.MayClose(), EInOutError);
  EXPECT_TRUE(session.Image() == edited);
  EXPECT_EQ(port.sent.size(), sent);
  EXPECT_TRUE(window.changed);
}

// The New that follows a refused file belongs to that Open: one question, asked before, even
// by a window whose changes a refused file would not clear.
TEST_F(PatchCommandsTest, TheNewAfterARefusedOpenDoesNotAskAgain) {
  struct KeepsChanges : FakeWindow {
    using FakeWindow::FakeWindow;
    void PatchReplaced() override {}
  };
  KeepsChanges window(log, port);
  window.changed = true;
  PatchCommands commands(session, window, dialogs, startDir);
  dialogs.saveChanges = SaveChangesAnswer::Discard;
  const std::string refused = Write("refused.syx", WithEntries(SamplePatchBytes(), {{13, 1}}));
  OpenAnswers(refused);

  commands.Open1Click();

  EXPECT_EQ(log, (Log{"open dialog", "ask save changes", "caption Corvan editor " + refused, "disable",
                      "message Sorry, only DorireZE1 algorythm patches can be edited !", "caption Corvan editor",
                      "enable", "refresh after 3 blocks"}));
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
}

// A file that is not there is reported as Open reports it, without a question first.
TEST_F(PatchCommandsTest, AMissingFileIsReportedBeforeAnyQuestion) {
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Discard;
  const State before = Now();
  try {
    commands.OpenFile(files.Path("gone.syx"));
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Now(), before);
}

// Saving in the question may write the very file being opened: what opens is what was saved.
TEST_F(PatchCommandsTest, ReopeningTheFileSavedInTheQuestionOpensTheSavedBytes) {
  const std::string song = Write("song.syx", SamplePatchBytes(22));
  OpenAnswers(song);
  commands.Open1Click();
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Save;
  port.sent.clear();
  commands.OpenFile(song);
  EXPECT_EQ(session.Image().GetParam(200), 77);
  EXPECT_EQ(session.Image().Bytes(), testing::ReadFileBytes(song));
  EXPECT_EQ(port.sent, ThreeBlocks(testing::ReadFileBytes(song)));
}

// Replacing the patch starts its history afresh; saving marks it saved.
TEST_F(PatchCommandsTest, TheWindowIsToldOfEachReplacementAndSave) {
  commands.NewClick();
  EXPECT_EQ(window.replaced, 1);
  OpenAnswers(Write("song.syx", SamplePatchBytes(23)));
  commands.Open1Click();
  EXPECT_EQ(window.replaced, 2);
  commands.Save1Click();
  SaveAnswers(files.Path("copy.syx"));
  commands.Saveas1Click();
  EXPECT_EQ(window.saved, 2);
  commands.OpenFile(files.Path("copy.syx"));
  EXPECT_EQ(window.replaced, 3);
}

// ---------------------------------------------------------------------------------------
// Send Patch and the files used

TEST_F(PatchCommandsTest, SendPatchSendsTheThreeMessagesAgainAndChangesNothing) {
  const Bytes bytes = SamplePatchBytes(24);
  OpenAnswers(Write("song.syx", bytes));
  commands.Open1Click();
  session.SendParam(200, 77);  // an edit: the patch is sent as it stands now
  window.changed = true;
  port.sent.clear();
  log.clear();
  const State before = Now();

  commands.SendPatchClick();

  const PatchImage& image = session.Image();
  EXPECT_EQ(port.sent, ThreeBlocks(image.Bytes()));
  EXPECT_EQ(image.GetParam(200), 77);
  EXPECT_TRUE(log.empty()) << "no refresh, caption or enabling";
  State after = Now();
  after.sent = before.sent;
  EXPECT_EQ(after, before);
  EXPECT_TRUE(window.changed);
}

TEST_F(PatchCommandsTest, AFailedSendPatchRaisesTheOutputsError) {
  port.FailAt(2);
  EXPECT_THROW(commands.SendPatchClick(), EmidioutputError);
  EXPECT_EQ(port.sent.size(), 1u);
}

TEST_F(PatchCommandsTest, TheListenerHearsOfEveryFileOpenedOrSaved) {
  std::vector<std::string> used;
  commands.SetFileUsedListener([&](const std::string& path) { used.push_back(path); });
  commands.NewClick();
  const std::string song = Write("song.syx", SamplePatchBytes(25));
  OpenAnswers(song);
  commands.Open1Click();
  OpenAnswers(Write("refused.syx", WithEntries(SamplePatchBytes(), {{13, 1}})));
  commands.Open1Click();
  const std::string copy = files.Path("copy.syx");
  SaveAnswers(copy);
  commands.Saveas1Click();
  commands.Save1Click();
  OpenAnswers(files.Path("missing.syx"));
  EXPECT_THROW(commands.Open1Click(), EInOutError);
  EXPECT_EQ(used, (std::vector<std::string>{song, copy, copy}));
}

}  // namespace
}  // namespace corvan
