/*
 * Puts two kinds of JACK client into the test's own process: one queues the MIDI reaching its
 * input port, the other registers ports and logs what the server reports about the graph. libjack
 * calls static functions of the two callback structs on its own threads and hands them the object
 * as a void pointer. From there messages cross to the test through a byte ring, notices through a
 * vector under a mutex, and flags and counts through atomics. The test's side polls for what it
 * needs. Callbacks are set before jack_activate, since libjack takes none on an active client.
 */
#include "JackClients.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "midi/ByteRing.h"
#include "midi/JackClientClose.h"

namespace corvan::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Gives a usable client or throws, so the constructors use the result unchecked.
jack_client_t* OpenClient(const std::string& name) {
  if (JackClientsStuck())
    throw std::runtime_error("JACK client " + name +
                             " not opened: the close of an earlier client of this process did not end, and libjack's "
                             "lock may be taken for good");
  jack_status_t status{};
  // With JackUseExactName a name already taken is an error; libjack would otherwise rename the
  // client, and its ports would not have the names the tests expect.
  jack_client_t* client =
      jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
  if (!client) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // The status is a set of bits printed as one decimal number: 17 is JackFailure (1) plus
    // JackServerFailed (16).
    throw std::runtime_error("JACK client " + name + " cannot be opened on server " + (server ? server : "default") +
                             " (status " + std::to_string(static_cast<int>(status)) + ")");
  }
  return client;
}

// Within a bound (see midi/JackClientClose.h); a close that did not end is said on the console,
// and the next open of a test client fails naming it.
void CloseClient(jack_client_t* client) {
  if (!CloseJackClient(client, nullptr))
    std::fprintf(stderr, "a JACK test client's close did not end within %lld ms\n",
                 static_cast<long long>(kJackCloseLimit.count()));
}

// Tries the condition before looking at the clock, so one that already holds succeeds even with a
// timeout of zero. It runs on the caller's thread about every 2 ms and may do work of its own, as
// the draining in WaitFor does.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether the port is in the port list that every client reads (an editor listing its devices
// too). A port just registered shows there only after the server's next cycle.
bool Listed(jack_client_t* client, const std::string& fullName) {
  bool found = false;
  // libjack gives null rather than an empty list when no port matches; a list ends with a null
  // entry and is the caller's to free.
  if (const char** ports = jack_get_ports(client, nullptr, nullptr, 0)) {
    for (const char** p = ports; *p && !found; ++p) found = fullName == *p;
    jack_free(ports);
  }
  return found;
}

void WaitUntilListed(jack_client_t* client, const std::string& fullName) {
  if (!WaitUntil([&] { return Listed(client, fullName); }, std::chrono::seconds(10)))
    throw std::runtime_error("JACK port " + fullName + " did not show in the port list");
}

}  // namespace

// A friend of the receiver, so that plain function pointers for libjack can reach its private
// members.
struct ReceiverCallback {
  static int Process(jack_nframes_t frames, void* self) {
    auto* receiver = static_cast<JackMidiReceiver*>(self);
    void* buffer = jack_port_get_buffer(receiver->port_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      const auto length = static_cast<std::uint32_t>(event.size);
      // Drain reads the body as soon as it can read a length, so both go in by one Write.
      if (!receiver->queue_->Write(&length, sizeof length, event.buffer, event.size)) receiver->lost_.fetch_add(1);
    }
    // Answers Hold: holding_ tells the test that the callback is now kept here, with this period's
    // messages already queued.
    if (receiver->holdWanted_.load()) {
      receiver->holding_.store(true);
      while (receiver->holdWanted_.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      receiver->holding_.store(false);
    }
    return 0;
  }
  static int Xrun(void* self) {
    static_cast<JackMidiReceiver*>(self)->xruns_.fetch_add(1);
    return 0;
  }
};

// The queue exists before the client is opened, because Process may run as soon as the client is
// active.
JackMidiReceiver::JackMidiReceiver(const std::string& clientName, std::size_t queueBytes)
    : queue_(std::make_unique<ByteRing>(queueBytes)) {
  client_ = OpenClient(clientName);
  port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!port_) {
    CloseClient(client_);
    throw std::runtime_error("JACK port " + clientName + ":in cannot be registered");
  }
  portName_ = jack_port_name(port_);
  jack_set_process_callback(client_, &ReceiverCallback::Process, this);
  jack_set_xrun_callback(client_, &ReceiverCallback::Xrun, this);
  if (jack_activate(client_) != 0) {
    CloseClient(client_);
    throw std::runtime_error("JACK client " + clientName + " cannot be activated");
  }
  WaitUntilListed(client_, portName_);
}

JackMidiReceiver::~JackMidiReceiver() {
  // A callback still held would never return to libjack, so the hold ends before the close. The
  // queue, a member, outlives the client.
  Release();
  CloseClient(client_);
}

