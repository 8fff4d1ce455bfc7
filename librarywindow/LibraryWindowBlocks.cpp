// The library window's block commands: Keep (a row of check boxes, always in sight, for the
// blocks a patch opened from the library takes from the current one), and the rows' menu's
// Compare with Current and Paste Block from this patch.
#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include "device/BlockCopy.h"
#include "librarywindow/LibraryWindow.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

QString Title(device::Block block) {
  const std::string_view name = device::BlockName(block);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// "Pre-Amp" stays "PreAmp" in an object name.
QString ObjectWord(device::Block block) {
  QString word;
  for (const QChar c : Title(block))
    if (c.isLetter()) word += c;
  return word;
}

// A right-click on a row selects it, as on every list of the desktop, so that the menu acts on
// the row under the mouse; it is no audition, though: a guitarist who right-clicks another row
// to compare with it or take a block from it wants the patch in the window to stay.
class RightClickSelects : public QObject {
 public:
  RightClickSelects(QTableView& view, std::function<void(const QModelIndex&)> select)
      : QObject(&view), view_(view), viewport_(view.viewport()), select_(std::move(select)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The viewport's last events come while the view is being destroyed: nothing of the view
    // is asked before a press is known to be one.
    if (event->type() != QEvent::MouseButtonPress || watched != viewport_) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) return false;
    const QModelIndex at = view_.indexAt(press->position().toPoint());
    // On a row already selected, the selection stays as it is (a menu for all of it).
    if (at.isValid() && !view_.selectionModel()->isRowSelected(at.row(), at.parent())) select_(at);
    // The toolkit's own press would select the row again, and be an audition; the context
    // menu's event still follows the press.
    return true;
  }

 private:
  QTableView& view_;
  const QObject* viewport_;
  std::function<void(const QModelIndex&)> select_;
};

}  // namespace

QLayout* LibraryWindow::BuildKeepRow() {
  // Check boxes rather than a menu: which blocks are kept decides what every audition plays, so
  // it is in sight at all times and changed with one click.
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Keep:"), this);
  label->setToolTip(
      QStringLiteral("The blocks checked stay as they are in the current patch: each patch opened "
                     "from the library takes them from it, before it is sent."));
  row->addWidget(label);
  for (const device::Block block : device::CopyableBlocks()) {
    auto* box = new QCheckBox(Title(block), this);
    box->setObjectName(QStringLiteral("Keep") + ObjectWord(block));
    box->setToolTip(QStringLiteral("Keep the current patch's %1 block while auditioning").arg(Title(block)));
    box->setAccessibleName(QStringLiteral("Keep the %1 block").arg(Title(block)));
    connect(box, &QCheckBox::toggled, this, [this] {
      if (hooks_.keepChanged) Guarded([this] { hooks_.keepChanged(); });
    });
    keep_.emplace_back(block, box);
    row->addWidget(box);
  }
  row->addStretch(1);
  return row;
}

std::vector<device::Block> LibraryWindow::KeptBlocks() const {
  std::vector<device::Block> kept;
  for (const auto& [block, box] : keep_)
    if (box->isChecked()) kept.push_back(block);
  return kept;
}

void LibraryWindow::SetKeptBlocks(const std::vector<device::Block>& blocks) {
  for (const auto& [block, box] : keep_) {
    const QSignalBlocker quiet(box);  // restored, not chosen: nothing to keep again
    box->setChecked(std::find(blocks.begin(), blocks.end(), block) != blocks.end());
  }
}

QCheckBox* LibraryWindow::KeepBox(device::Block block) const {
  for (const auto& [b, box] : keep_)
    if (b == block) return box;
  return nullptr;
}

void LibraryWindow::BuildBlockItems() {
  view_->viewport()->installEventFilter(new RightClickSelects(*view_, [this](const QModelIndex& at) {
    const bool wasRestoring = std::exchange(restoring_, true);
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    restoring_ = wasRestoring;
    ShowCurrentTags();
  }));

  compareWithCurrent_ = rowsMenu_->addAction(QStringLiteral("Compare with Current"));
  compareWithCurrent_->setObjectName(QStringLiteral("CompareWithCurrent"));
  compareWithCurrent_->setToolTip(
      QStringLiteral("This patch becomes the reference: Edit > Compare (Ctrl+B) switches the device to it and back"));
  connect(compareWithCurrent_, &QAction::triggered, this, [this] {
    Guarded([this] {
      if (const std::optional<PatchImage> patch = ChosenPatch(); patch && hooks_.compareWith)
        hooks_.compareWith(*patch);
    });
  });
  pasteBlockMenu_ = rowsMenu_->addMenu(QStringLiteral("Paste Block from this patch"));
  pasteBlockMenu_->setObjectName(QStringLiteral("PasteBlockFromRow"));
  for (const device::Block block : device::CopyableBlocks()) {
    QAction* item = pasteBlockMenu_->addAction(Title(block));
    item->setObjectName(QStringLiteral("PasteBlockFromRow") + ObjectWord(block));
    connect(item, &QAction::triggered, this, [this, block] {
      Guarded([this, block] {
        if (const std::optional<PatchImage> patch = ChosenPatch(); patch && hooks_.pasteBlock)
          hooks_.pasteBlock(block, *patch);
      });
    });
  }
  connect(rowsMenu_, &QMenu::aboutToShow, this, [this] { ShowBlockItems(); });
  ShowBlockItems();
}

std::optional<PatchImage> LibraryWindow::ChosenPatch() const {
  const std::vector<library::PatchRef> selected = SelectedPatches();
  if (selected.size() != 1 || !hooks_.readPatch || (hooks_.patchLoaded && !hooks_.patchLoaded())) return std::nullopt;
  return hooks_.readPatch(selected.front());
}

void LibraryWindow::ShowBlockItems() {
  // Read when the menu opens: the row's mark may be older than the file, and the item is not
  // offered on a patch that Open would refuse.
  bool available = false;
  try {
    available = ChosenPatch().has_value();
  } catch (const std::exception&) {
    // A file that cannot be read now offers nothing; the row shows what it is once rescanned.
  }
  compareWithCurrent_->setEnabled(available);
  pasteBlockMenu_->setEnabled(available);
  for (QAction* item : pasteBlockMenu_->actions()) item->setEnabled(available);
}

}  // namespace corvan
