// Lists devices over RtMidi without a word on the console: an API is probed before RtMidi is
// constructed on it (its constructors print before an error callback can be set), and RtMidi's
// messages go to an error callback that records them for the caller to raise.
#include "midi/SystemMidiBackend.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <linux/capability.h>
#include <rtmidi/RtMidi.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "midi/JackClientClose.h"
#include "midi/JackOutput.h"
#include "protocol/MidiSender.h"

namespace corvan {

namespace {

// The listing of a port on its own; a listing for the output takes the output's name.
constexpr const char* kListingClientName = "corvan-editor-list";
constexpr const char* kAlsaClientName = "corvan-editor";
constexpr const char* kAlsaOutputPortName = "out";

// Each semaphore a JACK client maps takes a locked page, as do its two small control segments;
// Linux's own default limit, far below the graph.
constexpr rlim_t kJackClientLockBytes = rlim_t{8} * 1024 * 1024;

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

bool Available(RtMidi::Api api) { return Compiled(api) && api == RtMidi::LINUX_ALSA && AlsaSequencerAvailable(); }

template <class Port>
void AppendAlsaDevices(std::vector<MidiDevice>& devices) {
  if (!Available(RtMidi::LINUX_ALSA)) return;
  RtMidiErrors errors;
  try {
    Port port(RtMidi::LINUX_ALSA, kListingClientName);
    port.setErrorCallback(&RtMidiErrors::Record, &errors);
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      errors.Clear();
      const std::string name = port.getPortName(i);
      if (errors.any || name.empty()) continue;
      devices.push_back({WithoutAlsaPortNumbers(name), kAlsaMidiApi, name});
    }
  } catch (const RtMidiError&) {
    // The sequencer went away between the probe and the listing: it contributes what it listed.
  }
}

// A device the editor receives from gives data: on JACK, an output port; one it sends to is an
// input port.
void AppendJackDevices(jack_client_t* client, bool inputDevices, std::vector<MidiDevice>& devices) {
  if (!client) return;
  for (const std::string& name : JackMidiPorts(client, !inputDevices)) devices.push_back({name, kJackMidiApi, name});
}

// What one look at the system found: the devices of the directions asked for, ALSA first, and
// the JACK client that listed them, open but not active (null when no server runs).
struct Listing {
  std::vector<MidiDevice> inputs;
  std::vector<MidiDevice> outputs;
  jack_client_t* jack = nullptr;
  // The same client, set up as the output, where the output is to open on it.
  std::unique_ptr<JackOutput> prepared;
};

Listing ListSystem(bool inputs, bool outputs, const char* jackClientName) {
  QuietMidiLibraries();
  Listing listing;
  if (inputs) AppendAlsaDevices<RtMidiIn>(listing.inputs);
  if (outputs) AppendAlsaDevices<RtMidiOut>(listing.outputs);
  // One client lists both directions; a failed open means no server is running.
  listing.jack = OpenJackClient(jackClientName);
  if (inputs) AppendJackDevices(listing.jack, true, listing.inputs);
  if (outputs) AppendJackDevices(listing.jack, false, listing.outputs);
  return listing;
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

// The JACK output the backend keeps between a close and the next open, and the listing's
// client, prepared as an output, until an open takes it. Used on the window's thread only.
struct JackSlot {
  std::unique_ptr<JackOutput> output;
  std::unique_ptr<JackOutput> spare;

  ~JackSlot() {
    output.reset();
    spare.reset();
  }
};

// An open JACK output as the port sees it. Closing it lets the queue drain and keeps the
// client and its connection, so that an open on the same device right after (the devices
// dialog's, OK's) needs neither a new client nor a new connection.
class JackLease final : public MidiOutputConnection {
 public:
  explicit JackLease(std::shared_ptr<JackSlot> slot) : slot_(std::move(slot)) {}
  ~JackLease() override {
    if (slot_->output) slot_->output->LetQueueDrain();
  }
  void Send(const std::uint8_t* data, std::uint16_t length) override { slot_->output->Send(data, length); }
  void SetMessagePause(int milliseconds) override { slot_->output->SetMessagePause(milliseconds); }
  void SetSendAgainAfterXruns(bool on) override { slot_->output->SetSendAgainAfterXruns(on); }
  void LetQueueDrain() override { slot_->output->LetQueueDrain(); }
  bool Drained() override { return !slot_->output || slot_->output->Drained(); }
  Undelivered TakeUndelivered() override { return slot_->output->TakeUndelivered(); }

 private:
  std::shared_ptr<JackSlot> slot_;
};

class SystemBackend final : public MidiBackend {
 public:
  // Lists on every call, with a client of its own that it closes again.
  SystemBackend() = default;
  // Takes the devices from a listing under way; its JACK client carries the output.
  explicit SystemBackend(std::future<Listing> scan) : scan_(std::move(scan)) {}
  ~SystemBackend() override {
    if (scan_.valid()) Scanned();
  }

  std::vector<MidiDevice> InputDevices() override { return Scanned() ? scanned_.inputs : ListOnce(true); }
  std::vector<MidiDevice> OutputDevices() override { return Scanned() ? scanned_.outputs : ListOnce(false); }

  std::unique_ptr<MidiOutputConnection> OpenOutput(const MidiDevice& device) override {
    if (device.api == kJackMidiApi) return OpenJack(device.address);
    if (device.api == kAlsaMidiApi) {
      // One output at a time, as the port has one connection.
      jack_->output.reset();
      return AlsaOutput::Open(device);
    }
    return nullptr;
  }

 private:
  bool Scanned() {
    if (scan_.valid()) {
      scanned_ = scan_.get();
      jack_->spare = std::move(scanned_.prepared);
      haveScan_ = true;
    }
    return haveScan_;
  }

  static std::vector<MidiDevice> ListOnce(bool inputs) {
    Listing listing = ListSystem(inputs, !inputs, kListingClientName);
    CloseJackClient(listing.jack, nullptr);
    return inputs ? listing.inputs : listing.outputs;
  }

  std::unique_ptr<MidiOutputConnection> OpenJack(const std::string& target) {
    JackSlot& slot = *jack_;
    if (slot.output && slot.output->StillConnectedTo(target)) return std::make_unique<JackLease>(jack_);
    // The old client goes first: the new one takes its name, and one of a stopped server must be
    // closed before a client of a restarted one can work.
    slot.output.reset();
    // The listing's client may belong to a server that has stopped since, or the target may be
    // gone; it is closed then, and a new one follows. Where its graph still lists the target,
    // the open returns at once and the port is connected beside the window's work.
    if (std::unique_ptr<JackOutput> spare = std::move(slot.spare); spare && spare->ConnectInBackground(target))
      slot.output = std::move(spare);
    if (!slot.output) slot.output = JackOutput::Open(target);
    if (!slot.output) return nullptr;
    return std::make_unique<JackLease>(jack_);
  }

  std::future<Listing> scan_;
  Listing scanned_;
  bool haveScan_ = false;
  std::shared_ptr<JackSlot> jack_ = std::make_shared<JackSlot>();
};

}  // namespace

void QuietMidiLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(SilentAlsaMessage); });
  QuietJack();
}