// The reading end of the queue. Each entry is a four-byte length and then the message: for a note
// of 3 bytes it reads the length at 0 and the body at 4, then consumes 7. received_ has no lock,
// so only the test's thread may come here.
void JackMidiReceiver::Drain() {
  while (queue_->Readable() >= sizeof(std::uint32_t)) {
    std::uint32_t length = 0;
    queue_->Peek(0, &length, sizeof length);
    MidiBlock block(length);
    queue_->Peek(sizeof length, block.data(), length);
    queue_->Consume(sizeof length + length);
    received_.push_back(std::move(block));
  }
}

// A timeout is no error here: the caller has to check the size. The count is over the receiver's
// whole life, so with 3 messages in, WaitFor(5) waits for two more.
const std::vector<MidiBlock>& JackMidiReceiver::WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
  WaitUntil(
      [&] {
        Drain();
        return received_.size() >= count;
      },
      timeout);
  return received_;
}

const std::vector<MidiBlock>& JackMidiReceiver::Received() {
  Drain();
  return received_;
}

std::uint64_t JackMidiReceiver::Lost() const { return lost_.load(); }

std::uint64_t JackMidiReceiver::Xruns() const { return xruns_.load(); }

void JackMidiReceiver::Hold() {
  holdWanted_.store(true);
  if (!WaitUntil([&] { return holding_.load(); }, std::chrono::seconds(10))) {
    // Withdrawn before the throw, or a period that came later would be held with nobody to release
    // it.
    holdWanted_.store(false);
    throw std::runtime_error("JACK receiver " + portName_ + " ran no period to hold");
  }
}

// Does not wait for the callback, which notices at its next look, some 200 microseconds later.
void JackMidiReceiver::Release() { holdWanted_.store(false); }

struct GraphCallbacks {
  // Runs on libjack's thread while the test may be reading, hence the lock that Events takes too.
  static void Record(void* self, std::string event) {
    auto* graph = static_cast<JackGraph*>(self);
    std::lock_guard<std::mutex> lock(graph->eventsMutex_);
    graph->events_.push_back(std::move(event));
  }
  static void Client(const char* name, int registered, void* self) {
    Record(self, std::string(registered ? "client+ " : "client- ") + name);
  }
  static void Connection(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    auto* graph = static_cast<JackGraph*>(self);
    const jack_port_t* from = jack_port_by_id(graph->client_, a);
    const jack_port_t* to = jack_port_by_id(graph->client_, b);
    // A port that can no longer be looked up by its id is written as "?".
    Record(self, std::string(connected ? "connect " : "disconnect ") + (from ? jack_port_name(from) : "?") + " " +
                     (to ? jack_port_name(to) : "?"));
  }
};

JackGraph::JackGraph(const std::string& clientName) : client_(OpenClient(clientName)), clientName_(clientName) {
  jack_set_client_registration_callback(client_, &GraphCallbacks::Client, this);
  jack_set_port_connect_callback(client_, &GraphCallbacks::Connection, this);
  if (jack_activate(client_) != 0) {
    CloseClient(client_);
    throw std::runtime_error("JACK client " + clientName + " cannot be activated");
  }
}

JackGraph::~JackGraph() { CloseClient(client_); }

std::vector<std::string> JackGraph::Events() const {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  return events_;
}

// Searches the whole history at each try, so an event that came before the call counts and returns
// at once.
bool JackGraph::WaitForEvent(const std::string& event, std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
      },
      timeout);
}

std::string JackGraph::AddMidiPort(const std::string& name, bool input) {
  jack_port_t* port =
      jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
  if (!port) throw std::runtime_error("JACK port " + name + " cannot be registered");
  const std::string fullName = jack_port_name(port);
  WaitUntilListed(client_, fullName);
  return fullName;
}

void JackGraph::RemovePort(const std::string& fullName) {
  // A name that is not in the graph is passed over without an error.
  if (jack_port_t* port = jack_port_by_name(client_, fullName.c_str())) jack_port_unregister(client_, port);
}

bool JackGraph::WaitForPort(const std::string& fullName, bool present, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return Listed(client_, fullName) == present; }, timeout);
}

bool JackGraph::WaitForConnection(const std::string& from, const std::string& to, bool connected,
                                  std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        // Looked up anew at each try, as the port may come or go meanwhile. A missing port counts
        // as not connected, so waiting for connected == false also succeeds once it is gone.
        jack_port_t* port = jack_port_by_name(client_, from.c_str());
        const bool now = port && jack_port_connected_to(port, to.c_str());
        return now == connected;
      },
      timeout);
}

std::vector<std::string> JackGraph::MidiPorts(bool inputs) const {
  std::vector<std::string> names;
  if (const char** ports =
          jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, inputs ? JackPortIsInput : JackPortIsOutput)) {
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    jack_free(ports);
  }
  return names;
}

}  // namespace corvan::testing
