// Whether a JACK server is still there: the period stamps' clock and the one request that asks.
#include "midi/JackLiveness.h"

#include <jack/jack.h>

#include <chrono>

namespace corvan {

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool JackServerAnswers(jack_client_t* client) {
  char* uuid = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
  if (!uuid) return false;
  jack_free(uuid);
  return true;
}

}  // namespace corvan