void ForgoJackGraphLock() {
  // A limit of 0 would fail the client's semaphores, which are mapped locked.
  rlimit limit{};
  if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur > kJackClientLockBytes) {
    limit.rlim_cur = kJackClientLockBytes;
    setrlimit(RLIMIT_MEMLOCK, &limit);
  }
  // CAP_IPC_LOCK (root's) lets a lock pass any limit. Only the effective set goes: it is the
  // thread's own and is inherited by the threads started after.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  if (!(data[CAP_TO_INDEX(CAP_IPC_LOCK)].effective & CAP_TO_MASK(CAP_IPC_LOCK))) return;
  data[CAP_TO_INDEX(CAP_IPC_LOCK)].effective &= ~CAP_TO_MASK(CAP_IPC_LOCK);
  syscall(SYS_capset, &header, data);
}

std::shared_ptr<MidiBackend> SystemMidiBackend() { return std::make_shared<SystemBackend>(); }

std::shared_ptr<MidiBackend> StartSystemMidiScan() {
  return std::make_shared<SystemBackend>(std::async(std::launch::async, [] {
    Listing listing = ListSystem(true, true, kJackClientName);
    // The listing's client carries the output; it is activated, which waits for the server's
    // next period, when the output is connected, not before the start-up selection may ask.
    if (listing.jack) listing.prepared = JackOutput::Prepare(std::exchange(listing.jack, nullptr));
    return listing;
  }));
}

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
