#include "Application.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/DeviceMonitor.h"
#include "app/PatchDialogs.h"
#include "app/Simulator.h"
#include "app/WindowPlacement.h"
#include "device/Bank.h"
#include "editor/widgets/TEdit.h"
#include "library/Store.h"
#include "librarywindow/LibraryPanel.h"
#include "midi/MidiStartup.h"
#include "midi/Settings.h"
#include "midi/SystemMidiBackend.h"
#include "protocol/ErrorGuard.h"
#include "protocol/FileError.h"

namespace corvan {

// The commands' view of the main window.
class Form1Window : public PatchWindow {
 public:
  explicit Form1Window(TForm1& form) : form_(form) {}
  void RefreshControls() override { form_.RefreshControls(); }
  void EnableControls(bool enabled) override { form_.EnableControls(enabled); }
  // The toolkit takes "[*]" in a title as its place for the modified mark, shown only while the
  // window is modified; doubled, it is shown as written, so a path holding it is named exactly.
  void SetCaption(const QString& caption) override {
    form_.setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")) +
                         QLatin1String("[*]"));
  }
  bool HasUnsavedChanges() const override { return form_.HasUnsavedChanges(); }
  // What was saved or loaded is what Compare compares with.
  void PatchSaved() override {
    form_.MarkSaved();
    form_.SetReference();
    if (modifiedChanged) modifiedChanged();
  }
  void PatchReplaced() override {
    form_.StartFreshHistory();
    form_.StartFromReference();
    if (modifiedChanged) modifiedChanged();
  }
  void PatchMixed(const PatchImage& asFileHolds) override {
    form_.SetReference(asFileHolds);
    if (modifiedChanged) modifiedChanged();
  }
  // The window's modified mark may have changed without a change of its history (a mix).
  std::function<void()> modifiedChanged;
  void PatchSent() override { form_.ShowPatchSent(); }
  void PatchUnsaved() override { form_.History().MarkUnsaved(); }
  // Disabled actions are greyed in the menu and their keys do nothing.
  void EnablePatchCommands(bool enabled) override {
    form_.ShowPatchLoaded(enabled);
    for (QAction* action : {form_.Save1, form_.Saveas1, form_.SendPatch1}) action->setEnabled(enabled);
  }

 private:
  TForm1& form_;
};

namespace {

// The one local file of a drop, when it is a patch file (.syx, in any letter case).
std::optional<std::string> DroppedPatch(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (!path.endsWith(QLatin1String(".syx"), Qt::CaseInsensitive)) return std::nullopt;
  return SystemPath(path);
}

// The main window's events that the application answers: closing it (close box, Exit, the
// system's close) asks before unsaved changes are lost; a patch file dropped on it is opened.
class WindowEvents : public QObject {
 public:
  WindowEvents(QWidget& window, std::function<bool()> mayClose, std::function<void(const std::string&)> open)
      : window_(window), mayClose_(std::move(mayClose)), open_(std::move(open)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close: {
        if (watched != &window_) return false;
        bool mayClose = false;
        Guarded([&] { mayClose = mayClose_(); });
        if (mayClose) return false;
        event->ignore();
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DroppedPatch(drag->mimeData())) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<std::string> path = DroppedPatch(drop->mimeData());
        if (!path) return false;
        drop->acceptProposedAction();
        open_(*path);
        return true;
      }
      default: return false;
    }
  }

 private:
  QWidget& window_;
  std::function<bool()> mayClose_;
  std::function<void(const std::string&)> open_;
};

// The window manager frames a window only once it is shown, and tells its frame's size later
// still; until then, room for a title bar and borders of the common desktops.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// A window's frame as far as it is known, at least the allowance on each side.
QMargins FrameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {std::max(inner.left() - outer.left(), kFrameAllowance.left()),
          std::max(inner.top() - outer.top(), kFrameAllowance.top()),
          std::max(outer.right() - inner.right(), kFrameAllowance.right()),
          std::max(outer.bottom() - inner.bottom(), kFrameAllowance.bottom())};
}

