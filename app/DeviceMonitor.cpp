/*
 * Builds the monitor window and keeps its status line, log and memory table in step with the
 * simulator. The simulator's change notice reaches ScheduleUpdate, which posts one UpdateView to
 * the event loop; that reads the log and the parameters back from the simulator and hands the
 * table its new rows. The log is extended by a running line count, while the table's rows are
 * rebuilt each time and compared, so that unchanged ones stay as they are. The list of differences
 * stands apart: its lines are passed in through ShowDifferences and UpdateView leaves it alone.
 * Without a simulator only the status line is updated.
 */
#include "app/DeviceMonitor.h"

#include <array>
#include <QAbstractTableModel>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <unordered_set>

#include "app/PatchCommands.h"
#include "app/Simulator.h"
#include "app/SimulatorBackend.h"
#include "midi/TMidiOutput.h"
#include "protocol/ErrorGuard.h"
#include "protocol/FileError.h"

namespace corvan {

namespace {

const QColor kMarkedColour(255, 236, 160);

// Goes by the string's own length rather than a terminator, so a zero byte inside the text does
// not cut it short.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The table's header, its sections measured in its own font. The toolkit's header measures
// them in bold (the font of a highlighted section), which loads a bold font at start for a
// header that is never highlighted here.
class PlainHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // The empty size leaves the measuring to the style, which works from the option's text and
    // font metrics; initStyleOption must therefore have run first.
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
};

}  // namespace

// The device's memory, a row a parameter in the device's order: the texts of its cells, and
// whether the last message wrote it (then bold, on a coloured ground).
class MemoryTable : public QAbstractTableModel {
 public:
  // The mark takes part in the comparison, so a row that only gains or loses it counts as changed
  // and is redrawn.
  struct Row {
    std::array<QString, TDeviceMonitor::ColumnCount> texts;
    bool marked = false;
    bool operator==(const Row&) const = default;
  };

  using QAbstractTableModel::QAbstractTableModel;

  // A flat table: a valid parent is a cell, and cells have no children.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : TDeviceMonitor::ColumnCount;
  }
  // The row is not checked against rows_, so an index must come from this model and from before no
  // later reset.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const bool marked = row.marked;
    switch (role) {
      case Qt::DisplayRole: return row.texts[static_cast<std::size_t>(index.column())];
      case TDeviceMonitor::kMarkedRole: return marked;
      case Qt::FontRole:
        if (!marked) return {};
        {
          QFont bold;
          bold.setBold(true);
          return bold;
        }
      case Qt::BackgroundRole: return marked ? QVariant(QBrush(kMarkedColour)) : QVariant();
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    // The titles stand in the order of the Column enum, which is also the order of the texts in a
    // Row; a new column has to be added in all three places.
    static const char* const kTitles[TDeviceMonitor::ColumnCount] = {"Address", "Parameter", "Value", "Text",
                                                                     "Control"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= TDeviceMonitor::ColumnCount)
      return {};
    return QString::fromLatin1(kTitles[section]);
  }

  // Takes the rows; a view redraws only the rows that changed, and is reset when their number does.
  void Show(std::vector<Row> rows) {
    // A reset makes the view drop its selection, so it is kept for a changed row count. Otherwise
    // rows are matched by position, not by address: if row 3 now describes another parameter, its
    // texts differ and just that row is announced.
    if (rows.size() != rows_.size()) {
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      return;
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (rows[row] == rows_[row]) continue;
      rows_[row] = std::move(rows[row]);
      const int at = static_cast<int>(row);
      emit dataChanged(index(at, 0), index(at, TDeviceMonitor::ColumnCount - 1));
    }
  }

 private:
  std::vector<Row> rows_;
};

// output and dialogs are kept as references and have to outlive the window; the simulator is
// shared and may be null.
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

  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("MonitorView"));
  ShowControlNames = view->addAction(QStringLiteral("Control Names"));
  ShowControlNames->setObjectName(QStringLiteral("ShowControlNames"));
  ShowControlNames->setCheckable(true);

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

  Memory = new QTableView(splitter);
  Memory->setObjectName(QStringLiteral("Memory"));
  // The header and the hidden row numbers are set before the model, which sizes them.
  auto* header = new PlainHeader(Qt::Horizontal, Memory);
  header->setHighlightSections(false);
  Memory->setHorizontalHeader(header);
  Memory->verticalHeader()->hide();
  table_ = new MemoryTable(this);
  Memory->setModel(table_);
  Memory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Memory->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Modes for single sections can be set only once the model is in place, since the header has no
  // sections before that.
  for (int column = 0; column < ColumnCount; ++column)
    Memory->horizontalHeader()->setSectionResizeMode(
        column, column == ParameterColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  Memory->verticalHeader()->setDefaultSectionSize(Memory->fontMetrics().height() + 4);
  // The action starts unchecked and toggled fires only on a change, so the column's first state
  // has to be set by hand.
  Memory->setColumnHidden(NameColumn, true);
  connect(ShowControlNames, &QAction::toggled, this,
          [this](bool shown) { Memory->setColumnHidden(NameColumn, !shown); });
  Differences = new QPlainTextEdit(splitter);
  Differences->setObjectName(QStringLiteral("Differences"));
  Differences->setReadOnly(true);
  Differences->setLineWrapMode(QPlainTextEdit::NoWrap);
  Differences->setAccessibleName(QStringLiteral("Differences from the reference"));
  ShowDifferences({}, false);
  // The order of these calls fixes the positions that the stretch factors name: 0 the log, 1 the
  // memory with twice the share, 2 the differences.
  splitter->addWidget(Log);
  splitter->addWidget(Memory);
  splitter->addWidget(Differences);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 1);
  layout->addWidget(splitter, 1);
  setCentralWidget(client);
  resize(560, 575);

  // Set last, when the widgets that an update writes to exist. The first UpdateView then shows
  // what the simulator received before this window was made.
  if (simulator_) simulator_->SetChangeNotice([this] { ScheduleUpdate(); });
  UpdateView();
}

