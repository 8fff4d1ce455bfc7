// Lists devices over RtMidi without a word on the console: an API is probed before RtMidi is
// constructed on it (its constructors print before an error callback can be set), and RtMidi's
// messages go to an error callback that records them for the caller to raise.
#include "midi/SystemMidiBackend.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "midi/JackOutput.h"
#include "protocol/MidiSender.h"

namespace corvan {

namespace {

constexpr const char* kListingClientName = "corvan-editor-list";
constexpr const char* kAlsaClientName = "corvan-editor";
constexpr const char* kAlsaOutputPortName = "out";

void SilentAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// RtMidi's error callback. It must not throw: RtMidi would then believe an error is still being
// reported and swallow every later one. The caller raises after the RtMidi call has returned.
struct RtMidiErrors {
  bool any = false;
  std::string text;

  static void Record(RtMidiError::Type type, const std::string& message, void* self) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    auto* errors = static_cast<RtMidiErrors*>(self);
    if (!errors->any) errors->text = message;
    errors->any = true;
  }
  void Clear() {
    any = false;
    text.clear();
  }
};

bool Compiled(RtMidi::Api api) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  return std::find(apis.begin(), apis.end(), api) != apis.end();
}

bool AlsaSequencerAvailable() {
  QuietMidiLibraries();
  snd_seq_t* sequencer = nullptr;
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
  snd_seq_close(sequencer);
  return true;
}

bool JackServerRunning() {
  QuietMidiLibraries();
  jack_status_t status{};
  jack_client_t* client = jack_client_open(kListingClientName, JackNoStartServer, &status);
  if (!client) return false;
  jack_client_close(client);
  return true;
}

bool Available(RtMidi::Api api) {
  if (!Compiled(api)) return false;
  if (api == RtMidi::LINUX_ALSA) return AlsaSequencerAvailable();
  if (api == RtMidi::UNIX_JACK) return JackServerRunning();
  return false;
}

template <class Port>
void AppendDevices(RtMidi::Api api, int apiId, std::vector<MidiDevice>& devices) {
  if (!Available(api)) return;
  RtMidiErrors errors;
  try {
    Port port(api, kListingClientName);
    port.setErrorCallback(&RtMidiErrors::Record, &errors);
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      errors.Clear();
      const std::string name = port.getPortName(i);
      if (errors.any || name.empty()) continue;
      devices.push_back({apiId == kAlsaMidiApi ? WithoutAlsaPortNumbers(name) : name, apiId, name});
    }
  } catch (const RtMidiError&) {
    // The API went away between the probe and the listing: it contributes what it listed.
  }
}

template <class Port>
std::vector<MidiDevice> ListDevices() {
  std::vector<MidiDevice> devices;
  AppendDevices<Port>(RtMidi::LINUX_ALSA, kAlsaMidiApi, devices);
  AppendDevices<Port>(RtMidi::UNIX_JACK, kJackMidiApi, devices);
  return devices;
}

// An ALSA output over RtMidi. RtMidi's ALSA send does not look whether the port is open and
// reports a failed send only as a warning, so both are checked here and raised.
class AlsaOutput final : public MidiOutputConnection {
 public:
  static std::unique_ptr<AlsaOutput> Open(const MidiDevice& device) {
    if (!Available(RtMidi::LINUX_ALSA)) return nullptr;
    try {
      std::unique_ptr<AlsaOutput> output(new AlsaOutput());
      RtMidiOut& port = output->port_;
      const unsigned count = port.getPortCount();
      int chosen = -1;
      for (unsigned i = 0; i < count && chosen < 0; ++i)
        if (port.getPortName(i) == device.address) chosen = static_cast<int>(i);
      for (unsigned i = 0; i < count && chosen < 0; ++i)
        if (WithoutAlsaPortNumbers(port.getPortName(i)) == device.name) chosen = static_cast<int>(i);
      if (chosen < 0) return nullptr;
      output->errors_.Clear();
      port.openPort(static_cast<unsigned>(chosen), kAlsaOutputPortName);
      if (output->errors_.any || !port.isPortOpen()) return nullptr;
      return output;
    } catch (const RtMidiError&) {
      return nullptr;
    }
  }

  ~AlsaOutput() override {
    if (port_.isPortOpen()) port_.closePort();
  }

  void Send(const std::uint8_t* data, std::uint16_t length) override {
    if (!port_.isPortOpen()) throw EmidioutputError("The MIDI output port is not open");
    if (length == 0) throw EmidioutputError("An empty MIDI message cannot be sent");
    errors_.Clear();
    try {
      port_.sendMessage(data, length);
    } catch (const RtMidiError& e) {
      throw EmidioutputError(e.getMessage());
    }
    if (errors_.any) throw EmidioutputError(errors_.text);
  }

 private:
  AlsaOutput() : port_(RtMidi::LINUX_ALSA, kAlsaClientName) { port_.setErrorCallback(&RtMidiErrors::Record, &errors_); }

  RtMidiOut port_;
  RtMidiErrors errors_;
};

class SystemBackend final : public MidiBackend {
 public:
  std::vector<MidiDevice> InputDevices() override { return ListDevices<RtMidiIn>(); }
  std::vector<MidiDevice> OutputDevices() override { return ListDevices<RtMidiOut>(); }

  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice& device) override {
    if (device.api == kJackMidiApi) return JackOutput::Open(device.address);
    if (device.api == kAlsaMidiApi) return AlsaOutput::Open(device);
    return nullptr;
  }
};

}  // namespace

void QuietMidiLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(SilentAlsaMessage); });
  QuietJack();
}

std::shared_ptr<MidiBackend> SystemMidiBackend() { return std::make_shared<SystemBackend>(); }

std::string WithoutAlsaPortNumbers(const std::string& rtMidiName) {
  // Strip " <digits>:<digits>" at the very end, and nothing else.
  auto digitsBefore = [&](std::size_t end) {
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(rtMidiName[begin - 1]))) --begin;
    return begin;
  };
  const std::size_t portBegin = digitsBefore(rtMidiName.size());
  if (portBegin == rtMidiName.size() || portBegin == 0 || rtMidiName[portBegin - 1] != ':') return rtMidiName;
  const std::size_t clientBegin = digitsBefore(portBegin - 1);
  if (clientBegin == portBegin - 1 || clientBegin == 0 || rtMidiName[clientBegin - 1] != ' ') return rtMidiName;
  return rtMidiName.substr(0, clientBegin - 1);
}

}  // namespace corvan