// A menu item's text shows "&" as written.
QString MenuText(const QString& text) { return QString(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

// The file a recent entry names: "bank.syx@2" is a bank's patch.
std::string RecentFilePath(const std::string& entry) {
  try {
    return device::ParsePatchAddress(entry).path;
  } catch (const device::BankError&) {
    return entry;
  }
}

bool IsGone(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Runs work once a window is on the screen: at its first expose, or a second after it was shown
// where none comes (a window started hidden).
class WhenExposed : public QObject {
 public:
  WhenExposed(QWindow* window, std::function<void()> work) : QObject(window), work_(std::move(work)) {
    window->installEventFilter(this);
    QTimer::singleShot(std::chrono::seconds(1), this, &WhenExposed::Run);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) Run();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Run() {
    if (std::function<void()> work = std::exchange(work_, nullptr)) work();
    deleteLater();
  }
  std::function<void()> work_;
};

}  // namespace

CorvanApplication::CorvanApplication(TMidiInput& midiInput, TMidiOutput& midiOutput,
                                     std::unique_ptr<PatchDialogs> dialogs)
    : midiInput_(midiInput), midiOutput_(midiOutput), session_(midiOutput), dialogs_(std::move(dialogs)) {}

CorvanApplication::~CorvanApplication() {
  // The dialogs belong to the main window; they go before it.
  library_.reset();
  deviceMonitor_.reset();
  aboutBox_.reset();
  mididevs_.reset();
  if (form1_ && windowEvents_) form1_->removeEventFilter(windowEvents_.get());
  commands_.reset();
  dialogs_.reset();
}

void CorvanApplication::Create() {
  form1_ = std::make_unique<TForm1>(session_);
  creationOrder_ << form1_->objectName();
  if (!dialogs_) dialogs_ = std::make_unique<FileDialogs>(form1_.get());
  windowAdapter_ = std::make_unique<Form1Window>(*form1_);
  windowAdapter_->SetCaption(form1_->windowTitle());
  // The zero image of start-up is nothing to save, so it shows no mark either; a patch that
  // holds blocks kept from the one before it is not as its file holds it, and shows the mark.
  const auto showModified = [this] {
    form1_->setWindowModified(commands_ && commands_->PatchLoaded() &&
                              (form1_->HasUnsavedChanges() || !commands_->KeptBlocks().empty()));
  };
  form1_->SetUnsavedChangesListener([showModified](bool) { showModified(); });
  windowAdapter_->modifiedChanged = showModified;
  Guarded([this] { FormCreate(); });
  commands_ = std::make_unique<PatchCommands>(session_, *windowAdapter_, *dialogs_, startDir_);
  recent_ = std::make_unique<RecentFiles>(SettingsPath());
  commands_->SetFileUsedListener([this](const std::string& path) {
    try {
      recent_->Add(path);
    } catch (const std::exception& error) {
      // Said once a run; the list is kept in memory all the same.
      if (!recentWriteReported_) ReportError(error.what());
      recentWriteReported_ = true;
    }
    ShowRecentFiles();
  });

  mididevs_ = std::make_unique<TMididevs>(midiInput_, midiOutput_, form1_.get());
  creationOrder_ << mididevs_->objectName();
  Guarded([this] { mididevs_->FormCreate(); });

  aboutBox_ = std::make_unique<TAboutBox>(form1_.get());
  creationOrder_ << aboutBox_->objectName();

  WireMenu();

  // Messages that wait in the output's queue (the longer, the larger the message pause) and can
  // no longer go out are reported on this thread, once, through the standard report.
  // The status line follows on the same tick, before any report's box waits for the user.
  ShowPortStatus();
  auto* undelivered = new QTimer(form1_.get());
  QObject::connect(undelivered, &QTimer::timeout, undelivered, [this] {
    Guarded([this] {
      const auto status = qScopeGuard([this] { ShowPortStatus(); });
      midiOutput_.Poll();
    });
  });
  undelivered->start(250);
}

void CorvanApplication::ShowPortStatus() {
  form1_->ShowPort(QString::fromStdString(midiOutput_.ProductName()), midiOutput_.IsOpen());
  form1_->ShowUndelivered(midiOutput_.UndeliveredCount());
}

void CorvanApplication::FormCreate() {
  form1_->FormCreate();
  startDir_ = WorkingStartDir();
  // One read of the settings for the start-up selection; the pause the devices dialog stored
  // holds from the start, whatever port is then chosen.
  const MidiSettings settings = ReadMidiSettings();
  midiOutput_.SetMessagePause(settings.messagePause.value_or(0));
  if (settings.sendAgainAfterXrun) midiOutput_.SetSendAgainAfterXruns(*settings.sendAgainAfterXrun);
  SelectMidiPorts(midiInput_, midiOutput_, settings);
}

void CorvanApplication::WireMenu() {
  TForm1& form = *form1_;
  ShowRecentFiles();

  windowEvents_ = std::make_unique<WindowEvents>(
      form,
      [this] {
        form1_->LeaveCompare();
        const bool mayClose = commands_->MayClose();
        if (mayClose) {
          KeepMonitorPlace();
          if (library_) {
            // The library goes with the main window; it reopens at the next start.
            KeepLibraryPlace(library_->isVisible());
            library_->hide();
          }
        }
        return mayClose;
      },
      [this](const std::string& path) { OpenLater(path); });
  form.installEventFilter(windowEvents_.get());
  // The name edit takes text drops of its own; a patch file dropped on it is the window's.
  form.setAcceptDrops(true);
  for (QLineEdit* edit : form.findChildren<QLineEdit*>()) edit->installEventFilter(windowEvents_.get());

  auto guardedCommand = [](QAction* action, std::function<void()> work) {
    QObject::connect(action, &QAction::triggered, action, [work = std::move(work)] { Guarded(work); });
  };
  // The file commands save, replace or send the edit: the reference shown by Compare is none
  // of theirs, so they switch back to the edit first.
  auto editCommand = [this, guardedCommand](QAction* action, std::function<void()> work) {
    guardedCommand(action, [this, work = std::move(work)] {
      form1_->LeaveCompare();
      work();
    });
  };
  form.SetShowDifferences(ReadShowDifferences());
  form.SetShowDifferencesListener([](bool shown) { WriteShowDifferences(shown); });
  form.SetDifferencesListener([this] {
    // Worked out only for a monitor on the screen; showing it brings the list up to date.
    if (deviceMonitor_ && deviceMonitor_->isVisible())
      deviceMonitor_->ShowDifferences(form1_->DifferenceLines(), form1_->HasReference());
  });
  editCommand(form.New, [this] { commands_->NewClick(); });
  editCommand(form.Open1, [this] { commands_->Open1Click(); });
  editCommand(form.Save1, [this] { commands_->Save1Click(); });
  editCommand(form.Saveas1, [this] { commands_->Saveas1Click(); });
  guardedCommand(form.Exit1, [this] { form1_->close(); });
  editCommand(form.SendPatch1, [this] { commands_->SendPatchClick(); });
  guardedCommand(form.MidiDevices, [this] {
    mididevs_->exec();
    ShowPortStatus();
    // OK may have moved the output to another port; the monitor says where it sends.
    if (deviceMonitor_) deviceMonitor_->UpdateView();
  });
  guardedCommand(form.DeviceMonitor, [this] { OpenDeviceMonitor(); });
  guardedCommand(form.PatchLibrary1, [this] { OpenLibrary(); });
  // An edit made while a library row waits for the output drops that row.
  form.SetEditListener([this] {
    if (library_) library_->EditMade();
  });
  guardedCommand(form.About1, [this] { aboutBox_->exec(); });
  form.SetZoomListener([this](int percent) { Guarded([&] { ZoomPicked(percent); }); });
}

void CorvanApplication::FitZoom() {
  TForm1& form = *form1_;
  std::optional<int> kept;
  Guarded([&] { kept = ReadZoom(); });
  const int wanted = form.FittingZoom(kept.value_or(100), QSize(1 << 20, 1 << 20), QMargins());
  const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    form.SetZoom(wanted);
    return;
  }
  const QSize room = screen->availableGeometry().size();
  if (form.FittingZoom(wanted, room, kFrameAllowance) == wanted) {
    form.SetZoom(wanted);
    return;
  }
  // Lowered, and said so in the status line.
  const int fitting = form.FittingZoom(wanted, room, kFrameAllowance);
  form.SetZoom(fitting);
  form.ShowNotice(QStringLiteral("Zoom %1 % lowered to %2 %, so that the window fits the screen (Options > Zoom).")
                      .arg(wanted)
                      .arg(fitting));
}

void CorvanApplication::ZoomPicked(int percent) {
  TForm1& form = *form1_;
  try {
    WriteZoom(percent);
  } catch (const std::exception& error) {
    if (!placeWriteReported_) ReportError(error.what());
    placeWriteReported_ = true;
  }
  // Grown, the window stays on the screen as far as it can.
  if (const QScreen* screen = form.screen(); screen && form.isVisible()) {
    const QRect inside = KeepInside(QRect(form.frameGeometry().topLeft(), form.OuterSize(percent, FrameOf(form))),
                                    screen->availableGeometry());
    form.move(inside.topLeft());
  }
}

void CorvanApplication::Show() {
  FitZoom();
  form1_->show();
  // Lets the start-up's held MIDI connection go on once the main window is on the screen; a
  // library window open at the last exit opens after it, so it costs the start nothing.
  bool reopenLibrary = false;
  Guarded([&] { reopenLibrary = ReadLibraryWindow().open; });
  const auto mapped = [this, reopenLibrary] {
    ReleaseBackgroundConnects();
    if (reopenLibrary && !library_) QTimer::singleShot(0, form1_.get(), [this] { Guarded([this] { OpenLibrary(); }); });
  };
  if (QWindow* window = form1_->windowHandle(); window && !window->isExposed())
    new WhenExposed(window, mapped);
  else
    mapped();
  // A first start without MIDI hardware: show at once what each turn of a knob does.
  if (simulator_ && simulator_->Connected() && midiOutput_.DeviceCount() == 1) OpenDeviceMonitor();
}

void CorvanApplication::OpenDeviceMonitor() {
  const bool first = !deviceMonitor_;
  if (first) {
    deviceMonitor_ = std::make_unique<TDeviceMonitor>(simulator_, midiOutput_, *dialogs_, form1_.get());
    deviceMonitor_->OnClose = [this] { KeepMonitorPlace(); };
  }
  TDeviceMonitor& monitor = *deviceMonitor_;
  if (first) {
    // Where it was last time, else beside the main window; on the screen either way. The
    // monitor's frame is not known before the window manager has framed it: the main window's
    // stands in for it.
    const QRect main = form1_->frameGeometry();
    const QMargins frame = FrameOf(*form1_);
    const QScreen* screen = form1_->screen() ? form1_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    std::optional<WindowPlace> kept;
    Guarded([&] { kept = ReadMonitorPlace(); });
    const QRect placed =
        kept ? KeepInside(QRect(QPoint(kept->left, kept->top), QSize(kept->width, kept->height).grownBy(frame)), room)
             : PlaceBeside(main, monitor.size().grownBy(frame), room);
    monitor.resize(placed.size().shrunkBy(frame));
    monitor.move(placed.topLeft());
  }
  monitor.show();
  monitor.ShowDifferences(form1_->DifferenceLines(), form1_->HasReference());
  monitor.raise();
  monitor.activateWindow();
}

void CorvanApplication::OpenLibrary() {
  const bool first = !library_;
  if (first) {
    LibraryHooks hooks;
    hooks.outputFree = [this] { return midiOutput_.Drained(); };
    hooks.open = [this](const library::PatchRef& patch) {
      Guarded([&] {
        form1_->LeaveCompare();
        commands_->OpenLibraryPatch(patch.path, patch.number, library_->KeptBlocks());
      });
    };
    hooks.patchLoaded = [this] { return commands_->PatchLoaded(); };
    hooks.readPatch = [this](const library::PatchRef& patch) {
      return commands_->ReadLibraryPatch(patch.path, patch.number);
    };
    hooks.compareWith = [this](const PatchImage& reference) { Guarded([&] { form1_->SetReference(reference); }); };
    hooks.pasteBlock = [this](device::Block block, const PatchImage& source) {
      Guarded([&] { form1_->PasteBlockFrom(block, source); });
    };
    hooks.keepChanged = [this] { KeepLibraryPlace(library_->isVisible()); };
    hooks.tell = [this](const QString& text) { dialogs_->ShowMessage(text); };
    hooks.closed = [this] { KeepLibraryPlace(false); };
    hooks.fileMoved = [this](const std::string& from, const std::string& to) {
      Guarded([&] { commands_->FollowFile(from, to); });
    };
    hooks.nameSet = [this](const library::PatchRef& patch, const QString& name) {
      Guarded([&] { NameSetInLibrary(patch, name); });
    };
    // Not parented to the main window, so that it stays a window of its own beside it; it goes
    // before the main window all the same (the destructor).
    library_ = MakeLibraryPanel(std::move(hooks));
    LibraryWindowSettings kept;
    Guarded([&] { kept = ReadLibraryWindow(); });
    library_->Restore(kept);
    const QRect main = form1_->frameGeometry();
    const QMargins frame = FrameOf(*form1_);
    const QScreen* screen = form1_->screen() ? form1_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QRect placed = kept.place ? KeepInside(QRect(QPoint(kept.place->left, kept.place->top),
                                                       QSize(kept.place->width, kept.place->height).grownBy(frame)),
                                                 room)
                                    : PlaceBeside(main, library_->size().grownBy(frame), room);
    library_->resize(placed.size().shrunkBy(frame));
    library_->move(placed.topLeft());
    library_->Rescan();
  }
  library_->show();
  library_->raise();
  library_->activateWindow();
}

// The library wrote a name into the file of the patch the window holds: the window takes it
// as typed into its name field (sent as typing sends, one undo step). The file has the name
// now, so a patch that had no other change stays saved; one with other changes stays changed.
void CorvanApplication::NameSetInLibrary(const library::PatchRef& patch, const QString& name) {
  if (!commands_->IsCurrentPatch(patch.path, patch.number)) return;
  // The reference shown holds the name field, as it would the user's typing: the window goes
  // back to the edit first, or the file and the window would keep different names.
  form1_->LeaveCompare();
  auto* edit = form1_->Find<TEdit>(QStringLiteral("Patchname"));
  if (!edit || !edit->isEnabled()) return;
  const bool saved = !form1_->HasUnsavedChanges();
  form1_->History().Break();
  edit->SetText(name);
  form1_->History().Break();
  if (saved) windowAdapter_->PatchSaved();
}

void CorvanApplication::OpenLibraryAtStart(const QString& folder) {
  const std::string path = SystemPath(QFileInfo(folder).absoluteFilePath());
  QTimer::singleShot(0, form1_.get(), [this, path] {
    Guarded([&] {
      OpenLibrary();
      library_->AddFolder(path);
    });
  });
}

void CorvanApplication::KeepLibraryPlace(bool open) {
  if (!library_) return;
  LibraryWindowSettings kept = library_->Kept();
  kept.open = open;
  try {
    WriteLibraryWindow(kept);
  } catch (const std::exception& error) {
    if (!placeWriteReported_) ReportError(error.what());
    placeWriteReported_ = true;
  }
}

void CorvanApplication::KeepMonitorPlace() {
  if (!deviceMonitor_ || !deviceMonitor_->isVisible()) return;
  const QRect frame = deviceMonitor_->frameGeometry();
  try {
    WriteMonitorPlace({frame.left(), frame.top(), deviceMonitor_->width(), deviceMonitor_->height()});
  } catch (const std::exception& error) {
    // Said once a run, as for the recent files: the monitor opens beside the main window again.
    if (!placeWriteReported_) ReportError(error.what());
    placeWriteReported_ = true;
  }
}

void CorvanApplication::ShowRecentFiles() {
  QMenu* openRecent = form1_->OpenRecent;
  openRecent->clear();
  for (const std::string& path : recent_->Paths()) {
    QAction* item = openRecent->addAction(MenuText(ShownPath(path)));
    QObject::connect(item, &QAction::triggered, item, [this, path] { Guarded([&] { OpenRecentFile(path); }); });
  }
  openRecent->setEnabled(!recent_->Paths().empty());
}

void CorvanApplication::OpenRecentFile(const std::string& systemPath) {
  form1_->LeaveCompare();
  try {
    commands_->OpenFile(systemPath);
  } catch (const EInOutError&) {
    // Reported as Open reports it; a file that is gone leaves the list. (The error may also be
    // a save's, asked for before, so the file itself decides.)
    if (IsGone(RecentFilePath(systemPath))) {
      Guarded([&] { recent_->Remove(systemPath); });
      ShowRecentFiles();
    }
    throw;
  }
}

void CorvanApplication::OpenLater(const std::string& systemPath) {
  // Queued on the window, so that a question or a message box does not run inside the drop or
  // before the event loop has shown the windows.
  QTimer::singleShot(0, form1_.get(), [this, systemPath] {
    Guarded([&] {
      form1_->LeaveCompare();
      commands_->OpenFile(systemPath);
    });
  });
}

void CorvanApplication::OpenAtStart(const QStringList& files) {
  if (files.isEmpty()) return;
  OpenLater(SystemPath(QFileInfo(files.front()).absoluteFilePath()));
}

}  // namespace corvan
