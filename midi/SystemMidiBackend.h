// The system's MIDI devices: every RtMidi API compiled in, ALSA first, then JACK. Sending goes
// through RtMidi on ALSA and through the project's own libjack output on JACK.
#pragma once

#include <memory>
#include <string>

#include "midi/MidiBackend.h"

namespace corvan {

// Values of MidiDevice::api for the system backend.
inline constexpr int kAlsaMidiApi = 1;
inline constexpr int kJackMidiApi = 2;

// The backend the ports use unless they are given another; it lists on every call.
std::shared_ptr<MidiBackend> SystemMidiBackend();

// Starts listing both directions' devices on a worker thread at once, so that the listing runs
// while the windows are built. Ports on the returned backend take the result at their first
// use (on the caller's thread, which waits for it there), and the JACK output opens on the
// client that listed. One backend for both ports of the editor.
std::shared_ptr<MidiBackend> StartSystemMidiScan();

// Held, the JACK output's connection made in the background (the start-up's) waits before it
// asks the server for anything, so that the server's work for it (the client's activation, the
// port, the connection, and a cycle of the editor's client in every period after) does not
// compete with the building and the first showing of the window. A send goes ahead of the
// hold and waits only for the connection itself; a close before the release makes none.
// Release lets every waiting connection go on, and later ones no longer wait.
void HoldBackgroundConnects();
void ReleaseBackgroundConnects();

// RtMidi names an ALSA port "client:port 20:0"; the numbers change when a device is plugged in
// again, so the name the user sees and the settings keep ends before them.
std::string WithoutAlsaPortNumbers(const std::string& rtMidiName);

// libjack locks the JACK server's shared graph (some 100 MiB with jackd2's defaults) into memory
// as a client opens, wherever the lock limit allows it, and every memory mapping the other
// threads make waits meanwhile. A MIDI sender needs none of it locked, so this lowers the
// process's lock limit to what a client's own small segments need and sets aside, for this
// thread and the threads it starts, the capability to lock beyond it; libjack goes on without
// the graph locked. For the editor, before any thread starts; the tools keep libjack's default.
void ForgoJackGraphLock();

// Silences alsa-lib's and libjack's own console messages (once for the process).
void QuietMidiLibraries();

}  // namespace corvan
