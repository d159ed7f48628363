// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/** A stored list of modulation connections (source, destination, amount), edited through
    `ModulationMatrixComponent`.

    It is a description only: no engine reads the connections, and the LFOs, envelopes and
    current controller values it holds are not driven by anything yet. Message thread only.
*/
class ModulationMatrix
{
public:
    enum class SourceType : int
    {
        LFO = 0, Envelope = 1, Velocity = 2, Aftertouch = 3, ModWheel = 4,
        PitchBend = 5, KeyTrack = 6, Random = 7, Macro = 8
    };

    enum class DestinationType : int
    {
        Osc1Frequency = 0, Osc1Level = 1, Osc2Frequency = 2, Osc2Level = 3, FilterCutoff = 4,
        FilterResonance = 5, FilterEnvAmount = 6, AmpLevel = 7, Pan = 8, Pitch = 9, Custom = 10
    };

    struct ModulationConnection
    {
        SourceType source = SourceType::LFO;
        int sourceIndex = 0;
        DestinationType destination = DestinationType::Osc1Frequency;
        int destinationIndex = 0;
        float amount = 0.0f;
        bool bipolar = false;
        // Per-source settings, e.g. LFO rate, depth, shape, phase or envelope A, D, S, R.
        float sourceParam1 = 0.0f, sourceParam2 = 0.0f, sourceParam3 = 0.0f, sourceParam4 = 0.0f;
    };

    struct Voice
    {
        bool active = false;
        int noteNumber = 0;
        float velocity = 0.0f;
        juce::ADSR::Parameters envelopeParameters;
    };

    ModulationMatrix();
    ~ModulationMatrix();

    void addConnection (const ModulationConnection& connection);
    const std::vector<ModulationConnection>& getConnections() const noexcept { return connections; }

private:
    std::vector<ModulationConnection> connections;

    float currentVelocity = 0.0f, currentAftertouch = 0.0f, currentModWheel = 0.0f, currentPitchBend = 0.0f;

    std::array<std::unique_ptr<juce::dsp::Oscillator<float>>, 4> lfos;
    std::array<std::unique_ptr<juce::ADSR>, 4> envelopes;

    std::map<std::pair<DestinationType, int>, float> modulatedParameters;

    double sampleRate = 44100.0;
    int blockSize = 512;
    std::vector<Voice> voices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrix)
};
