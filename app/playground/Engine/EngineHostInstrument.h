// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Engine/PlaygroundEngine.h"
#include "shell/Engine/AudioModuleManager.h"

/** The Playground engine's mode 0 over the shell's engine host: the open project's instrument,
    rendered as the program's own audio callback renders it (the device input reaches the
    host's Effects mode). Audio thread. */
class EngineHostInstrument final : public PlaygroundEngine::Instrument
{
public:
    explicit EngineHostInstrument (AudioModuleManager& engineHost) : host (engineHost) {}

    void renderInstrument (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                           int numSamples, juce::MidiBuffer& midi) noexcept override
    {
        host.processBlock (inputs, numInputs, outputs, numOutputs, numSamples, midi);
    }

    AudioModuleManager& getEngineHost() const noexcept { return host; }

private:
    AudioModuleManager& host;
};