TDeviceMonitor::~TDeviceMonitor() {
  // The notice holds a bare pointer to this window, and the shared simulator may live longer, so
  // it must be taken back here.
  if (simulator_) simulator_->SetChangeNotice(nullptr);
}

// Ten notices before the event loop runs again post a single update: the first sets the flag and
// the other nine return at once.
void TDeviceMonitor::ScheduleUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the update, so that a notice arriving during it can post another, and an
        // update that throws does not block later ones.
        updatePending_ = false;
        Guarded([this] { UpdateView(); });
      },
      Qt::QueuedConnection);
}

void TDeviceMonitor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  UpdateView();
}

void TDeviceMonitor::closeEvent(QCloseEvent* event) {
  if (OnClose) OnClose();
  QMainWindow::closeEvent(event);
}

void TDeviceMonitor::UpdateView() {
  UpdateStatus();
  // UpdateLog and UpdateTable use simulator_ unchecked and rely on this test.
  if (!simulator_) return;
  UpdateLog();
  UpdateTable();
}

// Joins up to two sentences. The first says where the editor sends, a connected simulator taking
// precedence over the port; the second says how to get the simulator's view and is left out when
// it is connected.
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

void TDeviceMonitor::ShowDifferences(const std::vector<std::string>& lines, bool hasReference) {
  Differences->setPlaceholderText(hasReference ? QStringLiteral("Nothing differs from the reference.")
                                               : QStringLiteral("No reference yet: New or Open makes one."));
  QString text;
  for (const std::string& line : lines) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += FromUtf8(line);
  }
  // Setting the same text again would throw away the user's selection and scroll position.
  if (text != Differences->toPlainText()) Differences->setPlainText(text);
}

void TDeviceMonitor::UpdateLog() {
  const std::deque<std::string>& lines = simulator_->Log();
  // Counts the lines logged since the last update. With 40 shown and 43 logged, fresh is 3, and if
  // the simulator still holds all 43, from becomes 40 and the last three are appended.
  const std::uint64_t fresh = simulator_->LinesLogged() - linesShown_;
  if (fresh == 0) return;
  std::size_t from = 0;
  // None of the lines held has been shown yet, as on the first update or after a burst longer than
  // the log, so the old text goes and all held lines are written.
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
  std::unordered_set<std::int32_t> written;
  for (const device::ParamValue& p : simulator_->LastWritten()) written.insert(p.address);
  // The rows follow the WAH type (its knobs' addresses, the Auto-only buttons).
  std::vector<MemoryTable::Row> rows;
  rows.reserve(params.size());
  int firstMarked = -1;
  for (const device::ParamValue& p : params) {
    const bool marked = written.count(p.address) != 0;
    // Taken before the row is added, so the present size is the index that row will get.
    if (marked && firstMarked < 0) firstMarked = static_cast<int>(rows.size());
    // The texts follow the Column enum: address, label, value, text, control name.
    rows.push_back({{QString::number(p.address), QString::fromUtf8(p.label), QString::number(p.value), FromUtf8(p.text),
                     QString::fromUtf8(p.Name())},
                    marked});
  }
  // The rows go in before the scroll below, whose index has to refer to the new table.
  table_->Show(std::move(rows));
  // Keep the first row the last message wrote in sight.
  if (firstMarked >= 0) Memory->scrollTo(table_->index(firstMarked, 0));
}

// Returns without a word when the dialog is cancelled; a failed write is thrown on to the guard
// around the menu action.
void TDeviceMonitor::SaveMemoryClick() {
  if (!simulator_) return;
  const std::optional<QString> path = dialogs_.AskSavePath();
  if (!path) return;
  try {
    // The file is opened by the name in the system's encoding, while the error below carries it as
    // UTF-8 and keeps the original error code.
    simulator_->SavePatch(QFile::encodeName(*path).toStdString());
  } catch (const EInOutError& e) {
    // Named as the editor's own saves name their file.
    throw EInOutError(e.ErrorCode(), path->toStdString());
  }
}

}  // namespace corvan
