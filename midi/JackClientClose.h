// Closing a libjack client within a bound, and the route its callbacks take, which outlives the
// client's owner when the close does not end.
//
// jackd2's libjack (1.9.21) stops a closing client's notification thread with pthread_cancel.
// That thread takes a lock of libjack's, process-wide, while it opens or closes its share of
// another client that registers or goes (open() and close() are cancellation points); a cancel
// that lands there leaves the lock taken for good, and jack_client_close waits for it for ever,
// as does every later open of a client in the process. The close also waits without end for a
// server that has stopped answering.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <chrono>

namespace corvan {

// Far longer than a close takes on a server that answers, busy or not.
inline constexpr std::chrono::milliseconds kJackCloseLimit{3000};

// What libjack's callbacks are given instead of their owner: the owner can be taken away while a
// close is under way, and a callback that comes after that does nothing but keep the output
// port silent. Made with new; CloseJackClient frees it once the close has ended, however late.
class JackCallbackRoute {
 public:
  explicit JackCallbackRoute(void* owner) : owner_(owner) {}

  // Calls f(owner), or otherwise() once the owner has been taken away.
  template <class Owner, class F, class Otherwise>
  int Enter(F&& f, Otherwise&& otherwise) {
    inside_.fetch_add(1);
    auto* owner = static_cast<Owner*>(owner_.load());
    const int result = owner ? f(owner) : otherwise();
    inside_.fetch_sub(1);
    return result;
  }
  // The output port whose period buffer a callback without owner clears, so that no stale
  // event of an earlier period goes out again.
  void SetSilencedPort(jack_port_t* port) { port_.store(port); }
  jack_port_t* SilencedPort() const { return port_.load(); }

  // Takes the owner away and returns once no callback is inside it.
  void TakeOwnerAway();

 private:
  std::atomic<void*> owner_;
  std::atomic<int> inside_{0};
  std::atomic<jack_port_t*> port_{nullptr};
};

// The process callback of a client without owner: clears the silenced port's buffer.
int SilentJackPeriod(jack_nframes_t frames, JackCallbackRoute& route);

// Closes the client (which deactivates it first) on a thread of its own and waits up to limit.
// True when it closed. False when it did not end in time: the owner is taken away from the route
// (which may be null), the close is left to run on (to the process's exit, if need be), and
// JackClientsStuck() is true until it ends.
bool CloseJackClient(jack_client_t* client, JackCallbackRoute* route,
                     std::chrono::milliseconds limit = kJackCloseLimit);

// Whether a close is still under way after its bound: libjack's process-wide lock may be taken
// for good, and a client opened now would wait for ever.
bool JackClientsStuck();

// Waits up to limit for every close left behind to end; true once none stands. A close slowed
// by a loaded machine ends soon after its bound, and a client opened then works.
bool WaitForStuckJackCloses(std::chrono::milliseconds limit);

}  // namespace corvan
