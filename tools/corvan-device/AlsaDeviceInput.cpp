// The ALSA input. The sequencer hands over events, not bytes: an exclusive message comes as
// one or more SYSEX events holding its bytes (long ones in pieces), any other MIDI event is
// decoded back into its bytes, without running status, so that the device's parser sees the
// byte stream a MIDI cable would carry. Events that are no MIDI (port notices) are left out.
#include "AlsaDeviceInput.h"

#include <alsa/asoundlib.h>

#include <array>
#include <cerrno>
#include <string>

namespace corvan::tools {

namespace {

// Keeps libasound's own lines off standard error; this program says what failed itself.
void SilentAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The longest MIDI event other than exclusive is three bytes.
constexpr long kDecodeBuffer = 16;

}  // namespace

std::unique_ptr<AlsaDeviceInput> AlsaDeviceInput::Open() {
  snd_lib_error_set_handler(SilentAlsaMessage);
  std::unique_ptr<AlsaDeviceInput> input(new AlsaDeviceInput());
  if (snd_seq_open(&input->seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    input->seq_ = nullptr;
    return nullptr;
  }
  snd_seq_set_client_name(input->seq_, "corvan-device");
  input->client_ = snd_seq_client_id(input->seq_);
  input->port_ = snd_seq_create_simple_port(input->seq_, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (input->port_ < 0)
    throw InputError(std::string("the ALSA sequencer refused the port: ") + snd_strerror(input->port_));
  if (snd_midi_event_new(kDecodeBuffer, &input->decoder_) < 0)
    throw InputError("out of memory for the ALSA event decoder");
  snd_midi_event_no_status(input->decoder_, 1);
  return input;
}

AlsaDeviceInput::~AlsaDeviceInput() {
  if (decoder_) snd_midi_event_free(decoder_);
  if (seq_) snd_seq_close(seq_);
}

std::string AlsaDeviceInput::Description() const {
  return "ALSA sequencer port corvan-device:in (" + std::to_string(client_) + ":" + std::to_string(port_) + ")";
}

std::vector<pollfd> AlsaDeviceInput::Descriptors() const {
  std::vector<pollfd> fds(static_cast<std::size_t>(snd_seq_poll_descriptors_count(seq_, POLLIN)));
  const int n = snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
  fds.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return fds;
}

void AlsaDeviceInput::Take(const InputSink& sink) {
  for (;;) {
    snd_seq_event_t* event = nullptr;
    const int got = snd_seq_event_input(seq_, &event);
    if (got == -EAGAIN || got == -EINTR) return;
    if (got == -ENOSPC) {
      // The kernel's queue for this client overflowed: events are gone, how many is not said.
      sink.lost(0);
      continue;
    }
    if (got < 0 || !event) return;
    if (event->type == SND_SEQ_EVENT_SYSEX) {
      sink.bytes({static_cast<const std::uint8_t*>(event->data.ext.ptr), event->data.ext.len});
      continue;
    }
    std::array<unsigned char, kDecodeBuffer> bytes{};
    const long n = snd_midi_event_decode(decoder_, bytes.data(), kDecodeBuffer, event);
    if (n > 0) sink.bytes({bytes.data(), static_cast<std::size_t>(n)});
  }
}

}  // namespace corvan::tools
