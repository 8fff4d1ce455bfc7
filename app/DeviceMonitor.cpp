#include "app/DeviceMonitor.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <unordered_set>

#include "app/PatchCommands.h"
#include "app/Simulator.h"
#include "app/SimulatorBackend.h"
#include "midi/TMidiOutput.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

const QColor kMarkedColour(255, 236, 160);

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TDeviceMonitor::TDeviceMonitor(std::shared_ptr<Simulator> simulator, const TMidiOutput& output, PatchDialogs& dialogs,
                               QWidget* parent)
    : QMainWindow(parent, Qt::Window), simulator_(std::move(simulator)), output_(output), dialogs_(dialogs) {
  setObjectName(QStringLiteral("DeviceMonitor"));
  setWindowTitle(QStringLiteral("Device Monitor"));
  // Beside the main window, never keeping the program alive once the main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  menuBar()->setNativeMenuBar(false);

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("MonitorFile"));
  SaveMemory = file->addAction(QStringLiteral("Save Memory as ..."));
  SaveMemory->setObjectName(QStringLiteral("SaveMemory"));
  SaveMemory->setEnabled(simulator_ != nullptr);
  connect(SaveMemory, &QAction::triggered, this, [this] { Guarded([this] { SaveMemoryClick(); }); });
  CloseMonitor = file->addAction(QStringLiteral("Close"));
  CloseMonitor->setObjectName(QStringLiteral("CloseMonitor"));
  CloseMonitor->setShortcut(QKeySequence::Close);
  connect(CloseMonitor, &QAction::triggered, this, &QWidget::close);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  Status = new QLabel(client);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  layout->addWidget(Status);

  auto* splitter = new QSplitter(Qt::Vertical, client);
  Log = new QPlainTextEdit(splitter);
  Log->setObjectName(QStringLiteral("Log"));
  Log->setReadOnly(true);
  Log->setMaximumBlockCount(static_cast<int>(Simulator::kLogLines));
  Log->setLineWrapMode(QPlainTextEdit::NoWrap);
  Log->setPlaceholderText(QStringLiteral("Nothing received yet."));

  Memory = new QTableWidget(0, ColumnCount, splitter);
  Memory->setObjectName(QStringLiteral("Memory"));
  Memory->setHorizontalHeaderLabels({QStringLiteral("Address"), QStringLiteral("Parameter"), QStringLiteral("Value"),
                                     QStringLiteral("Text"), QStringLiteral("Control")});
  Memory->verticalHeader()->hide();
  Memory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Memory->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int column = 0; column < ColumnCount; ++column)
    Memory->horizontalHeader()->setSectionResizeMode(
        column, column == ParameterColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  Memory->verticalHeader()->setDefaultSectionSize(Memory->fontMetrics().height() + 4);
  splitter->addWidget(Log);
  splitter->addWidget(Memory);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);
  setCentralWidget(client);
  resize(560, 575);

  if (simulator_) simulator_->SetChangeNotice([this] { ScheduleUpdate(); });
  UpdateView();
}

TDeviceMonitor::~TDeviceMonitor() {
  if (simulator_) simulator_->SetChangeNotice(nullptr);
}

void TDeviceMonitor::ScheduleUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        updatePending_ = false;
        Guarded([this] { UpdateView(); });
      },
      Qt::QueuedConnection);
}

void TDeviceMonitor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  UpdateView();
}

void TDeviceMonitor::UpdateView() {
  UpdateStatus();
  if (!simulator_) return;
  UpdateLog();
  UpdateTable();
}

void TDeviceMonitor::UpdateStatus() {
  QString text;
  const QString port = FromUtf8(output_.ProductName());
  if (simulator_ && simulator_->Connected()) {
    text = QStringLiteral("The editor sends to %1: below is what it received and what its memory holds.")
               .arg(QLatin1String(kSimulatorName));
  } else if (port.isEmpty() || !output_.IsOpen()) {
    text = port.isEmpty() ? QStringLiteral("No MIDI output port is selected: the editor sends nowhere.")
                          : QStringLiteral("The MIDI output port %1 is not open: the editor sends nowhere.").arg(port);
  } else {
    text = QStringLiteral("The editor sends to %1. What that device does cannot be shown here.").arg(port);
  }
  if (!simulator_)
    text += QStringLiteral(" %1 is switched off (Simulator=0 in CORVAN.INI, or --no-simulator).")
                .arg(QLatin1String(kSimulatorName));
  else if (!simulator_->Connected())
    text += QStringLiteral(" To see each change decoded, choose %1 in Options > Midi Devices.")
                .arg(QLatin1String(kSimulatorName));
  Status->setText(text);
}

void TDeviceMonitor::UpdateLog() {
  const std::deque<std::string>& lines = simulator_->Log();
  const std::uint64_t fresh = simulator_->LinesLogged() - linesShown_;
  if (fresh == 0) return;
  std::size_t from = 0;
  if (fresh >= lines.size()) {
    Log->clear();
  } else {
    from = lines.size() - static_cast<std::size_t>(fresh);
  }
  QString text;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += FromUtf8(lines[i]);
  }
  // One paragraph per line; the edit keeps the newest kLogLines and follows the end.
  Log->appendPlainText(text);
  linesShown_ = simulator_->LinesLogged();
}

void TDeviceMonitor::UpdateTable() {
  const std::vector<device::ParamValue> params = simulator_->Parameters();
  std::vector<device::ParamId> ids;
  ids.reserve(params.size());
  for (const device::ParamValue& p : params) ids.push_back(p.id);
  if (ids != rows_) {
    // The rows follow the WAH type (its knobs' addresses, the Auto-only buttons): built anew
    // only when the set of parameters changes.
    Memory->setRowCount(static_cast<int>(params.size()));
    for (int row = 0; row < Memory->rowCount(); ++row)
      for (int column = 0; column < ColumnCount; ++column) Memory->setItem(row, column, new QTableWidgetItem);
    rows_ = std::move(ids);
  }
  std::unordered_set<std::int32_t> written;
  for (const device::ParamValue& p : simulator_->LastWritten()) written.insert(p.address);

  QFont plain = Memory->font();
  QFont bold = plain;
  bold.setBold(true);
  for (int row = 0; row < static_cast<int>(params.size()); ++row) {
    const device::ParamValue& p = params[static_cast<std::size_t>(row)];
    const bool marked = written.count(p.address) != 0;
    const QString texts[ColumnCount] = {QString::number(p.address), QString::fromUtf8(p.label),
                                        QString::number(p.value), FromUtf8(p.text), QString::fromUtf8(p.Name())};
    for (int column = 0; column < ColumnCount; ++column) {
      QTableWidgetItem* item = Memory->item(row, column);
      if (item->text() != texts[column]) item->setText(texts[column]);
      if (item->data(kMarkedRole).toBool() == marked) continue;
      item->setData(kMarkedRole, marked);
      item->setFont(marked ? bold : plain);
      item->setBackground(marked ? QBrush(kMarkedColour) : QBrush());
    }
  }
  if (!simulator_->LastWritten().empty()) {
    // Keep the first row the last message wrote in sight.
    for (int row = 0; row < Memory->rowCount(); ++row) {
      if (Memory->item(row, 0)->data(kMarkedRole).toBool()) {
        Memory->scrollToItem(Memory->item(row, 0));
        break;
      }
    }
  }
}

void TDeviceMonitor::SaveMemoryClick() {
  if (!simulator_) return;
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return;
  simulator_->SavePatch(QFile::encodeName(*path).toStdString());
}

}  // namespace corvan
