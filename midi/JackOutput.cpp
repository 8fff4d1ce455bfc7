// The JACK output: a queue that Send fills at once and a process callback that moves as many
// whole blocks into each period as fit and the message pause allows, each at its frame offset,
// keeping the rest, in order, for the next periods.
#include "midi/JackOutput.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "midi/JackClientClose.h"
#include "midi/JackLiveness.h"
#include "protocol/MidiSender.h"

namespace corvan {

namespace {

using Clock = std::chrono::steady_clock;

// Each queued block is its length (two bytes, host order) followed by its bytes.
constexpr std::size_t kLengthBytes = sizeof(std::uint16_t);

// How long a close waits while the queue makes no progress (a stalled server) before it gives up.
constexpr auto kStallLimit = std::chrono::seconds(1);

// How long the first send waits for the first period, which tells how large a block a period
// can carry; a server that runs no period is no use.
constexpr auto kFirstPeriodLimit = std::chrono::seconds(2);

// A connection takes effect at the start of one of the next periods; when this many have run
// without it, the target went away before it could.
constexpr std::uint32_t kConnectionPeriods = 64;

void SilentJackMessage(const char*) {}

// Held, the background connects wait before they ask the server for anything.
struct ConnectGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
};

ConnectGate& Gate() {
  static ConnectGate gate;
  return gate;
}

}  // namespace

void HoldBackgroundConnects() {
  const std::lock_guard<std::mutex> lock(Gate().mutex);
  Gate().held = true;
}

void ReleaseBackgroundConnects() {
  {
    const std::lock_guard<std::mutex> lock(Gate().mutex);
    Gate().held = false;
  }
  Gate().changed.notify_all();
}

void QuietJack() {
  static std::once_flag once;
  std::call_once(once, [] {
    jack_set_error_function(SilentJackMessage);
    jack_set_info_function(SilentJackMessage);
  });
}

struct JackCallbacks {
  static int Process(jack_nframes_t frames, void* arg) {
    auto& route = *static_cast<JackCallbackRoute*>(arg);
    return route.Enter<JackOutput>([&](JackOutput* self) { return self->Process(frames); },
                                   [&] { return SilentJackPeriod(frames, route); });
  }
  static int Xrun(void* arg) {
    return static_cast<JackCallbackRoute*>(arg)->Enter<JackOutput>(
        [](JackOutput* self) {
          self->xruns_.fetch_add(1, std::memory_order_release);
          return 0;
        },
        [] { return 0; });
  }
  static void ServerGone(jack_status_t, const char*, void* arg) {
    static_cast<JackCallbackRoute*>(arg)->Enter<JackOutput>(
        [](JackOutput* self) {
          self->serverGone_.store(true, std::memory_order_release);
          return 0;
        },
        [] { return 0; });
  }
};

namespace {
std::atomic<bool> gResendByDefault{true};
}  // namespace

void JackOutput::SendAgainAfterXrunsByDefault(bool on) { gResendByDefault.store(on); }

JackOutput::JackOutput(std::size_t queueBytes) : queue_(queueBytes), resendAfterXruns_(gResendByDefault.load()) {}

bool JackServerMayListen() {
  const char* version = jack_get_version_string();
  if (version == nullptr || std::strncmp(version, "1.9.", 4) != 0 || std::strstr(version, "PipeWire") != nullptr)
    return true;
  const char* named = std::getenv("JACK_DEFAULT_SERVER");
  std::string server = named ? named : "default";
  std::replace(server.begin(), server.end(), '/', '_');
  std::replace(server.begin(), server.end(), '\\', '_');
  const std::string socket = std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr
                                 ? "/dev/shm/jack_" + server + "_0"
                                 : "/dev/shm/jack_" + server + "_" + std::to_string(::geteuid()) + "_0";
  struct stat info {};
  // Only a socket known to be missing rules the server out; a stale one is left to libjack.
  return ::stat(socket.c_str(), &info) == 0 || errno != ENOENT;
}

jack_client_t* OpenJackClient(const char* name) {
  QuietJack();
  // After a close that did not end, libjack's lock may be taken for good: an open would wait for
  // ever. Most such closes were only slow (a busy machine) and end soon after: the open waits for
  // them, as long again as the close was given, and gives up only on one that is still standing.
  if (JackClientsStuck() && !WaitForStuckJackCloses(kJackCloseLimit)) return nullptr;
  if (!JackServerMayListen()) return nullptr;
  jack_status_t status{};
  return jack_client_open(name, JackNoStartServer, &status);
}

