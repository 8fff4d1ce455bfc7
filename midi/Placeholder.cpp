// Filled by the MIDI port components.
