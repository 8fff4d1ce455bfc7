// Renders the editor as a first start without MIDI shows it, the main window with the device
// monitor beside it, after File > New and a turn of two knobs, into one PNG:
// corvan-monitor-screenshot DEFAULT.syx OUT.png (run with QT_QPA_PLATFORM=offscreen).
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include "app/Application.h"
#include "app/DeviceMonitor.h"
#include "app/SimulatorBackend.h"
#include "editor/widgets/TAbPositionControl.h"
#include "midi/Settings.h"

namespace {

// A machine without MIDI devices.
class NoMidi : public corvan::MidiBackend {
 public:
  std::vector<corvan::MidiDevice> InputDevices() override { return {}; }
  std::vector<corvan::MidiDevice> OutputDevices() override { return {}; }
  std::unique_ptr<corvan::MidiOutputConnection> OpenOutput(const corvan::MidiDevice&) override { return nullptr; }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DEFAULT.syx OUT.png\n", argv[0]);
    return 2;
  }
  const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  // Settings and the working folder of its own, so that nothing of the user's is read or written.
  QTemporaryDir config;
  QTemporaryDir work;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  if (!QFile::copy(QString::fromLocal8Bit(argv[1]), work.filePath(QStringLiteral("Default.syx")))) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QDir::setCurrent(work.path());

  const corvan::EditorMidi midi = corvan::MakeEditorMidi(std::make_shared<NoMidi>(), true, corvan::SettingsPath(), ".");
  corvan::TMidiInput input(midi.backend);
  corvan::TMidiOutput output(midi.backend);
  corvan::CorvanApplication editor(input, output);
  editor.SetSimulator(midi.simulator);
  editor.Create();
  editor.Show();
  editor.Form1().New->trigger();
  for (const char* name : {"AmpVol", "AmpVol", "RevFXLev"})
    QTest::keyClick(editor.Form1().findChild<corvan::TAbPositionControl*>(QString::fromLatin1(name)), Qt::Key_Up);
  QApplication::processEvents();
  corvan::TDeviceMonitor* monitor = editor.Monitor();
  if (!monitor) {
    std::fprintf(stderr, "the device monitor did not open\n");
    return 1;
  }
  QApplication::processEvents();

  const QPixmap main = editor.Form1().grab();
  const QPixmap side = monitor->grab();
  constexpr int kGap = 12;
  QPixmap both(main.width() + kGap + side.width(), std::max(main.height(), side.height()));
  both.fill(QColor(64, 64, 64));
  QPainter painter(&both);
  painter.drawPixmap(0, 0, main);
  painter.drawPixmap(main.width() + kGap, 0, side);
  painter.end();
  if (!both.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
