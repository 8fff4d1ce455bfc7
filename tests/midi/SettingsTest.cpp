// The settings file: where it lives, what reading finds in a file of any shape, and that writing
// keeps everything else, creates what is missing, and fails without losing the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "midi/IniFile.h"
#include "midi/Settings.h"
#include "tests/support/PatchFileFixtures.h"

namespace corvan {
namespace {

namespace fs = std::filesystem;

// Both this and WriteAll open in binary, so the tests compare exact bytes, \r\n and NULs included.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the parent folders first, because SetUp leaves config uncreated. Text already in the file
// is replaced, not added to.
void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Turns the outcome into one string to compare: the text of an EIniFileError, or "(no error)" when
// the work returns. An exception of another type is not caught here and fails the test that called
// it.
template <class Work>
std::string IniErrorOf(Work work) {
  try {
    work();
  } catch (const EIniFileError& e) {
    return e.what();
  }
  return "(no error)";
}

// Each test gets a folder of its own, and XDG_CONFIG_HOME points at a "config" folder in it
// that does not exist yet.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvan-settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so it needs the writable pattern.data(),
    // and pattern holds the real folder name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    config = root / "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    file = config / "CORVAN.INI";
  }
  void TearDown() override {
    // With the error_code overload, a folder that cannot be removed does not throw out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // root is the test's own folder and goes in TearDown. config and file are only names under it
  // until a test or a write creates them, which lets the tests check what the first write makes.
  fs::path root, config, file;
};

// An absolute XDG_CONFIG_HOME is used as it is. Empty, relative and unset values must all lead to
// .config under HOME, which is pointed at root here so that the expected path is known.
TEST_F(SettingsFile, LivesUnderXdgConfigHomeOrTheHomeConfigFolder) {
  EXPECT_EQ(SettingsPath(), file.string());
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(SettingsPath(), (root / ".config" / "CORVAN.INI").string());
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as the desktop's rules say
  EXPECT_EQ(SettingsPath(), (root / ".config" / "CORVAN.INI").string());
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(), (root / ".config" / "CORVAN.INI").string());
}

// Reading must have no side effect: a missing file is a normal start, not an error, and even the
// folder stays uncreated.
TEST_F(SettingsFile, MissingFileReadsAsTwoEmptyNamesAndCreatesNothing) {
  const MidiSettings settings = ReadMidiSettings();
  EXPECT_EQ(settings.midiIn, "");
  EXPECT_EQ(settings.midiOut, "");
  EXPECT_FALSE(fs::exists(config));
}

TEST_F(SettingsFile, FirstWriteCreatesFolderAndAPlainIniFile) {
  WriteMidiSettings({"Keys In", "midi-monitor:input"});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=Keys In\nMidiOut=midi-monitor:input\n");
  // The mask leaves just the permission bits, so the new folder must be exactly 0700. A folder
  // made with the default mode under the common umask 022 would be 0755 and fail here.
  EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);
  const MidiSettings back = ReadMidiSettings();
  EXPECT_EQ(back.midiIn, "Keys In");
  EXPECT_EQ(back.midiOut, "midi-monitor:input");
}

// An empty name is a value to store, so it replaces the old one and the key stays. The optional
// settings differ: left unset, they leave their key untouched.
TEST_F(SettingsFile, EmptyNamesAreWrittenAsEmptyValues) {
  WriteMidiSettings({"Keys In", "Synth"});
  WriteMidiSettings({"", ""});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=\nMidiOut=\n");
}

// what becomes the test's name. value is a std::string rather than a C string, so a case can give
// its length and build long text.
struct ValueCase {
  const char* what;
  std::string value;
};

// Takes WithParamInterface and not TestWithParam, since SettingsFile already derives from
// ::testing::Test and a second Test base would be ambiguous.
class SettingsValue : public SettingsFile, public ::testing::WithParamInterface<ValueCase> {};

// Names with what other INI code quotes or splits come back exactly.
TEST_P(SettingsValue, RoundTripsExactly) {
  WriteMidiSettings({GetParam().value, GetParam().value});
  const MidiSettings back = ReadMidiSettings();
  EXPECT_EQ(back.midiIn, GetParam().value);
  EXPECT_EQ(back.midiOut, GetParam().value);
}

