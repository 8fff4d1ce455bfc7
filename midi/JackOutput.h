// The MIDI output on a JACK port, written on libjack because RtMidi's JACK backend drops
// whatever does not fit into one JACK period without telling anyone.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi/ByteRing.h"
#include "midi/MessageSpacing.h"
#include "midi/MidiBackend.h"

namespace corvan {

class JackCallbackRoute;

// The client and port this output registers, e.g. "corvan-editor:out".
inline constexpr const char* kJackClientName = "corvan-editor";
inline constexpr const char* kJackOutputPortName = "out";

class JackOutput final : public MidiOutputConnection {
 public:
  // Room for some 17,000 data-set messages: far more than a whole patch and a refresh send at once.
  static constexpr std::size_t kDefaultQueueBytes = std::size_t{256} * 1024;

  // Opens a client on the running server (never starts one), or takes the given one (opened by
  // OpenJackClient, not yet active), and connects its port to the port named target
  // ("client:port"). nullptr when there is no server or the target cannot be reached. Returns
  // without waiting for the connection to take effect: sends queue until a period carries it.
  static std::unique_ptr<JackOutput> Open(const std::string& target, std::size_t queueBytes = kDefaultQueueBytes,
                                          jack_client_t* client = nullptr);

  // The first half of Open: takes the given client (closed on failure) and sets it up as the
  // output, not yet active and with no port yet.
  static std::unique_ptr<JackOutput> Prepare(jack_client_t* client, std::size_t queueBytes = kDefaultQueueBytes);
  // The second half, once on a prepared output: activates the client (which waits for the
  // server's next period), registers the port and connects it to target. False when the server
  // has stopped or the target cannot be reached.
  bool ConnectTo(const std::string& target);
  // The second half without the waits for the server, once on a prepared output whose graph
  // lists target as a port that takes data (true): the client is activated and the port
  // registered and connected on a thread of its own while sends queue. A connection that fails
  // there counts as the target gone: sends raise and what was queued is reported as undelivered.
  bool ConnectInBackground(const std::string& target);

  ~JackOutput() override;
  JackOutput(const JackOutput&) = delete;
  JackOutput& operator=(const JackOutput&) = delete;

  // Queues the block at once; the process callback moves it into the next period with room.
  void Send(const std::uint8_t* data, std::uint16_t length) override;

  // Spaced by frame offsets within and across periods, at the server's sample rate.
  void SetMessagePause(int milliseconds) override;

  // Lets what is queued go out (a bounded wait); the client and its connection stay.
  void LetQueueDrain() override;

  // Every queued block placed in a period (or counted lost) and the pause after the last one
  // over, as the last period that ran left it.
  bool Drained() override;

  // Once the server has stopped or the target went, what is still queued is lost.
  Undelivered TakeUndelivered() override;
  // Whether this output can carry on to target as it is, without a new client or connection:
  // the server still answers and the connection is in place or on its way.
  bool StillConnectedTo(const std::string& target);

  // How long a block stays in the queue after a period carried it, to be sent again when the
  // server reports an xrun: a period that a client finished late is overwritten by the next one
  // (jackd's default, asynchronous mode), so what it carried may never have reached the device.
  // The report comes on a thread of libjack's own, some periods after the xrun.
  static constexpr std::int64_t kResendWindowNs = 200'000'000;
  // After a report, the blocks kept go again four periods later (20 ms at least) and once more
  // after this, past jackd's default client timeout (see Process).
  static constexpr std::int64_t kLateResendNs = 600'000'000;
  // Blocks sent again after xruns so far (each also went once before).
  std::uint64_t Resent() const { return resent_.load(std::memory_order_acquire); }
  // Off for a synchronous server (jackd --sync), whose xruns are periods late, not lost, where a
  // receiver must take each block once. Outputs made from then on start as the default says
  // (on, unless set otherwise, as the tests' synchronous servers do).
  void SetSendAgainAfterXruns(bool on) override { resendAfterXruns_.store(on, std::memory_order_release); }
  static void SendAgainAfterXrunsByDefault(bool on);

 private:
  friend struct JackCallbacks;
  explicit JackOutput(std::size_t queueBytes);
  int Process(std::uint32_t frames);
  // Process's parts: the blocks carried too long ago are given back to the queue's writer, and
  // after an xrun every block still kept goes again, in order, from the oldest.
  void ReleaseCarried(std::int64_t now);
  void SendAgain();
  void Place(void* buffer, std::uint32_t frames, std::uint32_t largest);
  // Whether the server has stopped, asking it when no period has run for a while.
  bool ServerStopped();
  bool WaitForFirstPeriod();
  // How the background connect meets a hold: it waits, goes ahead of it (a send came), or is
  // abandoned (the client closes). Under the hold's mutex.
  enum class GateWay { Wait, Go, Abandon };
  // Waits while the hold lasts and this output waits; false when abandoned.
  bool PassGate();
  void SetGateWay(GateWay way);
  // A client that is still there and has not begun a connection yet.
  bool MayConnect() const;
  // Activates the client, registers the port and connects it to target_; Lost when any fails.
  void Connect();
  void CloseClient();

