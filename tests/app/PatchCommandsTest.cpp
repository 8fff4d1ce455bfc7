// The File commands New, Open, Save and Save as, with a recording window, scripted dialogs
// and a recording port, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <QString>

#include "app/PatchCommands.h"
#include "data/DefaultPatch.h"
#include "protocol/FileError.h"
#include "protocol/PatchFile.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

using testing::Bytes;
using testing::RecordingPort;
using testing::SamplePatch;
using testing::SamplePatchBytes;
using testing::TempFolder;

// One log for everything the commands do to the window, the dialogs and the port, in order.
using Log = std::vector<std::string>;

// Runs the patch commands against fakes and real files in temporary folders, and checks the image,
// the bytes on disk, the messages sent and the order of it all. The window, the dialogs and the
// port stand in for the user and the device: tests queue dialog answers, call a command, then
// compare one shared log and a snapshot of the state. The fixture owns everything and hands out
// references, so its members must be declared in the order they depend on each other.
// Parameterised suites built on the fixture cover opening, banks, refused saves, the question
// about unsaved changes, Send Patch and renamed files.
class FakeWindow : public PatchWindow {
 public:
  // Keeps references only, so the log and the port must outlive the window.
  FakeWindow(Log& log, RecordingPort& port) : log_(log), port_(port) {}

  // Notes how many blocks had gone out when the refresh came, so a line such as "refresh after 3
  // blocks" proves that the patch was sent first. The hook runs after the line is written, so what
  // it sends is not in that number.
  void RefreshControls() override {
    log_.push_back("refresh after " + std::to_string(port_.sent.size()) + " blocks");
    if (onRefresh) onRefresh();
  }
  // The parameter hides the field of the same name, hence this-> in the assignment.
  void EnableControls(bool enabled) override {
    log_.push_back(enabled ? "enable" : "disable");
    this->enabled = enabled;
  }
  // Logged and kept: the log shows when the caption changed, the field what it is now.
  void SetCaption(const QString& text) override {
    log_.push_back("caption " + text.toStdString());
    caption = text;
  }
  // Tests set this flag by hand to play the user's edit. Sending a parameter through the session
  // does not set it here.
  bool HasUnsavedChanges() const override { return changed; }
  // Clears the mark and counts the call. Neither this nor the three calls after it writes to the
  // log, so exact log comparisons do not list them.
  void PatchSaved() override {
    changed = false;
    ++saved;
  }
  // A replaced patch has no changes of its own yet, so the mark goes here too; the separate
  // counter tells a replacement from a save.
  void PatchReplaced() override {
    changed = false;
    ++replaced;
  }
  void EnablePatchCommands(bool enabled) override { patchCommands = enabled; }
  // Sets the mark again without an edit, as when the file of the open patch is gone and the window
  // holds the only copy.
  void PatchUnsaved() override { changed = true; }

  // Optional hook for tests that need something to happen during a refresh, such as a control
  // sending its value.
  std::function<void()> onRefresh;
  bool changed = false;
  int saved = 0;
  int replaced = 0;
  // Differs from the captions the commands set by its capital E, so a test can tell that no
  // command has set one yet.
  QString caption = QStringLiteral("Corvan Editor");
  bool enabled = true;
  // Starts true, so a test that finds it false knows that the commands turned it off.
  bool patchCommands = true;

 private:
  Log& log_;
  RecordingPort& port_;
};

// Plays the user. File dialogs take their answers from queues, the two questions give a fixed
// answer, and each call is logged before it is answered.
class ScriptedDialogs : public PatchDialogs {
 public:
  explicit ScriptedDialogs(Log& log) : log_(log) {}

  std::optional<QString> AskOpenPath() override { return Answer("open dialog", openAnswers); }
  std::optional<QString> AskSavePath() override { return Answer("save dialog", saveAnswers); }
  void ShowMessage(const QString& text) override { log_.push_back("message " + text.toStdString()); }
  // Gives the same answer each time it is asked, so tests count the log lines to find out how
  // often that was.
  SaveChangesAnswer AskSaveChanges() override {
    log_.push_back("ask save changes");
    return saveChanges;
  }
  // Logs the whole reason, so tests can compare the exact text the user would read.
  bool OfferSaveAs(const QString& why) override {
    log_.push_back("offer save as: " + why.toStdString());
    return takeSaveAs;
  }

  // Paths the open dialog will return, first in, first out. An empty optional can be queued as a
  // cancelled dialog.
  std::deque<std::optional<QString>> openAnswers;
  std::deque<std::optional<QString>> saveAnswers;
  // Cancel by default: a test that does not expect the question sees its command stop if it is
  // asked after all.
  SaveChangesAnswer saveChanges = SaveChangesAnswer::Cancel;
  // False means that the user declines the offer, which leaves the patch unsaved.
  bool takeSaveAs = false;

