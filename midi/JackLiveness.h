// Whether a JACK server is still there, for a client of it: its periods tell, and when none has
// run for a while, the server is asked. Shared by the editor's output and corvan-device's input.
#pragma once

#include <jack/types.h>

#include <cstdint>

namespace corvan {

// Steady-clock nanoseconds, the time base of the period stamps.
std::int64_t SteadyNowNs();

// One request: whether the server still knows the client. libjack takes one request of a client
// at a time, so only one thread of the client may ask at once. False when the server has gone.
bool JackServerAnswers(jack_client_t* client);

}  // namespace corvan
