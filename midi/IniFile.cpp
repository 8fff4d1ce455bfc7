/*
 * Keeps a settings file as a list of lines without their line ends, and looks up, changes and
 * removes keys by walking that list anew on each call. Parse fills the list, whether the text came
 * from disk or from the caller. The helpers at the top decide what a line is, so reading, writing
 * and deleting agree on which lines count as sections and entries. Changes stay in memory until
 * UpdateFile joins the lines again and replaces the file.
 */
#include "midi/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <span>

#include "protocol/SafeFile.h"

namespace corvan {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t\r\v\f";

// The newline is not among the blanks, as Parse has already split the text at it. Text of blanks
// alone gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

// Folds only the ASCII letters, whatever the locale: "PORT" equals "port", while bytes above 127
// must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(ca) != lower(cb)) return false;
  }
  return true;
}

// Whatever follows the first closing bracket is ignored, so "[ Midi ] x=1" is the section "Midi"
// and holds no entry.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Only the first equals sign divides: "a=b=c" gives key "a" and value "b=c". A semicolon after the
// value belongs to the value. Both views point into line and last no longer than its text.
std::optional<KeyValue> KeyAndValue(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';' || text.front() == '#' || SectionName(text)) return std::nullopt;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return KeyValue{key, Trim(text.substr(equals + 1))};
}

bool BreaksTheFile(std::string_view text) {
  // The length is given because the NUL would otherwise end the literal and drop out of the
  // search.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// mkdir -p with the mode the desktop's rules give a settings folder.
bool MakeFolders(const fs::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  if (!MakeFolders(folder.parent_path())) return false;
  // EEXIST is no failure if a folder is there now, as when another process made it after the check
  // above.
  return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && fs::is_directory(folder, ec));
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  // The one reader of regular files: a pipe or device put in its place never blocks the start.
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadRegularFile(path_);
  } catch (const EInOutError&) {
    return;
  }
  Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IniFile::IniFile(std::string path, std::string_view text) : path_(std::move(path)) { Parse(text); }

void IniFile::Parse(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      // The first line alone chooses the line end for the whole file, and only if a newline really
      // followed its carriage return. Text then gives every line that same end.
      if (first && end < text.size()) lineEnd_ = "\r\n";
    }
    first = false;
    lines_.emplace_back(line);
    start = end + 1;
  }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view absent) const {
  std::string_view current;
  // An empty section name means the entries above the first header.
  bool inSection = section.empty();
  for (const std::string& line : lines_) {
    if (const auto name = SectionName(line)) {
      current = *name;
      inSection = SameName(current, section);
    } else if (inSection) {
      if (const auto entry = KeyAndValue(line); entry && SameName(entry->key, key)) return std::string(entry->value);
    }
  }
  return std::string(absent);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before anything is changed, so a refused value leaves the lines as they were.
  if (BreaksTheFile(section) || BreaksTheFile(key) || BreaksTheFile(value))
    throw EIniFileError("A setting for " + std::string(Trim(key).substr(0, 64)) + " cannot hold a line break");
  const std::string newLine = std::string(key) + "=" + std::string(Trim(value));

  // The first section of that name; a key goes after its last entry, before any blank lines.
  std::optional<std::size_t> sectionAt;
  std::optional<std::size_t> lastEntry;
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const auto name = SectionName(lines_[i])) {
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) sectionAt = i;
      continue;
    }
    if (!inSection) continue;
    if (const auto entry = KeyAndValue(lines_[i])) {
      if (SameName(entry->key, key)) {
        // The key keeps the file's own spelling. It is a view into this very line, so the new
        // string must be complete before it is assigned.
        lines_[i] = std::string(entry->key) + "=" + std::string(Trim(value));
        return;
      }
      lastEntry = i;
    }
  }
  if (sectionAt) {
    // With "[Midi]", "Port=1", "" and "[Other]" at 0 to 3, the last entry is 1 and the new line
    // goes in at 2, above the blank one.
    const std::size_t at = lastEntry ? *lastEntry + 1 : *sectionAt + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), newLine);
    return;
  }
  // A blank line sets the new section apart, unless the file is empty or already ends in one.
  if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
  std::string header(1, '[');  // built by appending: "[" + string trips a false -Wrestrict of GCC 12
  header.append(section).push_back(']');
  lines_.push_back(std::move(header));
  lines_.push_back(newLine);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size();) {
    if (const auto name = SectionName(lines_[i])) {
      inSection = SameName(*name, section);
    } else if (inSection) {
      if (const auto entry = KeyAndValue(lines_[i]); entry && SameName(entry->key, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        // The next line has moved into this index, so i must not advance.
        continue;
      }
    }
    ++i;
  }
}

std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += lineEnd_;
  }
  return text;
}

std::string IniFile::UnableToWrite() const { return "Unable to write to " + fs::path(path_).filename().string(); }

void IniFile::UpdateFile() const {
  if (!MakeFolders(fs::path(path_).parent_path())) throw EIniFileError(UnableToWrite());
  const std::string text = Text();
  try {
    WriteFileSafely(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const EInOutError&) {
    throw EIniFileError(UnableToWrite());
  }
}

}  // namespace corvan