std::vector<std::string> JackMidiPorts(jack_client_t* client, bool inputs) {
  std::vector<std::string> names;
  const char** ports =
      jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, inputs ? JackPortIsInput : JackPortIsOutput);
  if (!ports) return names;
  for (const char** port = ports; *port; ++port) names.emplace_back(*port);
  jack_free(ports);
  return names;
}

std::unique_ptr<JackOutput> JackOutput::Open(const std::string& target, std::size_t queueBytes, jack_client_t* client) {
  QuietJack();
  std::unique_ptr<JackOutput> output = Prepare(client ? client : OpenJackClient(), queueBytes);
  if (!output || !output->ConnectTo(target)) return nullptr;
  return output;
}

std::unique_ptr<JackOutput> JackOutput::Prepare(jack_client_t* client, std::size_t queueBytes) {
  QuietJack();
  std::unique_ptr<JackOutput> output(new JackOutput(queueBytes));
  output->client_ = client;
  if (!output->client_) return nullptr;
  output->route_ = new JackCallbackRoute(output.get());
  jack_set_process_callback(output->client_, &JackCallbacks::Process, output->route_);
  jack_set_xrun_callback(output->client_, &JackCallbacks::Xrun, output->route_);
  jack_on_info_shutdown(output->client_, &JackCallbacks::ServerGone, output->route_);
  // The shutdown notice comes on a thread of libjack's own and may come late; when no period
  // has run for four periods' time, a send asks the server itself.
  const jack_nframes_t rate = jack_get_sample_rate(output->client_);
  output->sampleRate_ = rate;
  const double period = rate ? static_cast<double>(jack_get_buffer_size(output->client_)) / rate : 0.0;
  output->quietLimitNs_ = std::max<std::int64_t>(static_cast<std::int64_t>(4e9 * period), 20'000'000);
  output->lastCycleNs_.store(SteadyNowNs(), std::memory_order_release);
  return output;
}

bool JackOutput::MayConnect() const {
  return client_ && !serverGone_.load(std::memory_order_acquire) && link_.load(std::memory_order_relaxed) == Link::Idle;
}

bool JackOutput::ConnectTo(const std::string& target) {
  if (!MayConnect()) return false;
  target_ = target;
  link_.store(Link::Connecting, std::memory_order_release);
  Connect();
  return link_.load(std::memory_order_acquire) != Link::Lost;
}

bool JackOutput::ConnectInBackground(const std::string& target) {
  if (!MayConnect()) return false;
  // The graph in shared memory answers this without a request to the server.
  jack_port_t* port = jack_port_by_name(client_, target.c_str());
  if (!port || !(jack_port_flags(port) & JackPortIsInput) ||
      std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) != 0)
    return false;
  target_ = target;
  link_.store(Link::Connecting, std::memory_order_release);
  connecting_.store(true, std::memory_order_release);
  connector_ = std::thread([this] {
    if (PassGate())
      Connect();
    else
      link_.store(Link::Lost, std::memory_order_release);
    connecting_.store(false, std::memory_order_release);
  });
  return true;
}

bool JackOutput::PassGate() {
  ConnectGate& gate = Gate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  gate.changed.wait(lock, [&] { return !gate.held || gate_ != GateWay::Wait; });
  return gate_ != GateWay::Abandon;
}

void JackOutput::SetGateWay(GateWay way) {
  {
    const std::lock_guard<std::mutex> lock(Gate().mutex);
    if (gate_ != GateWay::Abandon) gate_ = way;
  }
  Gate().changed.notify_all();
}

void JackOutput::Connect() {
  // Activating waits for the server's next period.
  if (!activated_) {
    if (jack_activate(client_) != 0) {
      link_.store(Link::Lost, std::memory_order_release);
      return;
    }
    activated_ = true;
  }
  // The port comes only now: a port of the editor's in the graph before the user's device is
  // known would show to every other program, and to the editor's own listings, as a device.
  jack_port_t* port = jack_port_register(client_, kJackOutputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!port) {
    link_.store(Link::Lost, std::memory_order_release);
    return;
  }
  port_.store(port, std::memory_order_release);
  route_->SetSilencedPort(port);
  link_.store(Link::Pending, std::memory_order_release);
  const int connected = jack_connect(client_, jack_port_name(port), target_.c_str());
  // The connection takes effect at the start of a later period, and what a period carries before
  // then reaches nobody; the process callback keeps the queue until its period has it in place.
  if (connected != 0 && connected != EEXIST) link_.store(Link::Lost, std::memory_order_release);
}

