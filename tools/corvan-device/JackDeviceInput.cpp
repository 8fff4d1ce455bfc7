// The JACK input: the process callback copies each MIDI event into a lock-free ring, with the
// count of bytes lost before it when the ring was full, and wakes the main thread through an
// eventfd. Nothing in the callback prints, locks or allocates.
#include "JackDeviceInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "midi/JackClientClose.h"
#include "midi/JackLiveness.h"

namespace corvan::tools {

namespace {

// What precedes each event in the ring.
struct EventHeader {
  std::uint32_t size;
  std::uint64_t lostBefore;
};

void SilentJackMessage(const char*) {}

}  // namespace

struct JackInputCallbacks {
  static int Process(jack_nframes_t frames, void* arg) {
    return static_cast<JackCallbackRoute*>(arg)->Enter<JackDeviceInput>(
        [&](JackDeviceInput* input) { return input->Process(frames); }, [] { return 0; });
  }
  static void ServerGone(jack_status_t, const char*, void* arg) {
    static_cast<JackCallbackRoute*>(arg)->Enter<JackDeviceInput>(
        [](JackDeviceInput* input) {
          input->serverGone_.store(true, std::memory_order_release);
          input->Wake();
          return 0;
        },
        [] { return 0; });
  }
};

JackDeviceInput::JackDeviceInput() : queue_(kQueueBytes) {}

std::unique_ptr<JackDeviceInput> JackDeviceInput::Open() {
  // libjack prints its own lines when there is no server; this program says it once, clearly.
  jack_set_error_function(SilentJackMessage);
  jack_set_info_function(SilentJackMessage);
  std::unique_ptr<JackDeviceInput> input(new JackDeviceInput());
  input->wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (input->wakeFd_ < 0) throw InputError(std::string("cannot make an eventfd: ") + std::strerror(errno));

  jack_status_t status{};
  input->client_ =
      jack_client_open(kDeviceClientName, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
  if (!input->client_) {
    // jackd2 answers a taken name as it answers no server at all (JackServerFailed); a client
    // that may take another name tells the two apart.
    if (jack_client_t* probe = jack_client_open(kDeviceClientName, JackNoStartServer, &status)) {
      CloseJackClient(probe, nullptr);
      throw InputError(std::string("the JACK server already has a client named ") + kDeviceClientName +
                       " (is another corvan-device running?)");
    }
    return nullptr;
  }
  input->port_ = jack_port_register(input->client_, kDeviceInputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!input->port_) throw InputError(std::string("the JACK server refused the port ") + kDeviceInputPortName);
  input->route_ = new JackCallbackRoute(input.get());
  jack_set_process_callback(input->client_, &JackInputCallbacks::Process, input->route_);
  jack_on_info_shutdown(input->client_, &JackInputCallbacks::ServerGone, input->route_);
  input->lastPeriodNs_.store(SteadyNowNs(), std::memory_order_release);
  if (jack_activate(input->client_) != 0) throw InputError("the JACK server did not activate the client");
  return input;
}

JackDeviceInput::~JackDeviceInput() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void JackDeviceInput::Stop() {
  stopped_ = true;
  Close();
}

void JackDeviceInput::Close() {
  if (!client_) return;
  // The close deactivates the client first; after it no callback runs, and what the process
  // thread queued stays for Take. A close that does not end (a server that no longer answers,
  // or libjack's own lock) is left to the program's exit, which follows.
  CloseJackClient(client_, route_);
  route_ = nullptr;
  client_ = nullptr;
  port_ = nullptr;
}

std::string JackDeviceInput::Description() const {
  return "JACK port " + std::string(client_ ? jack_get_client_name(client_) : kDeviceClientName) + ":" +
         kDeviceInputPortName;
}

std::vector<pollfd> JackDeviceInput::Descriptors() const { return {pollfd{wakeFd_, POLLIN, 0}}; }

std::string JackDeviceInput::Gone() const {
  if (!serverGone_.load(std::memory_order_acquire) && client_ && !stopped_ &&
      SteadyNowNs() - lastPeriodNs_.load(std::memory_order_acquire) > kQuietLimitNs) {
    // Only this thread asks the server anything.
    if (!JackServerAnswers(client_)) serverGone_.store(true, std::memory_order_release);
  }
  return serverGone_.load(std::memory_order_acquire) ? "the JACK server has stopped" : std::string();
}

void JackDeviceInput::Wake() {
  const std::uint64_t one = 1;
  // A full counter (never in practice) already wakes the reader, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

int JackDeviceInput::Process(std::uint32_t frames) {
  lastPeriodNs_.store(SteadyNowNs(), std::memory_order_release);
  void* buffer = jack_port_get_buffer(port_, frames);
  const std::uint32_t count = jack_midi_get_event_count(buffer);
  bool queued = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    const EventHeader header{static_cast<std::uint32_t>(event.size), lostPending_};
    if (queue_.Write(&header, sizeof header, event.buffer, event.size)) {
      lostPending_ = 0;
      queued = true;
    } else {
      lostPending_ += event.size;
    }
  }
  if (queued) Wake();
  return 0;
}

void JackDeviceInput::Take(const InputSink& sink) {
  std::uint64_t counter = 0;
  [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &counter, sizeof counter);
  while (queue_.Readable() >= sizeof(EventHeader)) {
    EventHeader header;
    queue_.Peek(0, &header, sizeof header);
    event_.resize(header.size);
    queue_.Peek(sizeof header, event_.data(), header.size);
    queue_.Consume(sizeof header + header.size);
    if (header.lostBefore != 0) sink.lost(header.lostBefore);
    sink.bytes(event_);
  }
  // The process thread no longer runs: what it lost after its last event is safe to read.
  if (stopped_ && lostPending_ != 0) sink.lost(std::exchange(lostPending_, 0));
}

}  // namespace corvan::tools
