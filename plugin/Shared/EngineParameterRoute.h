// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/PluginParameters.h"

#include "Parameters/PresetParameters.h"

#include <array>
#include <atomic>
#include <cstdint>

class EffectsProcessor;
class SamplerProcessor;

/** Brings host parameter changes to the sound on the audio path, whatever the message thread
    does: a host may render offline, as fast as it can, with no message loop running.

    A change that arrives off the message thread is marked here (as well as handed to the
    message thread, which writes it into the preset tree for the face, undo and saving). At the
    start of each block the audio thread takes the marks and sets the engine's atomic copies
    (preset values, layer values) from the marked parameters' current values, raising what the
    engine would raise for a tree change; a parameter that writes nothing into the preset sets
    nothing, and a change of the delay's mix, time or feedback also turns delay sync off and
    the division to 4, as its tree write does. The tree write that follows puts the same values
    into the tree, after which the two agree.

    Owned by the plug-in processor. Threads: `mark` and `unmark` on any thread (lock-free);
    `applyMarked` on the audio thread (no allocation, no lock); construction before either.
*/
class EngineParameterRoute
{
public:
    using HostParameters = std::array<juce::RangedAudioParameter*, PluginParameters::numParameters>;

    explicit EngineParameterRoute (const HostParameters& hostParameters);

    /** The parameter changed for the sound: the next block takes its value. */
    void mark (int index) noexcept;

    /** The parameter's change is not for the sound (a sync from the preset, whose copies
        already hold it). */
    void unmark (int index) noexcept;

    /** Audio thread, before the engine's block: applies every marked parameter to whichever
        engine exists. */
    void applyMarked (SamplerProcessor* sampler, EffectsProcessor* effects) noexcept;

private:
    void apply (int index, SamplerProcessor* sampler, EffectsProcessor* effects) noexcept;

    static constexpr int bitsPerWord = 64;
    static constexpr int numWords = (PluginParameters::numParameters + bitsPerWord - 1) / bitsPerWord;

    const HostParameters& parameters;
    std::array<PresetParameters::CopyTarget, (size_t) lNumParams> presetTargets {};
    PresetParameters::CopyTarget delaySyncTarget, delayDivisionTarget;
    std::array<std::atomic<std::uint64_t>, numWords> marked {};

    JUCE_DECLARE_NON_COPYABLE (EngineParameterRoute)
};