 private:
  // With no answer left the dialog counts as cancelled, so a test that queues nothing is a test of
  // Cancel. The call is logged either way.
  std::optional<QString> Answer(const char* what, std::deque<std::optional<QString>>& answers) {
    log_.push_back(what);
    if (answers.empty()) return std::nullopt;
    // Copied out before pop_front, which destroys the element that front refers to.
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Log& log_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fixture with a fresh set of folders, port, session and commands for each test. No patch is
// loaded at the start; tests that need one call New or open a file first.
class PatchCommandsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, not of this list: the folders and
  // the log exist before the objects that refer to them, and commands comes last. The file for New
  // is written in the body, so it is there before any test runs.
  PatchCommandsTest()
      : startDir(home.path() + '/'), window(log, port), dialogs(log), commands(session, window, dialogs, startDir) {
    testing::WriteFileBytes(home.Path("Default.syx"), defaultBytes);
    // Points the installed folder at an empty one, so New cannot pick up a Default.syx that
    // happens to be on the machine.
    commands.SetDataDir(data.path() + '/');
  }

  // Returns the full path, so a call can be nested straight into OpenAnswers or OpenFile.
  std::string Write(const std::string& name, const Bytes& bytes) {
    testing::WriteFileBytes(files.Path(name), bytes);
    return files.Path(name);
  }
  // Queues one answer for one dialog; a second Open needs a second call.
  void OpenAnswers(const std::string& path) { dialogs.openAnswers.push_back(Q(path)); }
  void SaveAnswers(const std::string& path) { dialogs.saveAnswers.push_back(Q(path)); }
  // Splits a patch into the messages the port should receive: 255, 155 and 13 bytes, 423 together.
  // Bytes after the 423rd are ignored, but a shorter file must not be passed.
  std::vector<Bytes> ThreeBlocks(const Bytes& file) {
    return {Bytes(file.begin(), file.begin() + 255), Bytes(file.begin() + 255, file.begin() + 410),
            Bytes(file.begin() + 410, file.begin() + 423)};
  }
  // Everything that shows the state the commands keep.
  struct State {
    // The unsaved mark and the log are not part of the snapshot, so tests that care about them
    // check them separately.
    PatchImage image;
    QString currentFile;
    QString caption;
    bool enabled;
    // The number of messages rather than their bytes: an equal number means that nothing more was
    // sent, as long as the test has not cleared the port in between.
    std::size_t sent;
    // Compares member by member, so a field added here is covered by each before-and-after check
    // without further work.
    bool operator==(const State&) const = default;
  };
  // Copies everything, so a snapshot stays as it was while the commands go on working.
  State Now() { return {session.Image(), commands.CurrentFile(), window.caption, window.enabled, port.sent.size()}; }

  TempFolder home;   // StartDir, holding Default.syx
  TempFolder data;   // the installed data folder, empty unless a test fills it
  TempFolder files;  // somewhere else the user keeps patches
  // Seed 7 stands for the default patch throughout; tests use other seeds for their own files, so
  // the bytes show which file was loaded.
  const Bytes defaultBytes = SamplePatchBytes(7);
  // Ends with a slash, because the constructor adds one to the folder's path.
  const std::string startDir;
  Log log;
  RecordingPort port;
  // Sends through the recording port, so the port must be declared before it.
  PatchSession session{port};
  FakeWindow window;
  ScriptedDialogs dialogs;
  // Declared last, so it is destroyed first, while the session, the window and the dialogs it was
  // given still exist.
  PatchCommands commands;
};

// ---------------------------------------------------------------------------------------
// New

TEST_F(PatchCommandsTest, NewLoadsSendsAndShowsTheDefaultPatch) {
  commands.NewClick();
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
  EXPECT_EQ(port.sent, ThreeBlocks(defaultBytes));
  // New enables the controls before the refresh, while Open refreshes first and enables
  // afterwards. Both send all three messages before the refresh.
  EXPECT_EQ(log, (Log{"caption Corvan editor", "enable", "refresh after 3 blocks"}));
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
}

TEST_F(PatchCommandsTest, NewLoadsFromStartDirWhereverTheUserBrowsed) {
  // Seed 1 against the default's seed 7: had New taken the file from the folder browsed last, the
  // image would show it.
  const std::string other = Write("Default.syx", SamplePatchBytes(1));  // a decoy of the same name
  OpenAnswers(other);
  commands.Open1Click();
  // The working folder belongs to the whole process, so it is remembered and put back before the
  // checks. While New runs it is the folder with the decoy, which rules out a lookup relative to
  // it.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(files.path());
  commands.NewClick();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
  EXPECT_EQ(window.caption, QStringLiteral("Corvan editor"));
}

// New never fails for want of a file: StartDir's Default.syx, else the installed one, else the
// patch built into the program.
struct DefaultPlaceCase {
  const char* name;
  bool inStartDir;
  bool inDataDir;
  int expected;  // the seed of the patch New loads; -1 for the built-in one
};
// Adds nothing but the parameter, so that these cases get the same folders and fakes as the plain
// tests.
class NewDefaultPlaceTest : public PatchCommandsTest, public ::testing::WithParamInterface<DefaultPlaceCase> {};

// The fixture has already written a Default.syx, so it is removed first and each place is filled
// again only as the case asks. With both present, seed 7 from StartDir must win over seed 8 from
// the data folder.
TEST_P(NewDefaultPlaceTest, NewLoadsTheFirstDefaultPatchThereIs) {
  std::filesystem::remove(home.Path("Default.syx"));
  if (GetParam().inStartDir) testing::WriteFileBytes(home.Path("Default.syx"), SamplePatchBytes(7));
  if (GetParam().inDataDir) testing::WriteFileBytes(data.Path("Default.syx"), SamplePatchBytes(8));
  // Opens another patch first, so that New has an image, a file name and a caption to replace.
  // Without it an empty CurrentFile would prove nothing.
  OpenAnswers(Write("song.syx", SamplePatchBytes(2)));
  commands.Open1Click();
  // Drops what the Open left behind, so the comparisons below cover New alone.
  log.clear();
  port.sent.clear();

  commands.NewClick();

  const Bytes expected = GetParam().expected < 0 ? MakeDefaultPatch().Bytes() : SamplePatchBytes(GetParam().expected);
  EXPECT_EQ(session.Image().Bytes(), expected);
  EXPECT_EQ(port.sent, ThreeBlocks(expected));
  EXPECT_EQ(log, (Log{"caption Corvan editor", "enable", "refresh after 3 blocks"}));
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Places, NewDefaultPlaceTest,
                         ::testing::Values(DefaultPlaceCase{"StartDirFirst", true, true, 7},
                                           DefaultPlaceCase{"OnlyStartDir", true, false, 7},
                                           DefaultPlaceCase{"OnlyDataDir", false, true, 8},
                                           DefaultPlaceCase{"NeitherGivesTheBuiltInPatch", false, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Default.syx that is there but cannot be used is the user's to know of, by its path; New
// then changes nothing.
TEST_F(PatchCommandsTest, NewReportsADefaultPatchItCannotUse) {
  OpenAnswers(Write("song.syx", SamplePatchBytes(2)));
  commands.Open1Click();
  const State before = Now();
  const std::string path = home.Path("Default.syx");

  // Long enough for a patch but all zeros, so it fails on its content at the first byte and not on
  // its length.
  testing::WriteFileBytes(path, Bytes(423, 0));
  log.clear();
  commands.NewClick();
  EXPECT_EQ(log, Log{"message " + path +
                     " is not a Corvan patch file (byte 1: start of the first message is 00, "
                     "should be F0)"});
  EXPECT_EQ(Now(), before);

  // A folder under the file's name exists but cannot be read as a file. This failure arrives as an
  // exception, while the unusable content above was told in a message; neither falls back to the
  // installed or the built-in patch.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  try {
    commands.NewClick();
    // Reached only when nothing was thrown. FAIL records the failure and returns; it does not
    // throw, so the catch below does not take it.
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File access denied (" + path + ")");
  }
  EXPECT_EQ(Now(), before);
}

// ---------------------------------------------------------------------------------------
// Open

TEST_F(PatchCommandsTest, OpenSendsTheThreeMessagesBeforeAnyRefresh) {
  const Bytes bytes = SamplePatchBytes(3);
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  // Stands for a control that sends its value while it is being redrawn. It sends the value the
  // image already holds, so the image must still equal the file at the end.
  window.onRefresh = [&] { session.SendParam(200, static_cast<float>(session.Image().GetParam(200))); };
  commands.Open1Click();

  // The refresh is logged after three blocks although four are sent in all: the fourth comes from
  // the hook.
  EXPECT_EQ(log, (Log{"open dialog", "caption Corvan editor " + path, "refresh after 3 blocks", "enable"}));
  ASSERT_EQ(port.sent.size(), 4u);
  EXPECT_EQ(std::vector<Bytes>(port.sent.begin(), port.sent.begin() + 3), ThreeBlocks(bytes));
  EXPECT_EQ(port.sent[3], session.LastMessage());  // what the refresh sent, after the patch
  EXPECT_EQ(commands.CurrentFile(), Q(path));
  EXPECT_EQ(session.Image().Bytes(), bytes);
}

TEST_F(PatchCommandsTest, OpenCancelledDoesNothing) {
  // No patch is loaded here, so the snapshot is that of the start. No answer is queued, which
  // makes the dialog a cancelled one.
  const State before = Now();
  commands.Open1Click();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(log, Log{"open dialog"});
}

TEST_F(PatchCommandsTest, OpenOfAMissingFileShowsFileNotFoundAndChangesNothing) {
  // A patch is open first, so the comparisons can show that its image, name and caption outlive
  // the failed attempts.
  OpenAnswers(Write("song.syx", SamplePatchBytes(2)));
  commands.Open1Click();
  const State before = Now();
  // One path lacks only the file, the other its folder as well; both must raise the same type of
  // error.
  for (const std::string& path : {files.Path("missing.syx"), files.Path("nowhere/missing.syx")}) {
    OpenAnswers(path);
    EXPECT_THROW(commands.Open1Click(), EInOutError);
    EXPECT_EQ(Now(), before);
  }
  try {
    // The loop used up its answers, so the check of the text needs one more.
    OpenAnswers(files.Path("missing.syx"));
    commands.Open1Click();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File not found (" + files.Path("missing.syx") + ")");
  }
}

TEST_F(PatchCommandsTest, OpenOfAFolderIsAnErrorNotAnEmptyPatch) {
  // A folder can be named like a patch and chosen like one. The attempt must raise an error before
  // anything is replaced.
  std::filesystem::create_directory(files.Path("folder.syx"));
  const State before = Now();
  OpenAnswers(files.Path("folder.syx"));
  EXPECT_THROW(commands.Open1Click(), EInOutError);
  EXPECT_EQ(Now(), before);
}

// A file is a patch when its first 423 bytes are the three messages, each in its place; then
// entries 12 and 13 decide. A refused file is told and changes nothing: the patch stays in the
// window and on the device, even where no Default.syx is left.
struct OpenCase {
  const char* name;
  // A function, so the bytes are made when the test runs and not while the cases are being
  // registered.
  std::function<Bytes()> file;
  std::string refusal;  // empty: accepted; "algorithm": the algorithm's text; else "byte N: problem"
};
// Each case starts from an open, edited patch, so acceptance and refusal are both tested with
// something to lose.
class OpenFileTest : public PatchCommandsTest, public ::testing::WithParamInterface<OpenCase> {};

// Runs both outcomes through the same steps. The edit is marked as unsaved and the answer is
// Discard, so an accepted file replaces it, while a refused one must be turned away before the
// question is asked.
TEST_P(OpenFileTest, OpensOnlyPatchesOfAlgorithmZero) {
  OpenAnswers(Write("current.syx", SamplePatchBytes(5)));
  commands.Open1Click();
  // With no default patch left, a refusal cannot be covered up by loading that one instead.
  std::filesystem::remove(home.Path("Default.syx"));
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Discard;
  const State before = Now();
  log.clear();

  const Bytes file = GetParam().file();
  const std::string path = Write("p.syx", file);
  OpenAnswers(path);
  commands.Open1Click();

  const std::string& refusal = GetParam().refusal;
  if (refusal.empty()) {
    PatchImage head;
    // The image counts its entries from 1 and the vector from 0. Only the first 423 bytes are
    // taken, so the case with two patches expects the first of them.
    for (int i = 1; i <= kPatchSize; ++i) head[i] = file[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(port.sent.size(), before.sent + 3);
    // Compared with PatchToSend and not with the file, because the checksums go out corrected; in
    // the case with wrong checksums the two differ.
    EXPECT_EQ(std::vector<Bytes>(port.sent.end() - 3, port.sent.end()), ThreeBlocks(PatchToSend(head).Bytes()));
    EXPECT_EQ(commands.CurrentFile(), Q(path));
    EXPECT_EQ(log.back(), "enable");
    return;
  }
  const std::string text = refusal == "algorithm" ? "Sorry, only DorireZE1 algorythm patches can be edited !"
                                                  : path + " is not a Corvan patch file (" + refusal + ")";
  // The exact log shows that the dialog and the message were all that happened: no question,
  // caption, refresh or enabling.
  EXPECT_EQ(log, (Log{"open dialog", "message " + text})) << "nothing asked, nothing else done";
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(window.changed);
}

// Takes the bytes by value and returns the changed copy. Indexes count from 1, as in the messages
// to the user, so {13, 1} sets bytes[12]. An index must lie within the bytes given.
Bytes WithEntries(Bytes bytes, std::initializer_list<std::pair<int, std::uint8_t>> entries) {
  for (auto [index, value] : entries) bytes[static_cast<std::size_t>(index - 1)] = value;
  return bytes;
}

// A correct patch cut after n bytes, so that the missing end is the first thing wrong with it.
Bytes FirstBytes(std::size_t n) {
  Bytes bytes = SamplePatchBytes();
  bytes.resize(n);
  return bytes;
}

// Repeats a sentence of 52 characters until there are at least 423 bytes: eight copies give 416,
// so a ninth is added and the result is 468 long. That rules out a refusal for length, and the
// letter A, 41 hex, is reported at byte 1.
Bytes Text() {
  const std::string text = "A patch, said the guitarist, is a sound of its own.\n";
  Bytes bytes;
  while (bytes.size() < 423) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// The problem at the lowest byte is the one reported. Twelve zeros are far too short, yet the
// message names byte 1, which is already wrong; 300 good bytes fail at byte 301, the first one
// missing.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenFileTest,
    ::testing::Values(
        OpenCase{"Correct", [] { return SamplePatchBytes(4); }, ""},
        OpenCase{"WrongChecksumsOnly",
                 [] {
                   // Wrong checksums do not make a file unusable, so this one opens, and is sent
                   // with the right ones.
                   return WithEntries(SamplePatchBytes(4), {{kFirstChecksumIndex, 1}, {kSecondChecksumIndex, 2}});
                 },
                 ""},
        OpenCase{"TwoPatchesInOneFile",
                 [] {
                   // The second patch has another seed, so taking the wrong one of the two would
                   // show in the bytes sent.
                   Bytes b = SamplePatchBytes(4);
                   const Bytes second = SamplePatchBytes(9);
                   b.insert(b.end(), second.begin(), second.end());
                   return b;
                 },
                 ""},
        OpenCase{"Entry13HoldsOne",
                 [] {
                   // The structure is correct here, so the file passes the check of the messages
                   // and is refused for its algorithm alone.
                   return WithEntries(SamplePatchBytes(), {{13, 1}});
                 },
                 "algorithm"},
        OpenCase{"Entry12HoldsOne",
                 [] {
                   // Entry 12 counts as much as entry 13: a value in either one is enough to
                   // refuse the file.
                   return WithEntries(SamplePatchBytes(), {{12, 1}});
                 },
                 "algorithm"},
        OpenCase{"Empty", [] { return Bytes{}; },
                 "byte 1: the file ends after 0 bytes, a patch has 423; bytes 1 to 423 read as 26 (1A hex)"},
        OpenCase{"TwelveBytes", [] { return Bytes(12, 0); }, "byte 1: start of the first message is 00, should be F0"},
        OpenCase{"ThirteenZeros", [] { return Bytes(13, 0); },
                 "byte 1: start of the first message is 00, should be F0"},
        OpenCase{"Zeros", [] { return Bytes(423, 0); }, "byte 1: start of the first message is 00, should be F0"},
        OpenCase{"ThreeHundredBytes", [] { return FirstBytes(300); },
                 "byte 301: the file ends after 300 bytes, a patch has 423; bytes 301 to 423 read as 26 (1A hex)"},
        OpenCase{"FourHundredTwentyTwoBytes", [] { return FirstBytes(422); },
                 "byte 423: the file ends after 422 bytes, a patch has 423; bytes 423 to 423 read as 26 (1A hex)"},
        OpenCase{"Text", [] { return Text(); }, "byte 1: start of the first message is 41, should be F0"},
        OpenCase{"GarbageButZeroAlgorithm",
                 [] {
                   // Entries 12 and 13 are zero, so a check of the algorithm alone would let this
                   // file through. It has to fail on the structure.
                   Bytes b(423, 0xEE);
                   b[11] = 0;
                   b[12] = 0;
                   return b;
                 },
                 "byte 1: start of the first message is EE, should be F0"},
        OpenCase{"WrongHeader",
                 [] {
                   // The message shows the five header bytes together, found and expected,
                   // although a single one is wrong.
                   return WithEntries(SamplePatchBytes(), {{2, 0x42}});
                 },
                 "byte 2: header of the first message is 42 00 00 23 12, should be 41 00 00 23 12 (hex)"},
        OpenCase{"WrongSecondAddressField",
                 [] {
                   // The second message begins at entry 256, so entry 264 is its ninth byte, the
                   // last of its address field. The number reported is that of the wrong byte, not
                   // of the start of the field.
                   return WithEntries(SamplePatchBytes(), {{264, 0x75}});
                 },
                 "byte 264: address field of the second message is 20 01 75, should be 20 01 74 (hex)"},
        OpenCase{"WrongThirdAddressField",
                 [] {
                   // The same place in the third message, which begins at entry 411: 411 + 8 =
                   // 419.
                   return WithEntries(SamplePatchBytes(), {{419, 0x04}});
                 },
                 "byte 419: address field of the third message is 20 00 04, should be 20 00 02 (hex)"},
        OpenCase{"SecondMessageUnended",
                 [] {
                   // Entry 410 is the last of the second message, since 255 + 155 = 410.
                   return WithEntries(SamplePatchBytes(), {{410, 0x00}});
                 },
                 "byte 410: end of the second message is 00, should be F7"},
        OpenCase{"NibbleAbove15",
                 [] {
                   // 40 hex is 64. Entry 210 is the upper half of parameter 200, and each half may
                   // hold 0 to 15.
                   return WithEntries(SamplePatchBytes(), {{210, 0x40}});
                 },
                 "byte 210: entry is 64, above 15 (a data entry holds one nibble)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatchCommandsTest, AFailedSendDuringOpenEndsIt) {
  const Bytes bytes = SamplePatchBytes(6);
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  // The first message goes out and the second raises the error, so the device has received only
  // part of the patch.
  port.FailAt(2);
  EXPECT_THROW(commands.Open1Click(), EmidioutputError);
  EXPECT_EQ(port.sent.size(), 1u);
  EXPECT_EQ(log, (Log{"open dialog", "caption Corvan editor " + path}));  // neither refreshed nor enabled
  // The image, the name and the caption are replaced before sending starts, and the failure does
  // not take them back. The window therefore names the new file although the controls were not
  // refreshed.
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
  // No parameter was touched, so the save must reproduce the file byte for byte. The dialogs have
  // no answers queued, and the empty log shows that none was opened.
  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(path), bytes);
  EXPECT_TRUE(log.empty()) << "Save asks nothing and leaves the caption";
}

// A wrong checksum of the first two messages goes out right, so the device takes the patch; the
// image and the file keep theirs until Save writes the right one. The third message's is carried.
TEST_F(PatchCommandsTest, WrongChecksumIsSentRightAndCorrectedOnSave) {
  Bytes bytes = SamplePatchBytes(9);
  const Bytes right = bytes;
  // Adding to the right value and taking the remainder by 128 gives a value that is surely wrong
  // but still fits in seven bits; 127 + 1, for example, becomes 0.
  bytes[kFirstChecksumIndex - 1] = static_cast<std::uint8_t>((right[kFirstChecksumIndex - 1] + 1) % 128);
  bytes[kSecondChecksumIndex - 1] = static_cast<std::uint8_t>((right[kSecondChecksumIndex - 1] + 3) % 128);
  bytes[422 - 1] = static_cast<std::uint8_t>((bytes[422 - 1] + 5) % 128);  // third message: carried
  const std::string path = Write("song.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  // What should go out: the first two checksums right, the third left as the file has it.
  Bytes sent = right;
  sent[422 - 1] = bytes[422 - 1];
  EXPECT_EQ(port.sent, ThreeBlocks(sent));
  EXPECT_EQ(session.Image().Bytes(), bytes) << "the image is the file until a save";
  EXPECT_EQ(testing::ReadFileBytes(path), bytes);

  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(path), sent);
  // Save corrects the image as well as the file, so the two agree afterwards.
  EXPECT_EQ(session.Image().Bytes(), sent);
}

// Save of a patch read from a longer file (a second patch after it, a tail of anything) writes
// the patch in place of the first 423 bytes and keeps the rest as the file holds it at Save
// time; Save as writes 423 bytes.
struct LongerCase {
  const char* name;
  std::size_t length;
};
class LongerFileTest : public PatchCommandsTest, public ::testing::WithParamInterface<LongerCase> {};

// Follows one long file through Open, an edit, a change from outside, Save and Save as, and checks
// at each save which bytes belong to the patch and which to the tail.
TEST_P(LongerFileTest, SaveKeepsTheBytesAfterThePatch) {
  Bytes bytes = SamplePatchBytes(10);
  const Bytes second = SamplePatchBytes(11);
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Two patches make 846 bytes, and the cases ask for no more, so this cuts the file to length:
  // 424 leaves a tail of one byte, 500 a tail of 77.
  bytes.resize(GetParam().length, 0x33);
  const std::string path = Write("long.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  session.SendParam(200, 53);
  // Another program changes the tail meanwhile: Save keeps the tail as it is now.
  Bytes now = bytes;
  // Changes the last byte only, which lies in the tail even in the shortest case. With 846 bytes
  // it overwrites the end of the second patch, and Save must still carry it along.
  now.back() = 0x44;
  testing::WriteFileBytes(path, now);

  commands.Save1Click();
  // Builds the expected patch without the commands: the same seed, the same edit, then new
  // checksums, because Save writes correct ones.
  PatchImage expected = SamplePatch(10);
  expected.StoreParam(200, 53);
  RecomputeChecksums(expected);
  Bytes written = expected.Bytes();
  written.insert(written.end(), now.begin() + 423, now.end());
  EXPECT_EQ(testing::ReadFileBytes(path), written);
  // The listing shows that the save left no helper file behind in the folder.
  EXPECT_EQ(files.Names(), std::vector<std::string>{"long.syx"});

  const std::string copy = files.Path("copy.syx");
  SaveAnswers(copy);
  commands.Saveas1Click();
  EXPECT_EQ(testing::ReadFileBytes(copy), expected.Bytes());
  // After Save as, the commands must have forgotten the long file: a second Save goes to the copy,
  // adds no tail and leaves the first file alone.
  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(copy), expected.Bytes()) << "the new file is a patch of its own";
  EXPECT_EQ(testing::ReadFileBytes(path), written);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongerFileTest,
                         ::testing::Values(LongerCase{"OneByteMore", 424}, LongerCase{"FiveHundred", 500},
                                           LongerCase{"TwoPatches", 846}),
                         [](const auto& info) { return std::string(info.param.name); });

// A longer file (a bank of one patch and other bytes) that went before Save is not written
// anew as the patch alone: Save says so and offers Save as.
TEST_F(PatchCommandsTest, ALongerFileThatWentIsNotSavedButSaveAsIsOffered) {
  Bytes bytes = SamplePatchBytes(10);
  // One patch and 423 bytes that are none. Recreating the file from the patch would silently lose
  // those bytes.
  bytes.resize(846, 0x33);
  const std::string path = Write("long.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  std::filesystem::remove(path);
  log.clear();
  commands.Save1Click();
  // The message says "@1" although the file was opened without a number: a file with more than one
  // patch in it is addressed by patch. The offer is declined, so nothing may be written.
  EXPECT_EQ(log, Log{"offer save as: " + path +
                     "@1 was not saved: the file is gone. Save as writes the patch to a "
                     "file of its own."});
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- banks: patch N opened, saved into its place, refused where it is no longer there ----

// Three patches with stray bytes and another exclusive message between them.
Bytes Bank3() {
  // Lays out 1277 bytes: patch 1 at offset 0, four stray bytes at 423, patch 2 at 427, four bytes
  // of another message at 850 and patch 3 at 854. The offsets in the expected messages below
  // depend on these lengths.
  Bytes bytes = SamplePatchBytes(1);
  for (const Bytes& part : {Bytes(4, 0x6A), SamplePatchBytes(2), Bytes{0xF0, 0x43, 0x01, 0xF7}, SamplePatchBytes(3)})
    bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}
// Offset of patch 2 counted from 0. Messages count from 1 and call it byte 428.
constexpr std::size_t kSecond = 423 + 4;

// Opens the middle patch, so that a save written to the wrong place would damage a neighbour on
// either side.
TEST_F(PatchCommandsTest, BankAtNOpensPatchNAndSaveWritesItIntoItsPlace) {
  const std::string path = Write("bank.syx", Bank3());
  std::vector<std::string> used;
  // The listener gets the path together with the number, once for the open and once for the save.
  commands.SetFileUsedListener([&](const std::string& p) { used.push_back(p); });
  commands.OpenFile(path + "@2");
  EXPECT_EQ(session.Image(), SamplePatch(2));
  EXPECT_EQ(window.caption, Q("Corvan editor " + path + "@2"));
  EXPECT_EQ(commands.CurrentPatchNumber(), 2);
  EXPECT_EQ(port.sent, ThreeBlocks(PatchToSend(SamplePatch(2)).Bytes()));

  session.SendParam(200, 53);
  commands.Save1Click();
  PatchImage expected = SamplePatch(2);
  expected.StoreParam(200, 53);
  RecomputeChecksums(expected);
  Bytes written = Bank3();
  const Bytes patch = expected.Bytes();
  // Only the 423 bytes of patch 2 may change. The stray bytes and both neighbours are compared
  // through the rest of the bank.
  std::copy(patch.begin(), patch.end(), written.begin() + kSecond);
  EXPECT_EQ(testing::ReadFileBytes(path), written);
  EXPECT_EQ(used, (std::vector<std::string>{path + "@2", path + "@2"}));
  EXPECT_EQ(files.Names(), std::vector<std::string>{"bank.syx"});
}

// The library opens a row by path and number, as the command line does.
TEST_F(PatchCommandsTest, OpenPatchTakesThePathAndTheNumberApart) {
  // The file name itself holds "@3", so a path and number joined into one string could be split in
  // the wrong place. Passing them apart avoids the question.
  const std::string path = Write("x@3.syx", Bank3());
  commands.OpenPatch(path, 3);
  EXPECT_EQ(session.Image(), SamplePatch(3));
  EXPECT_EQ(commands.CurrentSystemAddress(), path + "@3");
  // A name holding "@" that exists is that file, at its first whole patch.
  commands.OpenFile(path);
  EXPECT_EQ(session.Image(), SamplePatch(1));
  EXPECT_EQ(window.caption, Q("Corvan editor " + path + "@1"));
}

// A group that is cut short still takes a number, so the first whole patch of this file is number
// 2 and the caption says so.
TEST_F(PatchCommandsTest, OpenOfABankTakesItsFirstWholePatch) {
  Bytes bytes = SamplePatchBytes(1);
  bytes.resize(300);  // cut short by the next patch
  const Bytes second = SamplePatchBytes(2);
  bytes.insert(bytes.end(), second.begin(), second.end());
  const std::string path = Write("cut.syx", bytes);
  OpenAnswers(path);
  commands.Open1Click();
  EXPECT_EQ(session.Image(), SamplePatch(2));
  EXPECT_EQ(window.caption, Q("Corvan editor " + path + "@2"));
}

struct RefusedOpen {
  const char* name;
  // Added to the path when opening, so it has to begin with "@".
  const char* suffix;
  std::string message;  // after the path
};

class RefusedBankOpen : public PatchCommandsTest, public ::testing::WithParamInterface<RefusedOpen> {};

// Another patch is open first, and must still be there after the refusal. Each case is told in a
// single message that starts with the path and the number asked for.
TEST_P(RefusedBankOpen, IsToldAndChangesNothing) {
  Bytes bytes = Bank3();
  // Cuts the last patch of the bank: 1277 - 100 leaves 1177 bytes, of which 1177 - 854 = 323
  // belong to patch 3. Byte 1178 is therefore the first one missing.
  bytes.resize(bytes.size() - 100);
  const std::string path = Write("bank.syx", bytes);
  commands.OpenFile(Write("one.syx", SamplePatchBytes(5)));
  const State before = Now();
  log.clear();
  commands.OpenFile(path + GetParam().suffix);
  EXPECT_EQ(log, Log{"message " + path + GetParam().message});
  EXPECT_EQ(Now(), before);
}

// The broken group counts among the three patches, so "@4" is beyond the end, while "@3" exists
// but is not whole.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RefusedBankOpen,
    ::testing::Values(RefusedOpen{"Zero", "@0", "@0: the patches of a bank are numbered from 1"},
                      RefusedOpen{"BeyondTheCount", "@4", "@4: the file holds 3 patches"},
                      RefusedOpen{"BrokenGroup", "@3",
                                  "@3: patch 3 is not a whole patch (byte 1178: the file ends after 323 bytes of this "
                                  "patch, a patch has 423)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Save writes patch N back only where group N still stands where it stood; otherwise it says
// why, writes nothing and offers Save as.
struct MovedCase {
  const char* name;
  // Makes the content that replaces the bank between opening and saving.
  std::function<Bytes()> now;  // the bank when Save comes
  std::string why;
};

// Each case changes the bank behind the editor's back in another way, and none of them may be
// overwritten.
class BankSaveRefused : public PatchCommandsTest, public ::testing::WithParamInterface<MovedCase> {};

// Saves twice. The first time the offer is declined and nothing is written; the second time it is
// taken and the patch goes to its own file.
TEST_P(BankSaveRefused, SaysWhyAndOffersSaveAs) {
  const std::string path = Write("bank.syx", Bank3());
  commands.OpenFile(path + "@2");
  session.SendParam(200, 53);
  const Bytes now = GetParam().now();
  testing::WriteFileBytes(path, now);
  log.clear();
  commands.Save1Click();
  EXPECT_EQ(log, Log{"offer save as: " + path + "@2 was not saved: " + GetParam().why +
                     ". Save as writes the patch to a file of its own."});
  EXPECT_EQ(testing::ReadFileBytes(path), now);

  // Taken, Save as writes the patch to a file of its own, which Save then keeps to.
  dialogs.takeSaveAs = true;
  const std::string copy = files.Path("copy.syx");
  SaveAnswers(copy);
  commands.Save1Click();
  PatchImage expected = SamplePatch(2);
  expected.StoreParam(200, 53);
  RecomputeChecksums(expected);
  EXPECT_EQ(testing::ReadFileBytes(copy), expected.Bytes());
  EXPECT_EQ(testing::ReadFileBytes(path), now);
  // Zero stands for a file that holds just the one patch, so the caption carries no "@" either.
  EXPECT_EQ(commands.CurrentPatchNumber(), 0);
  EXPECT_EQ(window.caption, Q("Corvan editor " + copy));
}

// Seven bytes in front move patch 2 from byte 428 to 435. It is whole and unchanged, but a save at
// the old place would cut into it.
Bytes Inserted() {
  Bytes b = Bank3();
  b.insert(b.begin(), 7, 0x6A);
  return b;
}
// Ten bytes are lost inside the first message of patch 2, and what follows moves up. Entry 254,
// the checksum before the end byte, arrives at entry 244, where a half-byte is expected; 428 + 243
// gives byte 671 of the message.
Bytes CutInTheMiddle() {
  Bytes b = Bank3();
  b.erase(b.begin() + kSecond + 100, b.begin() + kSecond + 110);
  return b;
}
// A bank cut down to its first patch, so there is no group 2 left to compare with.
Bytes OnePatch() { return SamplePatchBytes(1); }

INSTANTIATE_TEST_SUITE_P(
    Changes, BankSaveRefused,
    ::testing::Values(MovedCase{"BytesInsertedBefore", Inserted,
                                "patch 2 has moved since it was read (it began at byte 428 with 423 bytes, now at byte "
                                "435 with 423)"},
                      MovedCase{"CutInTheMiddle", CutInTheMiddle,
                                "patch 2 is not a whole patch now (byte 671: entry is 65, above 15 (a data entry holds "
                                "one nibble))"},
                      MovedCase{"FewerPatches", OnePatch, "the file has no patch 2 now (it holds 1 patch)"}),
    [](const auto& info) { return std::string(info.param.name); });

// At start the image is the zero image, no patch the device plays: Save, Save as and Send Patch
// are not available, and nothing asks about a knob turned then, though it went to the device.
TEST_F(PatchCommandsTest, NothingIsSavedOrSentWholeBeforeAPatchIsLoaded) {
  EXPECT_FALSE(window.patchCommands);
  EXPECT_FALSE(commands.PatchLoaded());
  // The message goes to the port, but a single parameter does not make the zero image a patch.
  session.SendParam(200, 100);
  window.changed = true;
  const std::string path = files.Path("first.syx");
  // Answers are queued so that a Save or Save as that did open a dialog would go on to write the
  // file, and be noticed.
  SaveAnswers(path);
  SaveAnswers(path);
  port.sent.clear();
  commands.Save1Click();
  commands.Saveas1Click();
  commands.SendPatchClick();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(port.sent.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  // The mark is set and the standing answer is Cancel, so closing could be refused only if the
  // question were asked. With no patch loaded it is not.
  EXPECT_TRUE(commands.MayClose());
  EXPECT_TRUE(log.empty()) << "no question";

  // New loads a patch: from then on Save is there, and with no file yet it asks for a name.
  commands.NewClick();
  EXPECT_TRUE(window.patchCommands);
  log.clear();
  commands.Save1Click();
  EXPECT_EQ(log, (Log{"save dialog", "caption Corvan editor " + path}));
  // Byte for byte the default patch: the parameter sent before New has left no trace in it.
  EXPECT_EQ(testing::ReadFileBytes(path), defaultBytes);
}

// An opened file makes them available as New does; a refused one does not.
TEST_F(PatchCommandsTest, AnOpenedPatchMakesSaveAvailable) {
  // Starts with a refusal, since only a patch that was really loaded may switch the commands on.
  commands.OpenFile(Write("zeros.syx", Bytes(423, 0)));
  EXPECT_FALSE(window.patchCommands);
  commands.OpenFile(Write("song.syx", SamplePatchBytes(3)));
  EXPECT_TRUE(window.patchCommands);
  EXPECT_TRUE(commands.PatchLoaded());
}

TEST_F(PatchCommandsTest, SaveWithNoCurrentFileAsksForAName) {
  commands.NewClick();
  session.SendParam(200, 100);
  const std::string path = files.Path("first.syx");
  SaveAnswers(path);
  log.clear();
  commands.Save1Click();
  EXPECT_EQ(log, (Log{"save dialog", "caption Corvan editor " + path}));
  EXPECT_EQ(commands.CurrentFile(), Q(path));
  const Bytes written = testing::ReadFileBytes(path);
  EXPECT_EQ(written, session.Image().Bytes());
  // 100 is 6 * 16 + 4, so parameter 200 is stored as 6 and 4, upper half first, at offsets 209 and
  // 210.
  EXPECT_EQ(written[209], 6);
  EXPECT_EQ(written[210], 4);

  // After New, Save asks again; cancelling writes nothing.
  commands.NewClick();
  log.clear();
  commands.Save1Click();
  // The only answer was used by the first save, so this dialog is cancelled. The earlier file must
  // stay as it was, because New has cut the tie to it.
  EXPECT_EQ(log, Log{"save dialog"});
  EXPECT_TRUE(commands.CurrentFile().isEmpty());
  EXPECT_EQ(testing::ReadFileBytes(path), written);
}

TEST_F(PatchCommandsTest, SaveAsThenSaveWritesToTheChosenFile) {
  commands.NewClick();
  const std::string path = files.Path("mine.syx");
  SaveAnswers(path);
  commands.Saveas1Click();
  // An edit after Save as, so that the second save has something new to write to the chosen file.
  session.SendParam(350, 50);
  log.clear();
  commands.Save1Click();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(testing::ReadFileBytes(path), session.Image().Bytes());
  EXPECT_EQ(window.caption, Q("Corvan editor " + path));
}

TEST_F(PatchCommandsTest, SaveAsThatCannotCreateKeepsTheChosenPathAndCaption) {
  commands.NewClick();
  // An ordinary file stands where the path needs a folder, so nothing can be created beneath it.
  testing::WriteFileBytes(files.Path("file"), {1, 2, 3});
  const std::string path = files.Path("file/p.syx");
  SaveAnswers(path);
  log.clear();
  try {
    commands.Saveas1Click();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid filename (" + path + ")");
  }
  // The chosen path is taken over before the file is written and the caption only after that has
  // succeeded, so the two disagree after a failure. A later Save tries the chosen path again.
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
  // Taken from the disk after a save that worked; the failing save must leave exactly these bytes.
  const Bytes firstSave = testing::ReadFileBytes(path);

  session.SendParam(200, 1);
  {
    // A patch needs 423 bytes, so a limit of 200 stops the write in the middle. The limit lives
    // only for this block, and the checks after it run without it.
    testing::FileSizeLimit limit(200);
    try {
      commands.Save1Click();
      FAIL();
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "I/O error 112 (" + path + ")");
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(path), firstSave);
  // The failed attempt must not leave an unfinished file beside the good one.
  EXPECT_EQ(files.Names(), std::vector<std::string>{"song.syx"});
  EXPECT_EQ(commands.CurrentFile(), Q(path));
}

TEST_F(PatchCommandsTest, StartDirIsKeptAsGiven) {
  EXPECT_EQ(commands.StartDir(), startDir);
  // The slash at the end matters, because file names are added to the folder directly.
  EXPECT_TRUE(WorkingStartDir().ends_with('/'));
  EXPECT_EQ(WorkingStartDir(), std::filesystem::current_path().string() + '/');
}

// Changes the working folder for as long as it lives.
class WorkingFolder {
 public:
  // Remembers the old folder in the initialiser, before the body changes it.
  explicit WorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // Runs on leaving the scope, also after a failed ASSERT or an exception, so later tests start in
  // the usual folder.
  ~WorkingFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// Started in a folder whose name is not UTF-8 (Latin-1 "café": 63 61 66 E9), New finds
// Default.syx there: the folder is kept as the system's bytes, never decoded and encoded again.
TEST_F(PatchCommandsTest, NewFindsTheDefaultPatchInAFolderWhoseNameIsNotUtf8) {
  const std::string latin1 = home.Path("caf\xE9");
  // Made with the raw bytes through the system call. Where the file system does not accept such a
  // name, the test stops here.
  ASSERT_EQ(::mkdir(latin1.c_str(), 0755), 0);
  const Bytes bytes = SamplePatchBytes(12);
  testing::WriteFileBytes(latin1 + "/Default.syx", bytes);

  std::string workingStartDir;
  {
    WorkingFolder inside(latin1);
    // Read while inside the folder, kept as bytes and used after the folder has been left again,
    // so New depends on the stored path alone.
    workingStartDir = WorkingStartDir();
  }
  EXPECT_EQ(workingStartDir, latin1 + "/");
  // A second set of commands on the same session and window, since the fixture's own were made
  // with another StartDir.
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

// Prepares an edited song.syx and a second file to go to, and hides behind Run how each command is
// started and how its success is seen.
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
    // An empty CurrentFile proves that New went on only because song.syx was open before. For both
    // ways of opening, the sign is the name of the other file.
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
  // Written while the fixture is being built. It uses songBytes, so it must be declared after it.
  const std::string song = Write("song.syx", songBytes);
  const std::string other = Write("other.syx", SamplePatchBytes(21));
};

// Twelve cases, four commands with three answers each. Whatever the command, the answer alone
// decides whether it goes on and what song.syx holds afterwards.
TEST_P(AskBeforeReplacingTest, AsksAndDoesWhatTheAnswerSays) {
  OpenAndEdit();
  PatchImage edited = session.Image();
  const State before = Now();
  dialogs.saveChanges = GetParam().answer;

  const bool wentOn = Run(GetParam().command);

  EXPECT_EQ(std::count(log.begin(), log.end(), "ask save changes"), 1) << "asked once";
  // The session keeps the old checksums after an edit, while Save writes new ones, so the copy is
  // brought up to date before it is compared with the file.
  RecomputeChecksums(edited);
  switch (GetParam().answer) {
    case SaveChangesAnswer::Save:
      EXPECT_TRUE(wentOn);
      EXPECT_EQ(testing::ReadFileBytes(song), edited.Bytes()) << "saved to its file, as Save does";
      // Counted by the window, so the save went through the normal path that also clears the mark.
      EXPECT_EQ(window.saved, 1);
      break;
    case SaveChangesAnswer::Discard:
      EXPECT_TRUE(wentOn);
      EXPECT_EQ(testing::ReadFileBytes(song), songBytes);
      break;
    case SaveChangesAnswer::Cancel:
      EXPECT_FALSE(wentOn);
      // The snapshot includes the number of messages sent, so a cancelled command has sent nothing
      // to the device either.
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

// A class of its own, so that it can be instantiated with a different list of cases while sharing
// OpenAndEdit, Run and the two files.
class NoQuestionTest : public AskBeforeReplacingTest {};

TEST_P(NoQuestionTest, AsksNothingWithoutChanges) {
  OpenAnswers(song);
  commands.Open1Click();
  // The image now differs from the file, but the window's mark is not set. The mark decides, not a
  // comparison of bytes.
  session.SendParam(200, 77);  // a refresh's send, say: no change of the user's
  log.clear();
  EXPECT_TRUE(Run(GetParam().command));
  EXPECT_EQ(std::count(log.begin(), log.end(), "ask save changes"), 0);
  EXPECT_EQ(window.saved, 0);
}

// The answer is Cancel in each case: if the question were asked, the command would stop and Run
// would return false.
INSTANTIATE_TEST_SUITE_P(Commands, NoQuestionTest,
                         ::testing::Values(AskCase{"New", Replacing::New, SaveChangesAnswer::Cancel},
                                           AskCase{"Open", Replacing::Open, SaveChangesAnswer::Cancel},
                                           AskCase{"OpenFile", Replacing::OpenFile, SaveChangesAnswer::Cancel},
                                           AskCase{"Close", Replacing::Close, SaveChangesAnswer::Cancel}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no file yet, Save is Save as: its dialog cancelled cancels the command.
TEST_F(PatchCommandsTest, SaveAsCancelledInTheQuestionCancelsTheCommand) {
  commands.NewClick();
  log.clear();
  session.SendParam(200, 77);
  window.changed = true;
  const State before = Now();
  dialogs.saveChanges = SaveChangesAnswer::Save;
  commands.NewClick();
  // Save in the question leads to the save dialog, because New left no file name. No answer is
  // queued, so the dialog is cancelled and New stops.
  EXPECT_EQ(log, (Log{"ask save changes", "save dialog"}));
  EXPECT_EQ(Now(), before);
  // Closing takes the same way through question and dialog, and must not go on either.
  EXPECT_FALSE(commands.MayClose());

  const std::string path = files.Path("first.syx");
  SaveAnswers(path);
  // The third attempt gets a path: the edit is written there, and only then does the default patch
  // take its place.
  commands.NewClick();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(session.Image().Bytes(), defaultBytes);
}

// A save that fails raises its error (reported by the guard) and cancels the command: the
// edited patch is still there to be saved elsewhere.
TEST_F(PatchCommandsTest, AFailedSaveInTheQuestionCancelsTheCommand) {
  commands.NewClick();
  const std::string blocker = Write("plain-file", Bytes{1});
  SaveAnswers(blocker + "/under-a-file.syx");
  // Sets up a file name that cannot be written, so the Save inside the question fails without any
  // dialog.
  EXPECT_THROW(commands.Saveas1Click(), EInOutError);  // CurrentFile holds the chosen path now
  log.clear();
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Save;
  const PatchImage edited = session.Image();
  // Taken after the edit was sent, so a larger number later would mean that one of the commands
  // replaced the patch in spite of the error.
  const std::size_t sent = port.sent.size();

  EXPECT_THROW(commands.NewClick(), EInOutError);
  // The file to open is good; the error comes from saving the old patch, which happens before the
  // new one is loaded.
  EXPECT_THROW(commands.OpenFile(Write("x.syx", SamplePatchBytes(3))), EInOutError);
  EXPECT_THROW(commands.MayClose(), EInOutError);
  EXPECT_TRUE(session.Image() == edited);
  EXPECT_EQ(port.sent.size(), sent);
  EXPECT_TRUE(window.changed);
}

// A refused file is refused before any question, so nothing asks about changes it cannot replace,
// and nothing is lost: the edit is still there, unsaved, in the window and on the device.
TEST_F(PatchCommandsTest, ARefusedFileAsksNothing) {
  OpenAnswers(Write("song.syx", SamplePatchBytes(5)));
  commands.Open1Click();
  session.SendParam(200, 53);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Discard;
  const State before = Now();
  log.clear();
  // One file fails on its algorithm, the other on its length, and neither way may reach the
  // question.
  for (const std::string& refused :
       {Write("refused.syx", WithEntries(SamplePatchBytes(), {{13, 1}})), Write("empty.syx", Bytes{})}) {
    commands.OpenFile(refused);
    EXPECT_EQ(Now(), before);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "ask save changes"), 0);
  // One message for each refused file and nothing else.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(session.Image().GetParam(200), 53);
  EXPECT_TRUE(window.changed);
}

// A file that is not there is reported as Open reports it, without a question first.
TEST_F(PatchCommandsTest, AMissingFileIsReportedBeforeAnyQuestion) {
  commands.NewClick();
  log.clear();
  session.SendParam(200, 77);
  window.changed = true;
  dialogs.saveChanges = SaveChangesAnswer::Discard;
  const State before = Now();
  try {
    commands.OpenFile(files.Path("gone.syx"));
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File not found (" + files.Path("gone.syx") + ")");
  }
  // The error is raised as an exception, so there is no message in the log either. Discard is set,
  // so a question asked too early would have cost the edit.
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
  // The order matters: the bytes must be read after the question has been answered. Content read
  // before it would bring back the old value of parameter 200.
  dialogs.saveChanges = SaveChangesAnswer::Save;
  port.sent.clear();
  commands.OpenFile(song);
  EXPECT_EQ(session.Image().GetParam(200), 77);
  EXPECT_EQ(session.Image().Bytes(), testing::ReadFileBytes(song));
  // The save has corrected the checksums in the file, so what is sent equals the file without any
  // adjustment.
  EXPECT_EQ(port.sent, ThreeBlocks(testing::ReadFileBytes(song)));
}

// Replacing the patch starts its history afresh; saving marks it saved.
TEST_F(PatchCommandsTest, TheWindowIsToldOfEachReplacementAndSave) {
  commands.NewClick();
  EXPECT_EQ(window.replaced, 1);
  OpenAnswers(Write("song.syx", SamplePatchBytes(23)));
  commands.Open1Click();
  EXPECT_EQ(window.replaced, 2);
  // Nothing has changed since the open, but Save still writes and reports it, so the counter
  // reaches 2 together with Save as.
  commands.Save1Click();
  SaveAnswers(files.Path("copy.syx"));
  commands.Saveas1Click();
  EXPECT_EQ(window.saved, 2);
  commands.OpenFile(files.Path("copy.syx"));
  EXPECT_EQ(window.replaced, 3);
}

// ---------------------------------------------------------------------------------------
// Send Patch and the files used

// Send Patch after an edit sends what the window shows, with the checksums of what is sent: the
// image keeps the file's until a save, and nothing else changes.
struct SendPatchCase {
  const char* name;
  // Edits through the session, as the controls do, so each edit is also sent on its own before the
  // port is cleared.
  std::function<void(PatchSession&)> edit;
};
class SendPatchTest : public PatchCommandsTest, public ::testing::WithParamInterface<SendPatchCase> {};

// Runs the edit first and clears the port and the log afterwards, so that only the messages of
// Send Patch are compared.
TEST_P(SendPatchTest, SendsTheEditedPatchWithItsChecksums) {
  const Bytes bytes = SamplePatchBytes(24);
  OpenAnswers(Write("song.syx", bytes));
  commands.Open1Click();
  GetParam().edit(session);
  window.changed = true;
  port.sent.clear();
  log.clear();
  const State before = Now();

  commands.SendPatchClick();

  const PatchImage& image = session.Image();
  EXPECT_EQ(port.sent, ThreeBlocks(PatchToSend(image).Bytes()));
  // The three checksum entries count from 1 in the image and from 0 in the file's bytes. They must
  // be the file's old ones, even where an edit has made them wrong.
  for (const int index : {kFirstChecksumIndex, kSecondChecksumIndex, 422})
    EXPECT_EQ(image[index], bytes[static_cast<std::size_t>(index - 1)]) << "the image keeps entry " << index;
  EXPECT_TRUE(log.empty()) << "no refresh, caption or enabling";
  State after = Now();
  // Sending has to raise the number of messages, so that one field is evened out before the rest
  // is compared.
  after.sent = before.sent;
  EXPECT_EQ(after, before);
  EXPECT_TRUE(window.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SendPatchTest,
    ::testing::Values(SendPatchCase{"Unchanged", [](PatchSession&) {}},
                      SendPatchCase{"KnobInTheFirstMessage", [](PatchSession& s) { s.SendParam(200, 53); }},
                      SendPatchCase{"KnobInTheSecondMessage", [](PatchSession& s) { s.SendParam(350, 99); }},
                      SendPatchCase{"TypedName", [](PatchSession& s) { s.SendPatchName("Lead 2"); }},
                      SendPatchCase{"Both",
                                    [](PatchSession& s) {
                                      // Parameter 200 fills entries 210 and 211, so 242 fills 252
                                      // and 253, the last two before the checksum of the first
                                      // message. Address 244 comes next and falls into the second
                                      // message, so both checksums have to be worked out anew.
                                      s.SendParam(242, 255);
                                      s.SendParam(244, 1);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatchCommandsTest, AFailedSendPatchRaisesTheOutputsError) {
  commands.NewClick();
  port.sent.clear();
  // Set after New, which needs its three sends to succeed. The second message of Send Patch then
  // fails, and the third is not tried.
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
  // New, the refused file and the missing one add nothing. The copy appears twice, once for Save
  // as and once for the Save after it.
  EXPECT_EQ(used, (std::vector<std::string>{song, copy, copy}));
}

// ---------------------------------------------------------------------------------------
// The library renamed, moved or trashed a file

struct FollowCase {
  const char* name;
  const char* from;  // how the library names the window's file ("" for another file)
  bool gone;
};

// Covers the open file and another one, each renamed or gone, and the open file also under a
// different spelling of its path.
class FollowFileTest : public PatchCommandsTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowFileTest, TheWindowsFileFollowsOrIsLeftWithNoFile) {
  const std::string song = Write("song.syx", SamplePatchBytes(8));
  commands.OpenFile(song);
  const std::string other = Write("other.syx", SamplePatchBytes(9));
  // files.Path puts the folder in front, so ".//song.syx" becomes a path that is spelled
  // differently but leads to the same file.
  const std::string from = std::string(GetParam().from).empty() ? other : files.Path(GetParam().from);
  // An empty target tells the commands that the file is gone.
  const std::string to = GetParam().gone ? std::string() : files.Path("renamed.syx");
  const bool ours = from != other;
  if (ours && !GetParam().gone) {
    // The file is moved before the commands hear of it, so the old path no longer exists when
    // FollowFile compares it with the current one.
    ASSERT_EQ(std::rename(song.c_str(), to.c_str()), 0);
  }
  commands.FollowFile(from, to);
  if (!ours) {
    EXPECT_EQ(commands.CurrentSystemPath(), song);
    EXPECT_FALSE(window.changed);
    return;
  }
  if (!GetParam().gone) {
    EXPECT_EQ(commands.CurrentSystemPath(), to);
    EXPECT_EQ(window.caption, QStringLiteral("Corvan editor ") + Q(to));
    EXPECT_FALSE(window.changed);
    session.SendParam(200, 53);
    // The save must go to the new name without a dialog; its bytes are compared with the session,
    // whose checksums Save has just corrected.
    commands.Save1Click();
    EXPECT_EQ(testing::ReadFileBytes(to), session.Image().Bytes());
    return;
  }
  // No file: the patch stays, marked changed; Save asks where.
  EXPECT_TRUE(commands.CurrentSystemPath().empty());
  EXPECT_EQ(window.caption, QStringLiteral("Corvan editor"));
  // The window now holds a patch without a file, so the mark is set although the user edited
  // nothing. Closing or opening another patch will therefore ask first.
  EXPECT_TRUE(window.changed);
  SaveAnswers(files.Path("kept.syx"));
  commands.Save1Click();
  EXPECT_EQ(testing::ReadFileBytes(files.Path("kept.syx")), SamplePatchBytes(8));
}

INSTANTIATE_TEST_SUITE_P(Library, FollowFileTest,
                         ::testing::Values(FollowCase{"Renamed", "song.syx", false},
                                           FollowCase{"RenamedWrittenOtherwise", ".//song.syx", false},
                                           FollowCase{"Trashed", "song.syx", true},
                                           FollowCase{"TrashedWrittenOtherwise", "./song.syx", true},
                                           FollowCase{"AnotherFileRenamed", "", false},
                                           FollowCase{"AnotherFileTrashed", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatchCommandsTest, TheCurrentPatchIsTheFilesOrTheBanksPatchOpen) {
  const std::string song = Write("song.syx", SamplePatchBytes(8));
  commands.OpenFile(song);
  // A file with one patch answers to number 1, so callers need not treat it differently from a
  // bank.
  EXPECT_TRUE(commands.IsCurrentPatch(song, 1));
  EXPECT_FALSE(commands.IsCurrentPatch(song, 2));
  const Bytes one = SamplePatchBytes(1);
  Bytes bank = one;
  const Bytes two = SamplePatchBytes(2);
  bank.insert(bank.end(), two.begin(), two.end());
  const std::string banked = Write("bank.syx", bank);
  commands.OpenFile(banked + "@2");
  EXPECT_TRUE(commands.IsCurrentPatch(banked, 2));
  EXPECT_FALSE(commands.IsCurrentPatch(banked, 1));
  // Opening the bank has replaced the song, so the path has to match as well as the number.
  EXPECT_FALSE(commands.IsCurrentPatch(song, 1));
}

}  // namespace
}  // namespace corvan
