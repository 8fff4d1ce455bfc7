// The bounded close: the close runs on a thread that owns what it needs (the client and the
// route), so that the caller may go on, and give up, without waiting for it.
#include "midi/JackClientClose.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace corvan {

namespace {

std::atomic<int> gStuckCloses{0};
// Taken for each end of a close left behind, so that a waiter never misses it.
std::mutex gStuckMutex;
std::condition_variable gStuckEnded;

struct CloseState {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool abandoned = false;
};

}  // namespace

void JackCallbackRoute::TakeOwnerAway() {
  owner_.store(nullptr);
  // A callback that read the owner before it went is still counted as inside.
  while (inside_.load() != 0) std::this_thread::yield();
}

int SilentJackPeriod(jack_nframes_t frames, JackCallbackRoute& route) {
  if (jack_port_t* port = route.SilencedPort()) jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
  return 0;
}

bool CloseJackClient(jack_client_t* client, JackCallbackRoute* route, std::chrono::milliseconds limit) {
  if (!client) {
    delete route;
    return true;
  }
  auto state = std::make_shared<CloseState>();
  std::thread closer([client, route, state] {
    jack_client_close(client);
    // Closed, libjack calls nothing of the client's any more.
    delete route;
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
    // Late, but ended: libjack's lock is free again.
    if (state->abandoned) {
      {
        const std::lock_guard<std::mutex> stuck(gStuckMutex);
        gStuckCloses.fetch_sub(1);
      }
      gStuckEnded.notify_all();
    }
    state->ended.notify_all();
  });
  std::unique_lock<std::mutex> lock(state->mutex);
  if (state->ended.wait_for(lock, limit, [&] { return state->done; })) {
    lock.unlock();
    closer.join();
    return true;
  }
  // The owner goes once this returns, while libjack's threads may still call in until the close
  // ends; the closer, which frees the route, waits for the lock held here.
  if (route) route->TakeOwnerAway();
  state->abandoned = true;
  gStuckCloses.fetch_add(1);
  lock.unlock();
  closer.detach();
  return false;
}

bool JackClientsStuck() { return gStuckCloses.load() > 0; }

bool WaitForStuckJackCloses(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(gStuckMutex);
  return gStuckEnded.wait_for(lock, limit, [] { return gStuckCloses.load() == 0; });
}

}  // namespace corvan
