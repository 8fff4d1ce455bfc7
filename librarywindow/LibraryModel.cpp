/*
 * Turns scanned files into rows, serves them to the table view, and narrows and orders them for
 * the search field. MakeRows builds the rows without touching a model, SetRows swaps them in
 * whole, and SetTags and SetFavourite change one row in place. LibraryFilter stands between model
 * and view: it tests a row's prepared search text and compares the rows' own fields. So whatever
 * changes a searchable field must call Reindex before the view is told. Rows are addressed by
 * source row, and RowOf finds that number from a patch.
 */
#include "librarywindow/LibraryModel.h"

#include <algorithm>
#include <QDateTime>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace corvan {

namespace {

// Sized once: a row keeps its blocks' text for as long as the window is open.
std::string Joined(const std::vector<std::string>& words, std::string_view between) {
  // Both loops leave out the separator while nothing has been written, so the counted size is the
  // final one: "a" and "bc" with ", " give 1 + 2 + 2 = 5, and an empty first word adds nothing.
  std::size_t size = 0;
  for (const std::string& w : words) size += (size ? between.size() : 0) + w.size();
  std::string all;
  all.reserve(size);
  for (const std::string& w : words) {
    if (!all.empty()) all += between;
    all += w;
  }
  return all;
}

QString Shown(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

// The filter reads row.search alone, so a name, file, tag, pre-amp or favourite changed without
// this call is still found under its old value.
void LibraryModel::Reindex(LibraryRow& row) {
  row.search = library::SearchText(row.summary.name, row.Name(), row.tags, row.summary.preAmp, row.favourite);
}

std::vector<LibraryRow> LibraryModel::MakeRows(const std::vector<library::FileEntry>& files,
                                               const std::map<library::PatchRef, std::vector<std::string>>& tags,
                                               const std::set<library::PatchRef>& favourites) {
  std::vector<LibraryRow> rows;
  std::size_t count = 0;
  for (const library::FileEntry& file : files) count += file.patches.size();
  // Exactly as many as there are: a vector grown by doubling would keep room for up to as many
  // again.
  rows.reserve(count);
  for (const library::FileEntry& file : files) {
    for (const library::PatchEntry& patch : file.patches) {
      // The search text starts empty because Name() needs fileStart, which is set below; Reindex
      // fills it once tags and favourite are in too.
      LibraryRow row{.ref = {file.path, patch.number},
                     .summary = {patch.summary.name, patch.summary.preAmp, Joined(patch.summary.blocksOn, " "),
                                 patch.summary.openable},
                     .mtimeNs = file.mtimeNs,
                     .tags = {},
                     .bank = file.bank,
                     .problems = {},
                     .search = library::SearchText("", "", {}, "", false)};
      // The relative name is the path's end, as a scan makes it; the whole path otherwise.
      const std::string_view path = file.path;
      // For "/lib/sub/a.syx" (14 bytes) and "sub/a.syx" (9) fileStart is 5, so File() yields
      // "sub/a.syx" without a second copy; with no match it stays 0.
      if (path.size() >= file.relative.size() && path.ends_with(file.relative))
        row.fileStart = static_cast<std::uint32_t>(path.size() - file.relative.size());
      if (const auto t = tags.find(row.ref); t != tags.end()) row.tags = t->second;
      row.favourite = favourites.count(row.ref) != 0;
      const std::string name = row.Name();
      for (const device::BankProblem& problem : patch.problems)
        row.problems +=
            (row.problems.empty() ? "" : "\n") + name + ": byte " + std::to_string(problem.byte) + ": " + problem.text;
      Reindex(row);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

void LibraryModel::SetRows(std::vector<LibraryRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  byRef_.clear();
  const auto byRef = [](const LibraryRow& a, const LibraryRow& b) { return a.ref < b.ref; };
  // An empty byRef_ tells RowOf that the rows themselves are sorted. Otherwise it lists row
  // numbers in patch order: rows holding c, a, b give 1, 2, 0. It is built before endResetModel,
  // since whoever answers that signal may already call RowOf.
  if (!std::is_sorted(rows_.begin(), rows_.end(), byRef)) {
    byRef_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) byRef_[i] = static_cast<int>(i);
    std::sort(byRef_.begin(), byRef_.end(), [&](int a, int b) { return byRef(Row(a), Row(b)); });
  }
  endResetModel();
}

// row must be a valid source row; RowOf's -1 is not checked here. Reindex comes before dataChanged
// because the filter, sorting dynamically by default, tests and places the row again on that
// signal and may hide or move it in the view.
void LibraryModel::SetTags(int row, std::vector<std::string> tags) {
  LibraryRow& r = rows_[static_cast<std::size_t>(row)];
  r.tags = std::move(tags);
  Reindex(r);
  emit dataChanged(index(row, Tags), index(row, Tags));
}

void LibraryModel::SetFavourite(int row, bool favourite) {
  LibraryRow& r = rows_[static_cast<std::size_t>(row)];
  r.favourite = favourite;
  Reindex(r);
  emit dataChanged(index(row, Favourite), index(row, Favourite));
}

// Gives a source row, not the view's. lower_bound stops at the first patch not before ref, which
// may be another one or the end, so equality is tested before the row is returned. The second half
// does the same through byRef_, whose entries are the row numbers to return.
int LibraryModel::RowOf(const library::PatchRef& ref) const {
  if (byRef_.empty()) {
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), ref,
                                        [](const LibraryRow& row, const library::PatchRef& r) { return row.ref < r; });
    return found != rows_.end() && found->ref == ref ? static_cast<int>(found - rows_.begin()) : -1;
  }
  const auto found = std::lower_bound(byRef_.begin(), byRef_.end(), ref,
                                      [&](int row, const library::PatchRef& r) { return Row(row).ref < r; });
  return found != byRef_.end() && Row(*found).ref == ref ? *found : -1;
}

// Without a row nothing tells a bank's first patch from a single file, so number 1 shows the path
// alone and number 3 shows the path with "@3".
QString LibraryModel::NameOf(const library::PatchRef& ref) const {
  const int row = RowOf(ref);
  if (row >= 0) return QFile::decodeName(QByteArray::fromStdString(Row(row).Name()));
  const QString path = QFile::decodeName(QByteArray::fromStdString(ref.path));
  return ref.number == 1 ? path : path + QLatin1Char('@') + QString::number(ref.number);
}

std::vector<library::PatchRef> LibraryModel::DraggedRows(const QMimeData* data) {
  std::vector<library::PatchRef> refs;
  if (!data || !data->hasFormat(QLatin1String(kRowsMimeType))) return refs;
  // One row a line: its number, a tab, the file's path in the system's bytes.
  for (const QByteArray& line : data->data(QLatin1String(kRowsMimeType)).split('\n')) {
    // The first tab ends the number, so tabs in the path survive: "3", tab, "/lib/b.syx" gives
    // number 3 and the path. The empty piece after the last line break has no tab (-1) and is
    // passed over.
    const qsizetype tab = line.indexOf('\t');
    if (tab <= 0) continue;
    bool ok = false;
    const int number = line.left(tab).toInt(&ok);
    if (ok && number >= 1) refs.push_back({line.mid(tab + 1).toStdString(), number});
  }
  return refs;
}

Qt::ItemFlags LibraryModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid()) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QStringList LibraryModel::mimeTypes() const { return {QLatin1String(kRowsMimeType), QStringLiteral("text/uri-list")}; }

// The view hands over one index per cell; the set turns them into rows, each once and in source
// order. Patches 1 and 3 of one bank give two lines but a single URL, since the file manager
// copies files. The caller owns the returned object.
QMimeData* LibraryModel::mimeData(const QModelIndexList& indexes) const {
  std::set<int> rows;
  for (const QModelIndex& at : indexes)
    if (at.isValid()) rows.insert(at.row());
  QByteArray lines;
  QList<QUrl> urls;
  std::set<std::string> files;
  for (const int row : rows) {
    const library::PatchRef& ref = Row(row).ref;
    lines += QByteArray::number(ref.number) + '\t' + QByteArray::fromStdString(ref.path) + '\n';
    if (files.insert(ref.path).second)
      urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(ref.path)));
  }
  auto* data = new QMimeData;
  data->setData(QLatin1String(kRowsMimeType), lines);
  data->setUrls(urls);
  return data;
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LibraryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const LibraryRow& row = Row(index.row());
  const bool problem = !row.problems.empty() || !row.summary.openable;
  // Favourite, Time and Problem answer kSortRole with a number, since their shown text is a sign
  // or a date cut to the minute; the other columns give the same text for both roles.
  if (role == Qt::DisplayRole || role == kSortRole) {
    switch (index.column()) {
      case Name: return Shown(row.summary.name);
      case File: return QFile::decodeName(QByteArray::fromStdString(row.Name()));
      case PreAmp: return Shown(row.summary.preAmp);
      case Blocks: return Shown(row.summary.blocks);
      case Tags: return Shown(Joined(row.tags, ", "));
      case Favourite:
        if (role == kSortRole) return row.favourite ? 1 : 0;
        return row.favourite ? QStringLiteral("\u2605") : QString();
      case Time:
        if (role == kSortRole) return static_cast<qlonglong>(row.mtimeNs);
        // Nanoseconds to milliseconds: 1,700,000,000,123,456,789 becomes 1,700,000,000,123; the
        // date is shown in local time.
        return QDateTime::fromMSecsSinceEpoch(row.mtimeNs / 1'000'000).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
      case Problem:
        if (role == kSortRole) return problem ? 1 : 0;
        return problem ? QStringLiteral("\u26a0") : QString();
      default: return {};
    }
  }
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    if (index.column() == Problem && problem) {
      // A patch of another algorithm is a correct file the editor does not edit.
      if (row.problems.empty())
        return QStringLiteral("%1: not a patch of algorithm 0: Open refuses it").arg(NameOf(row.ref));
      return Shown(row.problems);
    }
    if (index.column() == Favourite) return row.favourite ? QStringLiteral("Favourite") : QVariant();
  }
  return {};
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Name: return QStringLiteral("Name");
    case File: return QStringLiteral("File");
    case PreAmp: return QStringLiteral("Pre-Amp");
    case Blocks: return QStringLiteral("Blocks On");
    case Tags: return QStringLiteral("Tags");
    case Favourite: return QStringLiteral("Fav");
    case Time: return QStringLiteral("Time");
    case Problem: return QStringLiteral("Problem");
    default: return {};
  }
}