bool JackOutput::StillConnectedTo(const std::string& target) {
  // A period that ran lately answers for the server; only a quiet one is asked.
  if (target != target_ || ServerStopped()) return false;
  const Link link = link_.load(std::memory_order_acquire);
  if (link == Link::Lost || link == Link::Idle) return false;
  return link != Link::Connected || jack_port_connected_to(port_.load(std::memory_order_acquire), target_.c_str());
}

bool JackOutput::WaitForFirstPeriod() {
  const auto deadline = Clock::now() + kFirstPeriodLimit;
  while (largestEvent_.load(std::memory_order_acquire) == 0) {
    // A connect that failed before the port was there leaves no period buffer to size.
    if (link_.load(std::memory_order_acquire) == Link::Lost) return true;
    if (serverGone_.load(std::memory_order_acquire)) return false;
    // A server that answers but runs no period is held up (a client slow in its period, a
    // loaded machine): the block waits in the queue like any other, its size checked by the
    // period that takes it.
    if (Clock::now() > deadline) return !ServerStopped();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

JackOutput::~JackOutput() {
  if (client_ && !serverGone_.load(std::memory_order_acquire)) LetQueueDrain();
  CloseClient();
}

void JackOutput::CloseClient() {
  if (connector_.joinable()) {
    // A connection still held back is not made at all: the client goes.
    SetGateWay(GateWay::Abandon);
    connector_.join();
  }
  if (!client_) return;
  // What was queued has gone out or is reported: a close that does not end loses nothing more,
  // and is left to the process's exit.
  CloseJackClient(client_, route_);
  client_ = nullptr;
  route_ = nullptr;
  port_.store(nullptr, std::memory_order_release);
}

void JackOutput::LetQueueDrain() {
  if (!queuedAny_ || !client_) return;
  std::size_t lastQueued = queue_.Readable();
  auto lastProgress = Clock::now();
  while (queue_.Readable() != 0) {
    if (serverGone_.load(std::memory_order_acquire) || link_.load(std::memory_order_acquire) == Link::Lost) return;
    const std::size_t queued = queue_.Readable();
    if (queued != lastQueued) {
      lastQueued = queued;
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress > kStallLimit) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The receiver reads the last period in the same cycle; two more cycles make sure it has.
  const std::uint64_t seen = cycles_.load(std::memory_order_acquire);
  const auto deadline = Clock::now() + kStallLimit;
  while (cycles_.load(std::memory_order_acquire) < seen + 2 && !serverGone_.load(std::memory_order_acquire) &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  queuedAny_ = false;
}

bool JackOutput::ServerStopped() {
  // libjack takes one request of a client at a time: while the connect thread talks to the
  // server, the server is not asked from here too, and a failed connect shows as the target gone.
  if (connecting_.load(std::memory_order_acquire)) return serverGone_.load(std::memory_order_acquire);
  if (!serverGone_.load(std::memory_order_acquire) &&
      (!client_ ||
       (SteadyNowNs() - lastCycleNs_.load(std::memory_order_acquire) > quietLimitNs_ && !JackServerAnswers(client_))))
    serverGone_.store(true, std::memory_order_release);
  return serverGone_.load(std::memory_order_acquire);
}

void JackOutput::SetMessagePause(int milliseconds) { pauseMs_.store(milliseconds, std::memory_order_release); }

bool JackOutput::Drained() {
  if (queued_.load(std::memory_order_relaxed) != taken_.load(std::memory_order_acquire) + lostReported_ ||
      resending_.load(std::memory_order_acquire)) {
    // What can no longer go out is counted lost here, so that nothing waits for it.
    if (!ServerStopped() && link_.load(std::memory_order_acquire) != Link::Lost) return false;
    return true;
  }
  return !pausing_.load(std::memory_order_acquire);
}

MidiOutputConnection::Undelivered JackOutput::TakeUndelivered() {
  // Nothing waits: nothing to ask the server.
  if (queued_.load(std::memory_order_relaxed) == taken_.load(std::memory_order_acquire) + lostReported_) return {};
  std::string reason;
  if (ServerStopped()) {
    // No period runs any more once the client is closed, so what is left stays left.
    CloseClient();
    reason = "the JACK server has stopped";
  } else if (link_.load(std::memory_order_acquire) == Link::Lost) {
    // The process callback stops taking blocks when it finds the connection gone.
    reason = "the device is no longer there";
  } else {
    return {};
  }
  const std::uint64_t lost =
      queued_.load(std::memory_order_relaxed) - taken_.load(std::memory_order_acquire) - lostReported_;
  lostReported_ += lost;
  return {static_cast<std::size_t>(lost), reason};
}

void JackOutput::Send(const std::uint8_t* data, std::uint16_t length) {
  if (ServerStopped()) {
    // libjack keeps the stopped server's state for the whole process while any client of it
    // stays open, and a client opened on a restarted server then fails; so this one goes now.
    CloseClient();
    throw EmidioutputError("The JACK server has stopped");
  }
  const std::uint32_t dropped = dropped_.load(std::memory_order_acquire);
  if (dropped != droppedReported_) {
    const std::uint32_t count = dropped - droppedReported_;
    droppedReported_ = dropped;
    throw EmidioutputError(std::to_string(count) +
                           " MIDI message(s) no longer fitted into a JACK period and were not sent");
  }
  if (length == 0) throw EmidioutputError("An empty MIDI message cannot be sent");
  // The first send goes ahead of a held connection: it waits for the connection, not for the hold.
  if (link_.load(std::memory_order_acquire) == Link::Connecting) SetGateWay(GateWay::Go);
  // Only a send right after the open meets a client that has not run its first period yet.
  if (largestEvent_.load(std::memory_order_acquire) == 0 && !WaitForFirstPeriod()) {
    CloseClient();
    serverGone_.store(true, std::memory_order_release);
    throw EmidioutputError("The JACK server has stopped");
  }
  // Until a period carries the new connection, blocks wait in the queue for it.
  const Link link = link_.load(std::memory_order_acquire);
  if (link == Link::Lost ||
      (link == Link::Connected && !jack_port_connected_to(port_.load(std::memory_order_acquire), target_.c_str())))
    throw EmidioutputError("MIDI output device " + target_ + " is no longer there");
  const std::uint32_t largest = largestEvent_.load(std::memory_order_acquire);
  if (largest != 0 && length > largest)
    throw EmidioutputError("A MIDI message of " + std::to_string(length) +
                           " bytes does not fit into a JACK period of " + std::to_string(largest) + " bytes");
  if (!queue_.Write(&length, kLengthBytes, data, length)) throw EmidioutputError("The MIDI output buffer is full");
  queued_.fetch_add(1, std::memory_order_relaxed);
  queuedAny_ = true;
}

int JackOutput::Process(std::uint32_t frames) {
  const std::int64_t now = SteadyNowNs();
  // Until the port is registered, there is neither a port nor a target to read.
  jack_port_t* port = port_.load(std::memory_order_acquire);
  const Link link = link_.load(std::memory_order_acquire);
  if (!port || link == Link::Idle || link == Link::Connecting) {
    lastCycleNs_.store(now, std::memory_order_release);
    cycles_.fetch_add(1, std::memory_order_release);
    return 0;
  }
  void* buffer = jack_port_get_buffer(port, frames);
  jack_midi_clear_buffer(buffer);
  const auto largest = static_cast<std::uint32_t>(jack_midi_max_event_size(buffer));
  largestEvent_.store(largest, std::memory_order_release);
  // jackd reports only the first period a client misses, however long it stays late, and the
  // blocks sent again while it is still late are lost as well: they go again soon after the
  // report, which is enough when the client missed a period or two, and once more when a client
  // still late by then would have been reported again, jackd's client timeout (500 ms unless
  // set otherwise) having passed; until then nothing carried is given back. Reports that come
  // meanwhile move the first resend on, not the last one, so that a machine that reports xrun
  // after xrun gives the blocks back all the same.
  const std::uint32_t xruns = xruns_.load(std::memory_order_acquire);
  if (xruns != xrunsSeen_ && resendAfterXruns_.load(std::memory_order_acquire)) {
    xrunsSeen_ = xruns;
    earlyResendNs_ = now + quietLimitNs_;
    if (lateResendNs_ == 0) lateResendNs_ = now + kLateResendNs;
  }
  if (earlyResendNs_ != 0 && now >= earlyResendNs_) {
    earlyResendNs_ = 0;
    SendAgain();
  }
  if (lateResendNs_ != 0 && now >= lateResendNs_) {
    lateResendNs_ = 0;
    SendAgain();
  }
  if (lateResendNs_ == 0) ReleaseCarried(now);
  // The process thread reads the graph of its own period; other threads may see a new
  // connection before or after the period that carries it.
  if (link == Link::Pending) {
    if (jack_port_connected_to(port, target_.c_str()))
      link_.store(Link::Connected, std::memory_order_release);
    else if (++pendingPeriods_ >= kConnectionPeriods)
      link_.store(Link::Lost, std::memory_order_release);
  } else if (link == Link::Connected && queue_.WritePosition() != next_ &&
             !jack_port_connected_to(port, target_.c_str())) {
    // The target went: what waits stays in the queue, to be counted as lost, instead of going
    // into periods that reach nobody.
    link_.store(Link::Lost, std::memory_order_release);
  }
  spacing_.SetPause(PauseFrames(pauseMs_.load(std::memory_order_acquire), sampleRate_));
  const std::size_t periodStart = next_;
  if (link_.load(std::memory_order_relaxed) == Link::Connected) Place(buffer, frames, largest);
  if (next_ != periodStart) {
    if (carriedCount_ == kCarriedPeriods)
      // More periods within the window than there are places: the last place takes this
      // period's blocks too, and keeps them all as long as this period's.
      carriedPeriods_[(firstCarried_ + carriedCount_ - 1) % kCarriedPeriods].ns = now;
    else
      carriedPeriods_[(firstCarried_ + carriedCount_++) % kCarriedPeriods] = {periodStart, now};
  }
  resending_.store(next_ < carried_, std::memory_order_release);
  spacing_.EndPeriod(frames);
  pausing_.store(spacing_.Wait() != 0, std::memory_order_release);
  lastCycleNs_.store(now, std::memory_order_release);
  cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

void JackOutput::SendAgain() {
  // Which periods the xrun cost is not told; every block kept goes again, and the blocks after
  // it follow in their order, so that each parameter still ends on its last value (a data-set
  // message sent twice sets its value twice).
  next_ = queue_.ReadPosition();
  carriedCount_ = 0;
}

void JackOutput::ReleaseCarried(std::int64_t now) {
  while (carriedCount_ != 0 && now - carriedPeriods_[firstCarried_].ns >= kResendWindowNs) {
    firstCarried_ = (firstCarried_ + 1) % kCarriedPeriods;
    --carriedCount_;
    queue_.ReleaseTo(carriedCount_ ? carriedPeriods_[firstCarried_].start : next_);
  }
}

void JackOutput::Place(void* buffer, std::uint32_t frames, std::uint32_t largest) {
  while (queue_.WritePosition() - next_ >= kLengthBytes) {
    std::uint16_t length = 0;
    queue_.PeekAt(next_, &length, kLengthBytes);
    const bool again = next_ < carried_;
    if (length > largest) {
      // The period buffer is smaller than when Send took the block (or Send could not know its
      // size yet): it can never go out.
      next_ += kLengthBytes + length;
      if (!again) {
        carried_ = next_;
        taken_.fetch_add(1, std::memory_order_release);
        dropped_.fetch_add(1, std::memory_order_release);
      }
      continue;
    }
    const std::optional<std::uint32_t> offset = spacing_.NextOffset(frames);
    if (!offset) break;
    // Asking first keeps libjack from printing that the buffer is full.
    if (jack_midi_max_event_size(buffer) < length) break;
    jack_midi_data_t* event = jack_midi_event_reserve(buffer, *offset, length);
    if (!event) break;
    queue_.PeekAt(next_ + kLengthBytes, event, length);
    next_ += kLengthBytes + length;
    if (spacing_.Pause() != 0) pausing_.store(true, std::memory_order_release);
    if (again) {
      resent_.fetch_add(1, std::memory_order_release);
    } else {
      carried_ = next_;
      taken_.fetch_add(1, std::memory_order_release);
    }
    spacing_.Placed(*offset);
  }
}

}  // namespace corvan
