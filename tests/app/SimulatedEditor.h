// The whole editor sending to its own simulated Corvan, as on a machine without MIDI hardware:
// patch files of the test's making, the window's controls by kind, and the checks that the
// device plays what the window shows.
#pragma once

#include <optional>
#include <QAction>
#include <QString>
#include <QTest>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Simulator.h"
#include "app/SimulatorBackend.h"
#include "device/Decode.h"
#include "device/Memory.h"
#include "device/Parameters.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TUpDown.h"
#include "midi/Settings.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

namespace corvan::testing {

using Bytes = std::vector<std::uint8_t>;

// A patch file of valid device values throughout, drawn from random: every control's parameter
// within its device range (a note value or the knob's own where they share an address, the WAH
// knobs where the WAH type puts them), a name of printable characters.
inline PatchImage RandomPatch(std::mt19937& random) {
  using device::Control;
  using device::ParamId;
  device::DeviceMemory memory = device::DefaultMemory();
  const auto draw = [&](const device::ParamRow& row) {
    return std::uniform_int_distribution<std::int32_t>(row.deviceMin, row.deviceMax)(random);
  };
  const auto isWahSwitched = [](ParamId id) {
    return id == ParamId::WAH1 || id == ParamId::WAH2 || id == ParamId::WAHMode || id == ParamId::WAHPolarity;
  };
  for (const device::ParamRow& row : device::Table()) {
    if (row.control == Control::Field || row.control == Control::NameEdit || isWahSwitched(row.id)) continue;
    if (row.control == Control::NameCharacter) {
      memory.Store(row.address, std::uniform_int_distribution<std::int32_t>(0x20, 0x7E)(random));
      continue;
    }
    // A note-value list comes after its knob; half the time the address keeps the knob's value.
    if (row.control == Control::NoteList && random() % 2 == 0) continue;
    memory.Store(row.address, draw(row));
  }
  // The WAH type is drawn now: the four that it moves go where it puts them.
  for (const device::ParamRow& row : device::Table())
    if (isWahSwitched(row.id))
      if (const std::int32_t address = device::AddressIn(row.id, memory); address != device::kNoAddress)
        memory.Store(address, draw(row));
  return device::ImageFromMemory(memory);
}

// The ports as main makes them with no system device: both on the simulator.
struct SimulatedEditor {
  SimulatedEditor()
      : fake(std::make_shared<FakeMidiBackend>(std::vector<std::string>{}, std::vector<std::string>{})),
        midi(MakeEditorMidi(fake, true, SettingsPath(), ".")),
        input(midi.backend),
        output(midi.backend) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    shell.dialogs = scripted.get();
    shell.app = std::make_unique<CorvanApplication>(input, output, std::move(scripted));
    shell.app->SetSimulator(midi.simulator);
    shell.app->Create();
    App().Form1().show();
  }

  CorvanApplication& App() { return *shell.app; }
  TForm1& Form() { return shell.app->Form1(); }
  const device::DeviceMemory& Memory() const { return midi.simulator->Device().Memory(); }
  std::uint64_t Received() const { return midi.simulator->LinesLogged(); }
  // The simulator's lines since it had received `since` messages.
  std::vector<std::string> LinesSince(std::uint64_t since) const {
    const auto& log = midi.simulator->Log();
    const std::uint64_t count = midi.simulator->LinesLogged() - since;
    const std::size_t from = log.size() > count ? log.size() - static_cast<std::size_t>(count) : 0;
    return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
  }

  // A file in the work folder.
  QString Write(const QString& name, const Bytes& bytes) {
    const QString path = shell.work.filePath(name);
    WriteFileSafely(path.toStdString(), bytes);
    return path;
  }
  void Open(const QString& path) {
    shell.dialogs->paths = {path};
    shell.dialogs->saveChanges = {SaveChangesAnswer::Discard};
    Form().Open1->trigger();
  }

  template <class T>
  T* Find(const char* name) {
    T* widget = Form().Find<T>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }

