// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/ModulationMatrix.h"

// Fills the four LFO and four envelope slots with default-constructed objects, then collects
// connections in the order they arrive, duplicates included.
ModulationMatrix::ModulationMatrix()
{
    for (auto& lfo : lfos)
        lfo = std::make_unique<juce::dsp::Oscillator<float>>();

    for (auto& envelope : envelopes)
        envelope = std::make_unique<juce::ADSR>();
}

ModulationMatrix::~ModulationMatrix() = default;

void ModulationMatrix::addConnection (const ModulationConnection& connection)
{
    connections.push_back (connection);
}