// The long case ends in ":end" so that a value cut at some buffer size shows as a lost tail. The
// high bytes are not valid UTF-8, so names must pass through as plain bytes, with no conversion.
INSTANTIATE_TEST_SUITE_P(Values, SettingsValue,
                         ::testing::Values(ValueCase{"comma", "Synth, Port 1"},
                                           ValueCase{"quotes", "\"Quoted\" 'port'"}, ValueCase{"equals", "a=b=c"},
                                           ValueCase{"semicolon", "Port;1 #2"}, ValueCase{"brackets", "[Midi] out"},
                                           ValueCase{"backslash", "C:\\midi\\out"},
                                           ValueCase{"utf8", "Gerät:Eingang ♪"},
                                           ValueCase{"high bytes", std::string("\xC4\xD6\xFF\x80", 4)},
                                           ValueCase{"long", std::string(200000, 'x') + ":end"}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "high bytes" becomes "high_bytes".
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// MidiOut changes on its own line, while MidiIn, which was absent, goes in after Channel=3 and
// before the blank line that ends the section. The MidiOut under [Other] shows that the key is
// matched within its section, not across the file.
TEST_F(SettingsFile, WritingKeepsOtherSectionsKeysAndCommentsInPlace) {
  WriteAll(file,
           "; written by hand\n"
           "[Window]\nLeft=10\nTop=20\n\n"
           "[Midi]\nMidiOut=Old Synth\nChannel=3\n\n"
           "[Other]\nMidiOut=not this one\n");
  WriteMidiSettings({"Keys In", "New Synth"});
  EXPECT_EQ(ReadAll(file),
            "; written by hand\n"
            "[Window]\nLeft=10\nTop=20\n\n"
            "[Midi]\nMidiOut=New Synth\nChannel=3\nMidiIn=Keys In\n\n"
            "[Other]\nMidiOut=not this one\n");
}

TEST_F(SettingsFile, NamesThatDifferInCaseAreTheSameKeyButValuesKeepTheirCase) {
  WriteAll(file, "[MIDI]\nmidiout=Corvan USB\nMIDIIN = Keys In \n");
  const MidiSettings read = ReadMidiSettings();
  // The file holds "MIDIIN = Keys In " with blanks on both sides of the value, and they are not
  // part of the name. The write below also drops the blanks around the equals sign, as the whole
  // line is made anew.
  EXPECT_EQ(read.midiIn, "Keys In");
  EXPECT_EQ(read.midiOut, "Corvan USB");
  WriteMidiSettings({"keys in", "CORVAN USB"});
  // Updated where they stand, in their own spelling; no second key appears.
  EXPECT_EQ(ReadAll(file), "[MIDI]\nmidiout=CORVAN USB\nMIDIIN=keys in\n");
}

TEST_F(SettingsFile, BinaryGarbageReadsAsEmptyAndIsKeptByAWrite) {
  std::string garbage;
  // 7919 is 239 modulo 256, an odd step, so each run of 256 bytes holds every byte value once and
  // 4096 bytes hold each 16 times. NULs, line ends and brackets are thus sure to occur, and the
  // bytes are the same on each run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  WriteAll(file, garbage);
  MidiSettings read;
  ASSERT_NO_THROW(read = ReadMidiSettings());
  WriteMidiSettings({"Keys In", "Synth"});
  const std::string after = ReadAll(file);
  // Searches for the section instead of comparing the whole file, because what stands before it is
  // the garbage.
  EXPECT_NE(after.find("[Midi]\nMidiIn=Keys In\nMidiOut=Synth\n"), std::string::npos);
  const MidiSettings back = ReadMidiSettings();
  EXPECT_EQ(back.midiIn, "Keys In");
  EXPECT_EQ(back.midiOut, "Synth");
}

TEST_F(SettingsFile, NulBytesAndLoneCarriageReturnsDoNotEndTheFile) {
  const char text[] = "[Junk]\nA=\0\0\0\r\rB\n[Midi]\nMidiOut=Synth\n";
  // The explicit length keeps the NULs inside the text and drops just the literal's own
  // terminator. Built from a plain char pointer, the string would end at "A=" and the test would
  // never reach [Midi].
  WriteAll(file, std::string(text, sizeof text - 1));
  EXPECT_EQ(ReadMidiSettings().midiOut, "Synth");
}

TEST_F(SettingsFile, AnUnterminatedSectionIsNoSection) {
  WriteAll(file, "[Midi\nMidiOut=Synth\n");
  EXPECT_EQ(ReadMidiSettings().midiOut, "");
  WriteMidiSettings({"", "Corvan USB"});
  // The broken line and the key below it stay as they were, and a proper section follows after a
  // blank line. The old MidiOut=Synth belongs to no section, so it cannot win over the new value
  // on the next read.
  EXPECT_EQ(ReadAll(file), "[Midi\nMidiOut=Synth\n\n[Midi]\nMidiIn=\nMidiOut=Corvan USB\n");
  EXPECT_EQ(ReadMidiSettings().midiOut, "Corvan USB");
}

// The added MidiOut line takes \r\n from the lines already there. On reading, the \r belongs to
// the line end; left on, the name would be "Keys In\r" and match no port of that name.
TEST_F(SettingsFile, WindowsLineEndsAreKept) {
  WriteAll(file, "[Midi]\r\nMidiIn=Keys In\r\n");
  EXPECT_EQ(ReadMidiSettings().midiIn, "Keys In");
  WriteMidiSettings({"Keys In", "Synth"});
  EXPECT_EQ(ReadAll(file), "[Midi]\r\nMidiIn=Keys In\r\nMidiOut=Synth\r\n");
}

TEST_F(SettingsFile, AFolderThatCannotBeCreatedGivesTheUnableToWriteError) {
  // Root ignores file modes, but nobody makes a folder under a regular file.
  WriteAll(root / "plain-file", "not a folder");
  ::setenv("XDG_CONFIG_HOME", (root / "plain-file" / "config").c_str(), 1);
  EXPECT_EQ(IniErrorOf([] { WriteMidiSettings({"Keys In", "Synth"}); }), "Unable to write to CORVAN.INI");
  EXPECT_EQ(ReadMidiSettings().midiOut, "");
}

// The folder bears the file's own name, so the path exists but can be neither read nor replaced as
// a file. The failed write must leave it standing.
TEST_F(SettingsFile, ASettingsFileThatIsAFolderReadsEmptyAndCannotBeWritten) {
  fs::create_directories(file);
  EXPECT_EQ(ReadMidiSettings().midiOut, "");
  EXPECT_EQ(IniErrorOf([] { WriteMidiSettings({"Keys In", "Synth"}); }), "Unable to write to CORVAN.INI");
  EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsFile, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  WriteMidiSettings({"Keys In", "Synth"});
  const std::string before = ReadAll(file);
  // A file size limit makes the write fail after it began (EFBIG), which binds root too.
  struct sigaction ignore {
  }, old{};
  // By default SIGXFSZ ends the process at the size limit. Ignored, it lets the write return
  // EFBIG, which the code under test can report.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit goes down, so it can be raised again without privileges. The old file is
  // far below 1024 bytes, while a name of 4096 characters is sure to cross the limit.
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The result is kept in a string and checked after the limit and the signal are restored,
  // because the limit holds for every file this process writes, a test log included.
  const std::string error = IniErrorOf([] { WriteMidiSettings({"Keys In", std::string(4096, 'y')}); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(error, "Unable to write to CORVAN.INI");
  EXPECT_EQ(ReadAll(file), before);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 1);
}

// Renaming a new file over the link's path would put a plain file in the link's place and leave
// the real one old. The write has to reach the link's target instead.
TEST_F(SettingsFile, ALinkedSettingsFileStaysALink) {
  const fs::path real = root / "dotfiles" / "CORVAN.INI";
  WriteAll(real, "[Midi]\nMidiOut=Old\n");
  fs::create_directories(config);
  fs::create_symlink(real, file);
  WriteMidiSettings({"", "New"});
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(ReadAll(real), "[Midi]\nMidiOut=New\nMidiIn=\n");
}

// A pipe standing where CORVAN.INI is: the start never waits for its other end, the names
// read as empty, and OK reports the file as not writable and leaves the pipe alone.
TEST_F(SettingsFile, APipeInPlaceOfTheFileReadsEmptyAndIsNotWritable) {
  fs::create_directories(config);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  // Opening a pipe to read normally blocks until something opens its other end, so the work runs
  // under a time limit and a hang becomes kTimedOut. Code 1 means the read was not empty, 2 that
  // the write did not give the expected error.
  const int code = testing::RunWithin(10, [] {
    if (!ReadMidiSettings().midiOut.empty()) return 1;
    if (IniErrorOf([] { WriteMidiSettings({"Keys In", "Synth"}); }) != "Unable to write to CORVAN.INI") return 2;
    return 0;
  });
  ASSERT_NE(code, testing::kTimedOut) << "the settings file hung";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
}

// The fallback for a folder that takes no new file writes the file in place; a write that
// cannot end there (the file-size limit, as a full disk) fails before an old byte is
// overwritten. Root ignores folder modes, so the child gives up root first.
TEST_F(SettingsFile, AnInPlaceWriteThatCannotEndLeavesTheOldFileWhole) {
  const std::string old = "[Midi]\nMidiIn=Keys In\nMidiOut=Synth\n[Other]\nKey=123\n";
  // The sizes carry this test. The old text has 52 bytes, and the new name is 19 longer than
  // "Synth", so the new text needs 71. The limit of 60 lies between them: the old file fits, the
  // new one cannot end. Keep that order when changing any of the texts.
  ASSERT_EQ(old.size(), 52u);
  // The modes that follow set the scene for a child without root: root opens up, since mkdtemp
  // made it 0700, the file may be written by all, and config takes no new file. That leaves
  // writing in place as the one way.
  WriteAll(file, old);
  ::chmod(root.c_str(), 0755);
  ::chmod(file.c_str(), 0666);
  ::chmod(config.c_str(), 0555);
  const int code = testing::RunInChild([] {
    // 254 is kept apart from the test's own results 0 and 1, so that a system where root cannot be
    // given up skips the test and does not fail it.
    if (!testing::DropRoot()) return 254;
    testing::FileSizeLimit limit(60);
    return IniErrorOf([] {
             WriteMidiSettings({"Keys In", "A much longer synth name"});
           }) == "Unable to write to CORVAN.INI"
               ? 0
               : 1;
  });
  ::chmod(config.c_str(), 0755);
  // The skip stands after config has its write permission back, as TearDown could not otherwise
  // remove the file in it without root.
  if (code == 254) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 1);

  // Without the limit the same fallback goes through.
  EXPECT_EQ(testing::RunInChild([] {
              if (!testing::DropRoot()) return 254;
              WriteMidiSettings({"Keys In", "A much longer synth name"});
              return 0;
            }),
            0);
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=Keys In\nMidiOut=A much longer synth name\n[Other]\nKey=123\n");
}

// A file renamed into place would be a new one: the other name would keep the old text and the
// link count would fall to 1. Reading through the other name proves that the same file was
// written.
TEST_F(SettingsFile, AHardLinkedSettingsFileKeepsItsLink) {
  const fs::path other = root / "CORVAN.INI.shared";
  WriteAll(file, "[Midi]\nMidiOut=Old\n");
  fs::create_hard_link(file, other);
  WriteMidiSettings({"", "New"});
  EXPECT_EQ(ReadAll(other), "[Midi]\nMidiOut=New\nMidiIn=\n");
  EXPECT_EQ(fs::hard_link_count(file), 2u);
}

TEST(IniFile, ALineBreakInAValueIsRefusedRatherThanSplittingTheFile) {
  // The text is handed in, so the test needs no file at this path.
  IniFile ini("/nonexistent/CORVAN.INI", "[Midi]\nMidiOut=Synth\n");
  // Written as it is, this value would read back as "Synth" followed by a new section with a key
  // of its own. The refusal must come before the text changes, as the last check shows.
  EXPECT_THROW(ini.WriteString("Midi", "MidiOut", "Synth\n[Evil]\nKey=1"), EIniFileError);
  EXPECT_THROW(ini.WriteString("Midi", "MidiOut", std::string("a\0b", 3)), EIniFileError);
  EXPECT_EQ(ini.ReadString("Midi", "MidiOut"), "Synth");
}

struct ReadCase {
  const char* what;
  const char* text;
  const char* expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsMidiOut) {
  const IniFile ini("CORVAN.INI", GetParam().text);
  // The third argument is returned when the key is not found. "(absent)" keeps that apart from a
  // key that is there with an empty value, which reads as "".
  EXPECT_EQ(ini.ReadString("Midi", "MidiOut", "(absent)"), GetParam().expected);
}

// Two rules are easy to break here. Of two equal keys the first wins, so "One" is read. But a
// section may occur twice, and a key missing from the first [Midi] is still looked for in the
// second, which gives "Two".
INSTANTIATE_TEST_SUITE_P(
    Shapes, IniRead,
    ::testing::Values(ReadCase{"plain", "[Midi]\nMidiOut=Synth\n", "Synth"},
                      ReadCase{"no final line end", "[Midi]\nMidiOut=Synth", "Synth"},
                      ReadCase{"blanks around", "  [ Midi ]  \n  MidiOut  =  Synth A  \n", "Synth A"},
                      ReadCase{"empty value", "[Midi]\nMidiOut=\n", ""},
                      ReadCase{"first of two", "[Midi]\nMidiOut=One\nMidiOut=Two\n", "One"},
                      ReadCase{"second section of the name", "[Midi]\nMidiIn=x\n[Other]\n[Midi]\nMidiOut=Two\n", "Two"},
                      ReadCase{"other section", "[Other]\nMidiOut=Synth\n", "(absent)"},
                      ReadCase{"before any section", "MidiOut=Synth\n[Midi]\n", "(absent)"},
                      ReadCase{"commented out", "[Midi]\n;MidiOut=Synth\n#MidiOut=Synth\n", "(absent)"},
                      ReadCase{"key without equals", "[Midi]\nMidiOut\n", "(absent)"},
                      ReadCase{"comment after the section", "[Midi] ; ports\nMidiOut=Synth\n", "Synth"},
                      ReadCase{"empty file", "", "(absent)"}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// MessagePause as the file holds it: a whole number of milliseconds, 0 to 100; anything else
// is taken as back to back, or as the nearer end.
struct PauseCase {
  const char* name;
  const char* text;
  // nullopt means the file sets no pause, which is not the same as 0, a pause that was set to
  // nothing.
  std::optional<int> pause;
};

class MessagePauseRead : public SettingsFile, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(MessagePauseRead, ReadsAsTheOutputTakesIt) {
  // The case's text follows the MidiOut line and so falls in [Midi], unless it opens a section
  // itself, as OtherSection does.
  WriteAll(file, std::string("[Midi]\nMidiOut=Corvan USB\n") + GetParam().text);
  EXPECT_EQ(ReadMidiSettings().messagePause, GetParam().pause);
}

// Numbers are clamped: 250 gives 100 and -5 gives 0, and a number too long for 64 bits still gives
// 100, not an overflowed value. The whole value must be a number, so "15ms" gives 0 and not 15. An
// empty value counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Values, MessagePauseRead,
    ::testing::Values(PauseCase{"Absent", "", std::nullopt}, PauseCase{"Empty", "MessagePause=\n", std::nullopt},
                      PauseCase{"Zero", "MessagePause=0\n", 0}, PauseCase{"Twenty", "MessagePause=20\n", 20},
                      PauseCase{"Blanks", "messagepause =  15 \n", 15}, PauseCase{"Hundred", "MessagePause=100\n", 100},
                      PauseCase{"Beyond", "MessagePause=250\n", 100},
                      PauseCase{"Huge", "MessagePause=99999999999999999999\n", 100},
                      PauseCase{"Negative", "MessagePause=-5\n", 0}, PauseCase{"Unit", "MessagePause=15ms\n", 0},
                      PauseCase{"Text", "MessagePause=slow\n", 0},
                      PauseCase{"OtherSection", "[Other]\nMessagePause=20\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// SendAgainAfterXrun: off where the file says so in any of its words, on for any other value,
// and nothing where the key is absent (the output's own default); a write of the devices dialog
// leaves it as it stands.
struct ResendCase {
  const char* name;
  const char* text;
  std::optional<bool> on;
};

class ResendRead : public SettingsFile, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(ResendRead, IsOffOnlyWhereTheFileSaysSo) {
  WriteAll(file, std::string("[Midi]\nMidiOut=Corvan USB\n") + GetParam().text);
  EXPECT_EQ(ReadMidiSettings().sendAgainAfterXrun, GetParam().on);
  // These settings leave sendAgainAfterXrun unset. The write must neither remove the key nor put
  // in a default, so the second read gives the same answer as the first, nullopt included.
  WriteMidiSettings({"Keys In", "Synth A"});
  EXPECT_EQ(ReadMidiSettings().sendAgainAfterXrun, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Values, ResendRead,
                         ::testing::Values(ResendCase{"Absent", "", std::nullopt},
                                           ResendCase{"Empty", "SendAgainAfterXrun=\n", std::nullopt},
                                           ResendCase{"One", "SendAgainAfterXrun=1\n", true},
                                           ResendCase{"Zero", "SendAgainAfterXrun=0\n", false},
                                           ResendCase{"Off", "sendagainafterxrun = OFF\n", false},
                                           ResendCase{"No", "SendAgainAfterXrun=no\n", false},
                                           ResendCase{"Other", "SendAgainAfterXrun=maybe\n", true},
                                           ResendCase{"OtherSection", "[Other]\nSendAgainAfterXrun=0\n", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Written with the names where set; a write without it leaves the key as it stands.
TEST_F(SettingsFile, MessagePauseIsWrittenWithTheNamesWhereSet) {
  WriteMidiSettings({"Keys In", "Corvan USB", 20});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=Keys In\nMidiOut=Corvan USB\nMessagePause=20\n");
  WriteMidiSettings({"Keys In", "Synth A"});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=Keys In\nMidiOut=Synth A\nMessagePause=20\n");
  // 0 is a value that is set, so it replaces 20. A test for non-zero in place of "has a value"
  // would leave 20 in the file.
  WriteMidiSettings({"", "", 0});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiIn=\nMidiOut=\nMessagePause=0\n");
}

// The zoom and the device monitor's place: a section of their own, everything else kept; what
// does not read as numbers is as good as nothing kept.
TEST_F(SettingsFile, ZoomAndMonitorPlaceHaveASectionOfTheirOwn) {
  WriteAll(file, "[Midi]\nMidiOut=Corvan USB\n");
  EXPECT_EQ(ReadZoom(), std::nullopt);
  EXPECT_EQ(ReadMonitorPlace(), std::nullopt);
  // The first write adds [Window] after a blank line, and the next puts its key in that same
  // section without opening a second one.
  WriteZoom(125);
  WriteMonitorPlace({800, -20, 560, 575});
  EXPECT_EQ(ReadAll(file), "[Midi]\nMidiOut=Corvan USB\n\n[Window]\nZoom=125\nMonitor=800 -20 560 575\n");
  EXPECT_EQ(ReadZoom(), 125);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas would split the macro's arguments.
  EXPECT_EQ(ReadMonitorPlace(), (WindowPlace{800, -20, 560, 575}));
  WriteZoom(75);
  EXPECT_EQ(ReadZoom(), 75);
  EXPECT_EQ(ReadMidiSettings().midiOut, "Corvan USB");
}

struct PlaceCase {
  const char* name;
  const char* text;
  std::optional<WindowPlace> place;
};

class MonitorPlaceRead : public SettingsFile, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MonitorPlaceRead, ReadsFourWholeNumbersOrNothing) {
  WriteAll(file, std::string("[Window]\n") + GetParam().text);
  EXPECT_EQ(ReadMonitorPlace(), GetParam().place);
}

// Exactly four numbers are needed, and a size of 0 voids the place, though a negative position is
// fine, as the -20 above shows. A number too large for an int voids it too, where MessagePause
// would clamp.
INSTANTIATE_TEST_SUITE_P(Values, MonitorPlaceRead,
                         ::testing::Values(PlaceCase{"Good", "Monitor=10 20 560 575\n", WindowPlace{10, 20, 560, 575}},
                                           PlaceCase{"Blanks", "monitor =  10  20 560 575 \n",
                                                     WindowPlace{10, 20, 560, 575}},
                                           PlaceCase{"ThreeNumbers", "Monitor=10 20 560\n", std::nullopt},
                                           PlaceCase{"FiveNumbers", "Monitor=10 20 560 575 1\n", std::nullopt},
                                           PlaceCase{"NoSize", "Monitor=10 20 0 575\n", std::nullopt},
                                           PlaceCase{"Text", "Monitor=left top\n", std::nullopt},
                                           PlaceCase{"Huge", "Monitor=10 20 99999999999 575\n", std::nullopt},
                                           PlaceCase{"Empty", "Monitor=\n", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The library window's keys: written together, read back as they were, everything else kept.
TEST_F(SettingsFile, TheLibraryWindowIsKeptInTheWindowSection) {
  WriteAll(file, "[Window]\nZoom=125\n");
  // With none of its keys present, the window reads as a default-made LibraryWindowSettings, even
  // though the section itself exists.
  EXPECT_EQ(ReadLibraryWindow(), LibraryWindowSettings{});
  const LibraryWindowSettings kept{true, WindowPlace{900, 10, 700, 500},       2,
                                   true, {200, 150, 80, 120, 90, 30, 110, 40}, {"Pre-Amp", "Noise Suppressor"}};
  WriteLibraryWindow(kept);
  // Flags are written as 1 or 0, widths are parted by blanks, and the kept names by commas, since
  // a name such as "Noise Suppressor" has a blank in it.
  EXPECT_EQ(ReadAll(file),
            "[Window]\nZoom=125\nLibraryOpen=1\nLibrary=900 10 700 500\nLibrarySort=2 1\n"
            "LibraryColumns=200 150 80 120 90 30 110 40\nLibraryKeep=Pre-Amp,Noise Suppressor\n");
  EXPECT_EQ(ReadLibraryWindow(), kept);
  EXPECT_EQ(ReadZoom(), 125);
  // Closed, with nothing sorted yet: the keys that say nothing go.
  WriteLibraryWindow({false, std::nullopt, std::nullopt, false, {}, {}});
  EXPECT_EQ(ReadAll(file), "[Window]\nZoom=125\nLibraryOpen=0\n");
}

struct LibraryKeysCase {
  const char* name;
  const char* text;
  LibraryWindowSettings read;
};

class LibraryWindowRead : public SettingsFile, public ::testing::WithParamInterface<LibraryKeysCase> {};

TEST_P(LibraryWindowRead, AKeyThatDoesNotReadIsAbsent) {
  WriteAll(file, std::string("[Window]\n") + GetParam().text);
  // Compares the whole struct, so a key that does not read must leave its own field at the default
  // and disturb no other field.
  EXPECT_EQ(ReadLibraryWindow(), GetParam().read);
}

// Only "1" opens the window, so "yes" does not, whereas SendAgainAfterXrun takes unknown words as
// on. LibrarySort needs both numbers, with 0 or 1 as the second. One bad width voids the whole
// list: "10 0" gives no widths, not just the 10.
INSTANTIATE_TEST_SUITE_P(
    Values, LibraryWindowRead,
    ::testing::Values(
        LibraryKeysCase{"OpenIsOnlyOne", "LibraryOpen=yes\n", {}},
        LibraryKeysCase{"Open", "LibraryOpen=1\n", {true, std::nullopt, std::nullopt, false, {}, {}}},
        LibraryKeysCase{"SortAscending", "LibrarySort=1 0\n", {false, std::nullopt, 1, false, {}, {}}},
        LibraryKeysCase{"SortWithoutOrder", "LibrarySort=1\n", {}},
        LibraryKeysCase{"SortOrderTwo", "LibrarySort=1 2\n", {}},
        LibraryKeysCase{"SortNegative", "LibrarySort=-1 0\n", {}},
        LibraryKeysCase{"Widths", "LibraryColumns=10 20\n", {false, std::nullopt, std::nullopt, false, {10, 20}, {}}},
        LibraryKeysCase{"ANoughtWidth", "LibraryColumns=10 0\n", {}},
        LibraryKeysCase{"TextWidths", "LibraryColumns=wide\n", {}},
        LibraryKeysCase{"Place", "Library=1 2 3 4\n", {false, WindowPlace{1, 2, 3, 4}, std::nullopt, false, {}, {}}},
        LibraryKeysCase{"PlaceWithoutSize", "Library=1 2\n", {}},
        LibraryKeysCase{
            "Keep", "LibraryKeep=WAH,Delay\n", {false, std::nullopt, std::nullopt, false, {}, {"WAH", "Delay"}}},
        LibraryKeysCase{"KeepNothing", "LibraryKeep=\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ZoomThatCannotBeWrittenGivesTheUnableToWriteError) {
  // A folder in the file's place makes each of the three writers fail, and all must give the same
  // text as WriteMidiSettings does.
  fs::create_directories(file);
  EXPECT_EQ(IniErrorOf([] { WriteZoom(150); }), "Unable to write to CORVAN.INI");
  EXPECT_EQ(IniErrorOf([] { WriteMonitorPlace({0, 0, 1, 1}); }), "Unable to write to CORVAN.INI");
  EXPECT_EQ(IniErrorOf([] { WriteLibraryWindow({}); }), "Unable to write to CORVAN.INI");
}

}  // namespace
}  // namespace corvan
