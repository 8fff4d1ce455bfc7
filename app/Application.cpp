#include "Application.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/DeviceMonitor.h"
#include "app/PatchDialogs.h"
#include "app/Simulator.h"
#include "midi/MidiStartup.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

// The commands' view of the main window.
class Form1Window : public PatchWindow {
 public:
  explicit Form1Window(TForm1& form) : form_(form) {}
  void RefreshControls() override { form_.RefreshControls(); }
  void EnableControls(bool enabled) override { form_.EnableControls(enabled); }
  // The toolkit takes "[*]" in a title as its modified mark and drops it; doubled, it is shown
  // as written, so a path holding it is named exactly.
  void SetCaption(const QString& caption) override {
    form_.setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
  }

 private:
  TForm1& form_;
};

}  // namespace

CorvanApplication::CorvanApplication(TMidiInput& midiInput, TMidiOutput& midiOutput,
                                     std::unique_ptr<PatchDialogs> dialogs)
    : midiInput_(midiInput), midiOutput_(midiOutput), session_(midiOutput), dialogs_(std::move(dialogs)) {}

CorvanApplication::~CorvanApplication() {
  // The dialogs belong to the main window; they go before it.
  deviceMonitor_.reset();
  aboutBox_.reset();
  mididevs_.reset();
  commands_.reset();
  dialogs_.reset();
}

void CorvanApplication::Create() {
  form1_ = std::make_unique<TForm1>(session_);
  creationOrder_ << form1_->objectName();
  if (!dialogs_) dialogs_ = std::make_unique<FileDialogs>(form1_.get());
  windowAdapter_ = std::make_unique<Form1Window>(*form1_);
  Guarded([this] { FormCreate(); });
  commands_ = std::make_unique<PatchCommands>(session_, *windowAdapter_, *dialogs_, startDir_);

  mididevs_ = std::make_unique<TMididevs>(midiInput_, midiOutput_, form1_.get());
  creationOrder_ << mididevs_->objectName();
  Guarded([this] { mididevs_->FormCreate(); });

  aboutBox_ = std::make_unique<TAboutBox>(form1_.get());
  creationOrder_ << aboutBox_->objectName();

  WireMenu();

  // Messages that wait in the output's queue (the longer, the larger the message pause) and can
  // no longer go out are reported on this thread, once, through the standard report.
  auto* undelivered = new QTimer(form1_.get());
  QObject::connect(undelivered, &QTimer::timeout, undelivered, [this] { Guarded([this] { midiOutput_.Poll(); }); });
  undelivered->start(250);
}

void CorvanApplication::FormCreate() {
  form1_->FormCreate();
  startDir_ = WorkingStartDir();
  SelectMidiPorts(midiInput_, midiOutput_);
}

void CorvanApplication::WireMenu() {
  TForm1& form = *form1_;
  auto guardedCommand = [](QAction* action, std::function<void()> work) {
    QObject::connect(action, &QAction::triggered, action, [work = std::move(work)] { Guarded(work); });
  };
  guardedCommand(form.New, [this] { commands_->NewClick(); });
  guardedCommand(form.Open1, [this] { commands_->Open1Click(); });
  guardedCommand(form.Save1, [this] { commands_->Save1Click(); });
  guardedCommand(form.Saveas1, [this] { commands_->Saveas1Click(); });
  guardedCommand(form.Exit1, [this] { form1_->close(); });
  guardedCommand(form.MidiDevices, [this] {
    mididevs_->exec();
    // OK may have moved the output to another port; the monitor says where it sends.
    if (deviceMonitor_) deviceMonitor_->UpdateView();
  });
  guardedCommand(form.DeviceMonitor, [this] { OpenDeviceMonitor(); });
  guardedCommand(form.About1, [this] { aboutBox_->exec(); });
}

void CorvanApplication::Show() {
  form1_->show();
  // A first start without MIDI hardware: show at once what each turn of a knob does.
  if (simulator_ && simulator_->Connected() && midiOutput_.DeviceCount() == 1) OpenDeviceMonitor();
}

void CorvanApplication::OpenDeviceMonitor() {
  const bool first = !deviceMonitor_;
  if (first) deviceMonitor_ = std::make_unique<TDeviceMonitor>(simulator_, midiOutput_, *dialogs_, form1_.get());
  TDeviceMonitor& monitor = *deviceMonitor_;
  if (first) {
    // Beside the main window: to its right where the screen has room, else to its left.
    const QRect main = form1_->frameGeometry();
    const QScreen* screen = form1_->screen() ? form1_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int width = monitor.frameGeometry().width();
    int left = main.right() + 1;
    if (room.isValid() && left + width > room.right() + 1 && main.left() - width >= room.left())
      left = main.left() - width;
    monitor.move(left, main.top());
  }
  monitor.show();
  monitor.raise();
  monitor.activateWindow();
}

}  // namespace corvan