  std::string target_;
  jack_client_t* client_ = nullptr;
  // What libjack's callbacks reach this output through; freed by the client's close.
  JackCallbackRoute* route_ = nullptr;
  // Written once by the thread that registers it, before link_ leaves Connecting.
  std::atomic<jack_port_t*> port_{nullptr};
  // Runs Connect for ConnectInBackground; joined before the client closes.
  std::thread connector_;
  std::atomic<bool> connecting_{false};  // while connector_ runs
  GateWay gate_ = GateWay::Wait;         // under the hold's mutex
  bool activated_ = false;               // by Connect, on the thread that runs it
  ByteRing queue_;
  // Written by the JACK threads, read by the editor's thread.
  std::atomic<bool> serverGone_{false};
  std::atomic<std::uint32_t> largestEvent_{0};  // what fits into an empty period buffer
  std::atomic<std::uint64_t> cycles_{0};
  // Idle until ConnectTo gives the port and the target (the process thread reads them only
  // after it); Connecting while ConnectInBackground's thread registers and connects the port;
  // Pending until a period runs with the port connected to target_; Lost when none did within
  // kConnectionPeriods (the target went between the connect and the period that carries it),
  // or when the background connect failed.
  enum class Link { Idle, Connecting, Pending, Connected, Lost };
  std::atomic<Link> link_{Link::Idle};
  std::uint32_t pendingPeriods_ = 0;          // process thread only
  std::atomic<std::int64_t> lastCycleNs_{0};  // steady clock
  std::int64_t quietLimitNs_ = 0;             // no period for this long: ask the server whether it still runs
  std::atomic<std::uint32_t> dropped_{0};
  // Blocks queued (editor's thread) and taken out by a period, sent or dropped (process thread);
  // the difference is what waits.
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<std::uint64_t> taken_{0};
  std::uint64_t lostReported_ = 0;  // editor's thread
  std::atomic<int> pauseMs_{0};
  std::uint32_t sampleRate_ = 0;
  MessageSpacing spacing_;  // process thread only
  // Whether the pause after the last block placed reaches past the period that placed it;
  // set before a block counts as taken, so that Drained never sees the block gone and the
  // pause not yet begun.
  std::atomic<bool> pausing_{false};
  std::uint32_t droppedReported_ = 0;
  bool queuedAny_ = false;
  // The queue holds, from its read position on: blocks a period carried within kResendWindowNs
  // (kept for a resend), then blocks waiting for a period. Process thread only, but for the
  // atomics.
  std::size_t next_ = 0;     // ring position of the next block to place
  std::size_t carried_ = 0;  // end of what some period carried at least once
  // Where the blocks each recent period carried begin, oldest first: a period's blocks go back
  // to the writer together, once the window has passed since it carried them.
  struct CarriedPeriod {
    std::size_t start;
    std::int64_t ns;
  };
  static constexpr std::size_t kCarriedPeriods = 128;
  CarriedPeriod carriedPeriods_[kCarriedPeriods]{};
  std::size_t firstCarried_ = 0, carriedCount_ = 0;
  std::atomic<std::uint32_t> xruns_{0};  // counted on libjack's notification thread
  std::uint32_t xrunsSeen_ = 0;
  // When the kept blocks go again after the last xrun reported (steady clock), or 0.
  std::int64_t earlyResendNs_ = 0, lateResendNs_ = 0;
  std::atomic<std::uint64_t> resent_{0};
  std::atomic<bool> resendAfterXruns_;
  std::atomic<bool> resending_{false};  // blocks carried before wait to go again
};

// libjack prints to the console on its own; the editor has no console, so it is silenced once.
void QuietJack();

// False when it is certain that no JACK server takes clients, so that no open is tried: jack2's
// libjack, before it looks for its server, opens its metadata database (a Berkeley DB, some
// 1.5 MiB of library pages) and sleeps 2 ms, and its server listens on a socket of a known name
// (/dev/shm/jack_<server>_<uid>_0; jack_<server>_0 under JACK_PROMISCUOUS_SERVER), the server
// being JACK_DEFAULT_SERVER or "default". True for any other libjack (PipeWire's), which is
// always asked.
bool JackServerMayListen();
// A client named kJackClientName on the running server, not activated; nullptr when none runs,
// or when an earlier close of a client did not end (JackClientsStuck), after waiting for it up to
// kJackCloseLimit.
jack_client_t* OpenJackClient(const char* name = kJackClientName);
// The full names of the server's MIDI ports that take data (inputs) or give it (outputs), in
// the server's order.
std::vector<std::string> JackMidiPorts(jack_client_t* client, bool inputs);

}  // namespace corvan
