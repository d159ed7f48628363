// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/VisualEQSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Velmora::DSP
{
    struct TransientShaperParameters
    {
        double attack = 0.0;        ///< -100 .. 100; negative softens onsets
        double sustain = 0.0;       ///< -100 .. 100; negative shortens the body
        double attackTime = 5.0;    ///< ms, 0 or more
        double releaseTime = 50.0;  ///< ms, 0 or more
        double outputGain = 0.0;    ///< dB, -48 .. 48
        bool enabled = true;

        bool operator== (const TransientShaperParameters& o) const noexcept
        {
            return attack == o.attack && sustain == o.sustain && attackTime == o.attackTime
                && releaseTime == o.releaseTime && outputGain == o.outputGain && enabled == o.enabled;
        }

        TransientShaperParameters limited() const noexcept;
    };

    /** Boosts or softens onsets and the sustained part of a stereo signal by comparing a fast
        and a slow envelope of the linked peak level.

        Settings come from the message thread (any non-audio thread) and reach the audio thread
        at its next block; the transient and sustain levels are readable anywhere for displays.
        A buffer with fewer than two channels passes untouched.
    */
    class TransientShaper
    {
    public:
        TransientShaper();

        /** Message thread. The envelopes restart at the next block. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Message thread; fields are limited to their ranges. */
        void setParameters (const TransientShaperParameters& parameters);
        TransientShaperParameters getParameters() const;

        /** Any thread: the envelopes at the end of the last block. */
        double getTransientLevel() const noexcept { return transientLevel.load (std::memory_order_relaxed); }
        double getSustainLevel() const noexcept { return sustainLevel.load (std::memory_order_relaxed); }

        double getSampleRate() const noexcept { return control.getSampleRate(); }
        int getBlockSize() const noexcept { return control.getBlockSize(); }

        /** Audio thread. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    private:
        struct Settings
        {
            double sampleRate = 44100.0;
            uint32_t prepareCount = 0;
            TransientShaperParameters parameters;
        };

        void applySettings (const Settings& settings) noexcept;

        PublishedSettings<Settings> control;

        // Audio thread only.
        TransientShaperParameters parameters;
        uint32_t appliedPrepareCount = 0;
        double fastEnvelope = 0.0, slowEnvelope = 0.0, diffEnvelope = 0.0;
        double fastReleaseCoeff = 1.0, slowCoeff = 1.0, diffAttackCoeff = 1.0, diffReleaseCoeff = 1.0;
        double outputGainLinear = 1.0;

        std::atomic<float> transientLevel { 0.0f }, sustainLevel { 0.0f };
    };
}
