/*
 * Turns stored device names into selected ports: the shorter overload reads the settings and
 * passes them to the longer, which settles the input before touching the output.
 */
#include "midi/MidiStartup.h"

namespace corvan {

void SelectMidiPorts(TMidiInput& input, TMidiOutput& output, const MidiSettings& settings) {
  if (!settings.midiIn.empty())
    input.SetProductName(settings.midiIn);
  else
    input.SetDeviceID(0);
  if (!settings.midiOut.empty())
    output.SetProductName(settings.midiOut);
  else
    output.SetDeviceID(0);
  OpenMidiOut(output);
}

void SelectMidiPorts(TMidiInput& input, TMidiOutput& output) { SelectMidiPorts(input, output, ReadMidiSettings()); }

}  // namespace corvan
