// A small INI file of our own: "[Section]" lines, "Key=Value" lines, ";" and "#" comments.
// Writing keeps every line it does not change, so other tools' sections and keys survive.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvan {

// The error of the settings file, e.g. "Unable to write to CORVAN.INI".
class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Section and key names compare without regard to letter case, as INI readers do; values are
// kept exactly as written, less the blanks around them. A line that is neither a section, a key
// nor a comment (binary garbage, a "[Section" without its bracket) is kept and otherwise ignored.
// Of two equal keys the first counts.
class IniFile {
 public:
  // Reads the file at path; a missing or unreadable file, and anything but a regular file (a
  // folder, a pipe, a device), reads as empty.
  explicit IniFile(std::string path);
  // A file with the given text, not read from disk (for tests and tools).
  IniFile(std::string path, std::string_view text);

  const std::string& Path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view absent = {}) const;

  // Changes the copy in memory; UpdateFile writes it. A value holding a line break or a NUL
  // would break the file apart, so it raises EIniFileError.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Removes every entry of key from the section (the copy in memory); nothing when there is none.
  void DeleteKey(std::string_view section, std::string_view key);

  // The file's text as UpdateFile writes it.
  std::string Text() const;

  // Writes the file by the safe replacement of protocol/SafeFile.h, as patch files are: a failed
  // write leaves the old file whole, hard links, owner and mode stay. Creates missing folders
  // (mode 0700). Raises EIniFileError "Unable to write to <file name>", also where the file is
  // not a regular file.
  void UpdateFile() const;

 private:
  void Parse(std::string_view text);
  std::string UnableToWrite() const;

  std::string path_;
  std::vector<std::string> lines_;
  std::string lineEnd_ = "\n";
};

}  // namespace corvan
