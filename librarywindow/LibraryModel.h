// The library window's rows: one per patch found, with what the columns show, and the filter
// of the search field over them. The model keeps the rows in scan order (by path); the view
// sorts through the filter.
#pragma once

#include <cstdint>
#include <map>
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/Scanner.h"
#include "library/Search.h"
#include "library/Store.h"

namespace corvan {

// What a row's columns show of its patch: the library keeps one per patch for as long as the
// window is open, so the blocks are kept as the column shows them, in one text.
struct RowSummary {
  std::string name;    // the 13 characters as the name field shows them (UTF-8)
  std::string preAmp;  // the pre-amp type's item, empty where its value names none
  std::string blocks;  // the short names of the blocks that are on, one blank between
  bool openable = false;
};

// One row. A library of 10,000 patches keeps 10,000 of these: no text is kept twice where one
// can be found in another (the file relative to its folder is the end of its path).
struct LibraryRow {
  library::PatchRef ref;  // the file's system path and the patch's number
  RowSummary summary;
  std::int64_t mtimeNs = 0;
  std::vector<std::string> tags;
  bool favourite = false;
  bool bank = false;            // a patch of a bank file: its name ends in "@N"
  std::uint32_t fileStart = 0;  // where the file relative to its folder begins in ref.path
  std::string problems;         // one a line, as corvan-patch check words them; empty for none
  library::SearchText search;

  // "sub/bank.syx", relative to its folder.
  std::string_view File() const { return std::string_view(ref.path).substr(fileStart); }
  // "sub/bank.syx@3" for a bank's patch, the file alone otherwise.
  std::string Name() const {
    std::string name(File());
    if (bank) name.append("@").append(std::to_string(ref.number));
    return name;
  }
};

class LibraryModel : public QAbstractTableModel {
 public:
  enum Column { Name, File, PreAmp, Blocks, Tags, Favourite, Time, Problem, ColumnCount };
  // What a column sorts by, beside its shown text.
  static constexpr int kSortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  // The rows of a scan, with the database's tags and favourites, in scan order; made on the
  // library's thread, so that the window's only takes them.
  static std::vector<LibraryRow> MakeRows(const std::vector<library::FileEntry>& files,
                                          const std::map<library::PatchRef, std::vector<std::string>>& tags,
                                          const std::set<library::PatchRef>& favourites);
  void SetRows(std::vector<LibraryRow> rows);
  void SetTags(int row, std::vector<std::string> tags);
  void SetFavourite(int row, bool favourite);

  const LibraryRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The row of a patch, or -1.
  int RowOf(const library::PatchRef& ref) const;
  // "sub/bank.syx@3" for a patch of the library, or its path where it is no longer listed.
  QString NameOf(const library::PatchRef& ref) const;

  // Rows dragged out of the view: their patches, for a drop on a folder of the library, and
  // their files as text/uri-list, for the file manager.
  static constexpr const char* kRowsMimeType = "application/x-corvan-library-rows";
  // The patches of a drag of rows; empty for any other drag.
  static std::vector<library::PatchRef> DraggedRows(const QMimeData* data);
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  // Moved onto a folder of the library (its tree asks for that), copied anywhere else: the file
  // manager copies the files, and leaves the library's own where they are.
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  static void Reindex(LibraryRow& row);
  std::vector<LibraryRow> rows_;
  // Rows come in their patches' order (a scan's, by path and number), so a patch is found by
  // halving them; only rows given in another order are indexed, by their places in that order.
  std::vector<int> byRef_;
};

// The search field's filter: every word must match (library::SearchQuery), "fav" keeps
// favourites only.
class LibraryFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetQuery(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  // From the rows themselves, without a shown text made for each comparison: a sort of
  // thousands of rows holds the window's thread for a few milliseconds only.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  library::SearchQuery query_{""};
};

}  // namespace corvan