void LibraryFilter::SetQuery(const QString& text) {
  query_ = library::SearchQuery(text.toStdString());
  invalidateRowsFilter();
}

namespace {

// Ignoring the case of ASCII letters, as a file manager sorts; bytes beyond ASCII in their order.
int CompareFolded(std::string_view a, std::string_view b) {
  // Going through unsigned char keeps bytes from 128 up above the ASCII letters: 'B' (66) folds to
  // 98, while the first byte of a UTF-8 "é" (195) sorts after 'z' (122).
  const auto fold = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
  };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = fold(a[i]);
    const unsigned y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Negative, zero or positive, as a comes before, with or after b. For the yes/no columns 1 - 0 is
// positive, so an ascending sort puts the marked rows last.
int CompareRows(const LibraryRow& a, const LibraryRow& b, int column) {
  switch (column) {
    case LibraryModel::Name: return CompareFolded(a.summary.name, b.summary.name);
    case LibraryModel::File: return CompareFolded(a.File(), b.File());
    case LibraryModel::PreAmp: return CompareFolded(a.summary.preAmp, b.summary.preAmp);
    case LibraryModel::Blocks: return CompareFolded(a.summary.blocks, b.summary.blocks);
    case LibraryModel::Tags: return CompareFolded(Joined(a.tags, ", "), Joined(b.tags, ", "));
    case LibraryModel::Favourite: return static_cast<int>(a.favourite) - static_cast<int>(b.favourite);
    case LibraryModel::Time: return a.mtimeNs < b.mtimeNs ? -1 : a.mtimeNs > b.mtimeNs ? 1 : 0;
    case LibraryModel::Problem: {
      const bool x = !a.problems.empty() || !a.summary.openable;
      const bool y = !b.problems.empty() || !b.summary.openable;
      return static_cast<int>(x) - static_cast<int>(y);
    }
    default: return 0;
  }
}

}  // namespace

// left and right are source indexes, so their rows can be read directly from the model; the cast
// needs the source to be a LibraryModel, which holds for filterAcceptsRow too.
bool LibraryFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto* model = static_cast<const LibraryModel*>(sourceModel());
  const LibraryRow& a = model->Row(left.row());
  const LibraryRow& b = model->Row(right.row());
  // Rows alike in the column keep the order of their files, so that a bank's patches stay in
  // their numbers' order.
  if (const int by = CompareRows(a, b, left.column()); by != 0) return by < 0;
  if (const int byFile = CompareFolded(a.ref.path, b.ref.path); byFile != 0) return byFile < 0;
  return a.ref.number < b.ref.number;
}

bool LibraryFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (query_.Empty()) return true;
  return query_.Matches(static_cast<const LibraryModel*>(sourceModel())->Row(sourceRow).search);
}

}  // namespace corvan
