// Copy Block and Paste Block: one effect block on the system clipboard in two forms (the JSON
// another editor takes whole, lines a person can read and edit), and a paste sent as one undo
// step of only what changes. The block's parameters and forms are the device library's.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>

#include "Catalogue.h"
#include "device/BlockCopy.h"
#include "device/Compare.h"
#include "device/Memory.h"
#include "protocol/ErrorGuard.h"
#include "TForm1.h"

namespace corvan {

namespace {
const QString kBlockMime = QStringLiteral("application/x-corvan-block+json");

// "Pre-Amp" stays "PreAmp" in an object name.
QString ObjectWord(device::Block block) {
  QString word;
  for (const char c : device::BlockName(block))
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) word += QLatin1Char(c);
  return word;
}

QString Title(device::Block block) {
  const std::string_view name = device::BlockName(block);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Who a paste's step belongs to: no control, so that it never merges with a control's input.
constexpr char kPasteSource = 0;
}  // namespace

void TForm1::BuildBlockMenus() {
  for (const device::Block block : device::CopyableBlocks()) {
    QAction* copy = CopyBlock1->addAction(Title(block));
    copy->setObjectName(QStringLiteral("CopyBlock") + ObjectWord(block));
    connect(copy, &QAction::triggered, this, [this, block] { Guarded([this, block] { CopyBlock(block); }); });
    QAction* paste = PasteBlock1->addAction(Title(block));
    paste->setObjectName(QStringLiteral("PasteBlock") + ObjectWord(block));
    connect(paste, &QAction::triggered, this, [this, block] { Guarded([this, block] { PasteBlock(block); }); });
  }
  EnableBlockCommands(false);
}

void TForm1::EnableBlockCommands(bool enabled) {
  // Before a patch is loaded the window shows no patch the device plays: a copy would carry
  // zeros, and a paste could not know what is already there.
  for (QMenu* menu : {CopyBlock1, PasteBlock1}) {
    menu->setEnabled(enabled);
    for (QAction* item : menu->actions()) item->setEnabled(enabled);
  }
}

std::optional<device::Block> TForm1::BlockUnder(const QWidget* widget) const {
  for (; widget && widget != this; widget = widget->parentWidget()) {
    const QString name = widget->objectName();
    for (const ControlSpec& row : Catalogue())
      if (row.EditsParameter() && name == QString::fromLatin1(row.panel)) {
        return device::Row(*row.param).block;
      }
  }
  return std::nullopt;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  const std::optional<device::Block> block = BlockUnder(childAt(event->pos()));
  if (!block || !CopyBlock1->isEnabled()) {
    QMainWindow::contextMenuEvent(event);
    return;
  }
  delete blockMenu_;
  blockMenu_ = new QMenu(this);
  blockMenu_->setObjectName(QStringLiteral("BlockMenu"));
  const device::Block b = *block;
  QAction* copy = blockMenu_->addAction(QStringLiteral("Copy ") + Title(b) + QStringLiteral(" Block"));
  copy->setObjectName(QStringLiteral("CopyBlock"));
  connect(copy, &QAction::triggered, this, [this, b] { Guarded([this, b] { CopyBlock(b); }); });
  QAction* paste = blockMenu_->addAction(QStringLiteral("Paste ") + Title(b) + QStringLiteral(" Block"));
  paste->setObjectName(QStringLiteral("PasteBlock"));
  connect(paste, &QAction::triggered, this, [this, b] { Guarded([this, b] { PasteBlock(b); }); });
  // Not exec(): the menu runs in the window's own event loop, as every other input does.
  blockMenu_->popup(event->globalPos());
  event->accept();
}

void TForm1::CopyBlock(device::Block block) {
  const PatchImage& image = session_.Image();
  auto* data = new QMimeData;
  data->setData(kBlockMime, QByteArray::fromStdString(device::BlockJson(block, image)));
  data->setText(QString::fromStdString(device::BlockText(block, image)));
  QGuiApplication::clipboard()->setMimeData(data);
}

void TForm1::PasteBlock(device::Block block) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  std::string text;
  if (data && data->hasFormat(kBlockMime))
    text = data->data(kBlockMime).toStdString();
  else if (data && data->hasText())
    text = data->text().toStdString();
  try {
    ApplyAsOneStep(device::WithPastedBlock(EditShown(), block, text));
  } catch (const device::ValueError& e) {
    throw device::ValueError("Paste " + std::string(device::BlockName(block)) + " Block: " + e.what());
  }
}

void TForm1::PasteBlockFrom(device::Block block, const PatchImage& source) {
  ApplyAsOneStep(device::WithBlockFrom(EditShown(), block, source));
}

const PatchImage& TForm1::EditShown() {
  // A paste changes the edit, never the reference being listened to.
  LeaveCompare();
  return session_.Image();
}

void TForm1::ApplyAsOneStep(const PatchImage& target) {
  const std::vector<std::int32_t> addresses =
      device::DifferingAddresses(device::MemoryFromImage(session_.Image()), device::MemoryFromImage(target));
  if (addresses.empty()) return;
  history_.Break();
  history_.BeginInput(&kPasteSource, false);
  const auto done = qScopeGuard([this] { history_.Break(); });
  // Address order: the WAH type (178) goes before the knobs it places (180 to 186).
  SendAddresses(target, addresses);
  if (showDifferences_) MarkDifferences();
}

}  // namespace corvan
