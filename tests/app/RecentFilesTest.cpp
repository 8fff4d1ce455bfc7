// The recent files' section of the settings file: what is written, what reading finds, and the
// settings file's error when it cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/RecentFiles.h"
#include "midi/IniFile.h"
#include "midi/Settings.h"
#include "TempFolder.h"

namespace corvan {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

template <class Work>
std::string IniErrorOf(Work work) {
  try {
    work();
  } catch (const EIniFileError& e) {
    return e.what();
  }
  return "(no error)";
}

class RecentFilesSection : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::string file = folder.Path("CORVAN.INI");
};

// The recent files: their own section, the latest first, at most eight, the Midi section and
// everything else as it was; fewer files take the keys beyond them away.
TEST_F(RecentFilesSection, RecentFilesHaveASectionOfTheirOwn) {
  WriteAll(file, "[Midi]\nMidiIn=Keys In\nMidiOut=Corvan USB\n; kept\n");
  std::vector<std::string> files;
  for (int i = 1; i <= 10; ++i) files.push_back("/songs/p" + std::to_string(i) + ".syx");
  WriteRecentFiles(files, file);
  std::string expected = "[Midi]\nMidiIn=Keys In\nMidiOut=Corvan USB\n; kept\n\n[Recent]\n";
  for (int i = 1; i <= 8; ++i) expected += "File" + std::to_string(i) + "=/songs/p" + std::to_string(i) + ".syx\n";
  EXPECT_EQ(ReadAll(file), expected);
  EXPECT_EQ(ReadRecentFiles(file), std::vector<std::string>(files.begin(), files.begin() + 8));

  WriteRecentFiles({"/songs/p2.syx", "/songs/p1.syx"}, file);
  EXPECT_EQ(ReadAll(file),
            "[Midi]\nMidiIn=Keys In\nMidiOut=Corvan USB\n; kept\n\n[Recent]\n"
            "File1=/songs/p2.syx\nFile2=/songs/p1.syx\n");
  const MidiSettings midi = ReadMidiSettings(file);
  EXPECT_EQ(midi.midiIn, "Keys In");
  EXPECT_EQ(midi.midiOut, "Corvan USB");
}

// Paths are the system's bytes, kept as they are (a Latin-1 name, "=", ";", blanks inside);
// a path the file cannot hold is left out, not an error. Reading skips gaps and repeats.
TEST_F(RecentFilesSection, RecentFilesKeepTheSystemsBytes) {
  const std::vector<std::string> kept = {"/songs/caf\xE9.syx", "/a=b;c #d/Lead live.syx", "/songs/[Midi].syx"};
  std::vector<std::string> written = kept;
  written.insert(written.begin() + 1, "/songs/two\nlines.syx");
  written.push_back("/songs/ends in a blank ");
  written.push_back("");
  WriteRecentFiles(written, file);
  EXPECT_EQ(ReadRecentFiles(file), kept);

  WriteAll(file, "[Recent]\nFile1=/x.syx\nFile3=/y.syx\nFile4=/x.syx\nFile9=/z.syx\n");
  EXPECT_EQ(ReadRecentFiles(file), (std::vector<std::string>{"/x.syx", "/y.syx"}));
}

TEST_F(RecentFilesSection, RecentFilesThatCannotBeWrittenGiveTheUnableToWriteError) {
  std::filesystem::create_directories(file);
  EXPECT_EQ(IniErrorOf([this] { WriteRecentFiles({"/x.syx"}, file); }), "Unable to write to CORVAN.INI");
}

// The list in memory: a path opened again moves up, at most eight are kept, a path the file
// cannot hold is not listed, and each change is written.
TEST_F(RecentFilesSection, TheListMovesAPathUpAndKeepsEight) {
  RecentFiles recent(file);
  for (int i = 1; i <= 9; ++i) recent.Add("/songs/p" + std::to_string(i) + ".syx");
  recent.Add("/songs/p5.syx");
  recent.Add("/songs/two\nlines.syx");
  const std::vector<std::string> expected = {"/songs/p5.syx", "/songs/p9.syx", "/songs/p8.syx", "/songs/p7.syx",
                                             "/songs/p6.syx", "/songs/p4.syx", "/songs/p3.syx", "/songs/p2.syx"};
  EXPECT_EQ(recent.Paths(), expected);
  EXPECT_EQ(ReadRecentFiles(file), expected);
  recent.Remove("/songs/p9.syx");
  EXPECT_EQ(RecentFiles(file).Paths().size(), 7U);
}

}  // namespace
}  // namespace corvan