  // The first difference between the device's memory and the window's image, if any.
  std::optional<std::string> MemoryDifference() {
    const device::DeviceMemory image = device::MemoryFromImage(App().Session().Image());
    for (std::int32_t a = 0; a < device::kMemorySize; ++a)
      if (image.nibbles[static_cast<std::size_t>(a)] != Memory().nibbles[static_cast<std::size_t>(a)])
        return "address " + std::to_string(a) + ": the device holds " +
               std::to_string(Memory().nibbles[static_cast<std::size_t>(a)]) + ", the image " +
               std::to_string(image.nibbles[static_cast<std::size_t>(a)]);
    return std::nullopt;
  }

  // The first control that does not show the image's value (its position, state, item or
  // text), if any. Hidden controls show nothing and are left out.
  std::optional<std::string> ControlDifference() {
    const PatchImage& image = App().Session().Image();
    for (const device::ParamRow& row : device::Table()) {
      QWidget* control = Form().FindControl(QString::fromLatin1(row.name));
      if (!control || !Form().IsControl(control) || !control->isVisibleTo(&Form())) continue;
      if (row.control == device::Control::NameEdit) {
        // The edit keeps what was typed; the image holds it filled with blanks to 13 characters.
        const QString shown = static_cast<TEdit*>(control)->Text().leftJustified(kPatchNameLength, QLatin1Char(' '));
        const QString stored = QString::fromStdString(device::NameText(device::MemoryFromImage(image)));
        if (shown != stored)
          return "Patchname shows \"" + shown.toStdString() + "\", the image holds \"" + stored.toStdString() + "\"";
        continue;
      }
      const std::int32_t stored = image.GetParam(Tag(control));
      // Extension point: a knob sharing its address with a note-value list does not show a
      // note value stored there yet (the list does); that display joins this check once built.
      if (row.shares != row.id && device::Row(row.shares).control == device::Control::NoteList) {
        const device::ParamRow& list = device::Row(row.shares);
        if (stored >= list.deviceMin && stored <= list.deviceMax) continue;
      }
      const std::int32_t shown = Form().ShownDeviceValue(control);
      if (shown != stored)
        return std::string(row.name) + " at address " + std::to_string(Tag(control)) + " shows " +
               std::to_string(shown) + ", the image holds " + std::to_string(stored);
    }
    return std::nullopt;
  }

  ShellFixture shell;
  std::shared_ptr<FakeMidiBackend> fake;
  EditorMidi midi;
  TMidiInput input;
  TMidiOutput output;
};

// The address of each message the device takes from now on: the one parameter it wrote, or
// -1 for a message that wrote none or more than one (a whole block, a rejected message).
class SentAddresses {
 public:
  explicit SentAddresses(SimulatedEditor& editor) : simulator_(*editor.midi.simulator) {
    seen_ = simulator_.LinesLogged();
    simulator_.SetChangeNotice([this] {
      if (simulator_.LinesLogged() == seen_) return;  // a port opened or closed
      seen_ = simulator_.LinesLogged();
      const std::vector<device::ParamValue>& written = simulator_.LastWritten();
      addresses_.push_back(written.size() == 1 ? written.front().address : -1);
    });
  }
  ~SentAddresses() { simulator_.SetChangeNotice(nullptr); }
  SentAddresses(const SentAddresses&) = delete;
  SentAddresses& operator=(const SentAddresses&) = delete;

  // What came since the last call.
  std::vector<std::int32_t> Take() { return std::exchange(addresses_, {}); }

 private:
  Simulator& simulator_;
  std::uint64_t seen_ = 0;
  std::vector<std::int32_t> addresses_;
};

// Lines of the simulator that say a message was rejected.
inline std::vector<std::string> Rejections(const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  for (const std::string& line : lines)
    if (line.starts_with("rejected")) rejected.push_back(line);
  return rejected;
}

}  // namespace corvan::testing
