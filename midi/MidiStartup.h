// The MIDI steps of start-up: read the settings, select both ports, open the output.
#pragma once

#include "midi/Settings.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

namespace corvan {

inline void OpenMidiOut(TMidiOutput& output) { output.Open(); }
inline void CloseMidiOut(TMidiOutput& output) { output.Close(); }

// A stored name selects its device, an empty one device 0; then the output is opened. Raises the
// port's error at the first step that fails, leaving the steps after it undone: a stored input
// device that is not installed leaves the output unselected and closed.
void SelectMidiPorts(TMidiInput& input, TMidiOutput& output, const MidiSettings& settings);

// The same with the names read from the settings file.
void SelectMidiPorts(TMidiInput& input, TMidiOutput& output);

}  // namespace corvan
