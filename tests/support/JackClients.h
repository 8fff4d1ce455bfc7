// JACK clients for tests: a MIDI receiver that keeps every message byte for byte, and a client
// that stands in for devices (its ports) and watches the graph.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace corvan {
class ByteRing;
}

namespace corvan::testing {

using MidiBlock = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Receives on one MIDI input port ("<client>:in") on the running server. Its queue is large,
// and a message that does not fit is counted rather than silently lost. The constructor returns
// once the port shows in the server's port list, so a device listing made next finds it.
class JackMidiReceiver {
 public:
  explicit JackMidiReceiver(const std::string& clientName = "receiver", std::size_t queueBytes = 8u << 20);
  ~JackMidiReceiver();
  JackMidiReceiver(const JackMidiReceiver&) = delete;
  JackMidiReceiver& operator=(const JackMidiReceiver&) = delete;

  const std::string& PortName() const { return portName_; }

  // Waits until count messages have arrived in all, or until timeout; returns all of them so far.
  const std::vector<MidiBlock>& WaitFor(std::size_t count, std::chrono::milliseconds timeout = 10s);
  // Everything received so far.
  const std::vector<MidiBlock>& Received();
  // Messages that arrived while the queue was full.
  std::uint64_t Lost() const;
  // The xruns the server told this client of (it tells every client of each one).
  std::uint64_t Xruns() const;

  // Keeps the receiver inside its process callback, after it took that period's messages, until
  // Release. On a synchronous server no further period starts meanwhile and nothing upstream
  // moves on: a sender's queue only fills. Release within ten of the server's client timeouts,
  // or the server gives up on the period. On an asynchronous one the periods go on without the
  // receiver, each an xrun, and what they carried to it is lost. Returns once the hold has begun.
  void Hold();
  void Release();

 private:
  friend struct ReceiverCallback;
  void Drain();

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::string portName_;
  std::unique_ptr<ByteRing> queue_;
  std::atomic<std::uint64_t> lost_{0};
  std::atomic<std::uint64_t> xruns_{0};
  std::atomic<bool> holdWanted_{false};
  std::atomic<bool> holding_{false};
  std::vector<MidiBlock> received_;
};

// A client whose ports stand for devices, and which watches ports and connections.
class JackGraph {
 public:
  explicit JackGraph(const std::string& clientName = "devices");
  ~JackGraph();
  JackGraph(const JackGraph&) = delete;
  JackGraph& operator=(const JackGraph&) = delete;

  // A MIDI port; an input port is a device the editor sends to (an output device), an output
  // port one it could receive from. Returns the full name "<client>:<name>" once the port shows
  // in the server's port list.
  std::string AddMidiPort(const std::string& name, bool input);
  void RemovePort(const std::string& fullName);

  bool WaitForPort(const std::string& fullName, bool present, std::chrono::milliseconds timeout = 5s) const;
  bool WaitForConnection(const std::string& from, const std::string& to, bool connected,
                         std::chrono::milliseconds timeout = 5s) const;
  std::vector<std::string> MidiPorts(bool inputs) const;

  // What the server told this client since it was made, in order: "client+ <name>",
  // "client- <name>", "connect <from> <to>", "disconnect <from> <to>". The notices come on a
  // thread of libjack's own, some time after the change.
  std::vector<std::string> Events() const;
  // Waits until an event equal to event has come.
  bool WaitForEvent(const std::string& event, std::chrono::milliseconds timeout = 5s) const;

 private:
  friend struct GraphCallbacks;
  jack_client_t* client_ = nullptr;
  std::string clientName_;
  mutable std::mutex eventsMutex_;
  std::vector<std::string> events_;
};

}  // namespace corvan::testing
