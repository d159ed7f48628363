// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/DynamicEQ.h"
#include "DSP/GraphicEQ.h"
#include "DSP/MultibandDynamics.h"
#include "DSP/ParametricEQ.h"
#include "DSP/SpectrumAnalyzer.h"
#include "DSP/TransientShaper.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Velmora::DSP
{
    /** Stored values: never renumber. */
    enum class VisualEQMode : int
    {
        ParametricEQ = 0, GraphicEQ = 1, DynamicEQ = 2, MultibandDynamics = 3, TransientShaper = 4, Full = 5
    };

    /** The visual EQ stage that ends the effects processor's block: a switchable suite of
        EQs and dynamics between two spectrum analysers (before and after the processing).

        Owned by the effects processor. `processBlock` runs on the audio thread and never
        allocates, locks or waits. The mode, the enabled switches and every processor's
        settings may be changed from other threads at any time (the switches are atomics;
        the processors hand their settings over at the start of the next block). The
        designer's visual EQ element edits the bands and reads the analysers through the
        accessors from the message thread.
    */
    class VisualEQProcessor
    {
    public:
        VisualEQProcessor() = default;

        /** Message thread. Prepares every processor and both analysers; existing bands stay
            and restart at the new rate. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Audio thread. In place on channels 0 and 1 (the processors need two channels,
            except the parametric and graphic EQs, which also run on one). */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

        void setMode (VisualEQMode newMode) noexcept;
        VisualEQMode getMode() const noexcept { return static_cast<VisualEQMode> (mode.load()); }

        void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
        bool isEnabled() const noexcept { return enabled; }

        void setParametricEQEnabled (bool on) noexcept { parametricEnabled = on; }
        void setGraphicEQEnabled (bool on) noexcept { graphicEnabled = on; }
        void setDynamicEQEnabled (bool on) noexcept { dynamicEnabled = on; }
        void setMultibandEnabled (bool on) noexcept { multibandEnabled = on; }
        void setTransientShaperEnabled (bool on) noexcept { transientEnabled = on; }
        void setAnalyzerEnabled (bool on) noexcept { analyzerEnabled = on; }

        bool isParametricEQEnabled() const noexcept { return parametricEnabled; }
        bool isGraphicEQEnabled() const noexcept { return graphicEnabled; }
        bool isDynamicEQEnabled() const noexcept { return dynamicEnabled; }
        bool isMultibandEnabled() const noexcept { return multibandEnabled; }
        bool isTransientShaperEnabled() const noexcept { return transientEnabled; }
        bool isAnalyzerEnabled() const noexcept { return analyzerEnabled; }

        ParametricEQ& getParametricEQ() noexcept { return parametricEQ; }
        GraphicEQ& getGraphicEQ() noexcept { return graphicEQ; }
        DynamicEQ& getDynamicEQ() noexcept { return dynamicEQ; }
        MultibandDynamics& getMultibandDynamics() noexcept { return multibandDynamics; }
        TransientShaper& getTransientShaper() noexcept { return transientShaper; }
        SpectrumAnalyzer& getPreAnalyzer() noexcept { return preAnalyzer; }
        SpectrumAnalyzer& getPostAnalyzer() noexcept { return postAnalyzer; }

        double getSampleRate() const noexcept { return sampleRate.load(); }
        int getBlockSize() const noexcept { return blockSize.load(); }

        /** Message thread. Reads only the switch: the node's property "enabled" (true when
            the node lacks it). */
        void loadState (const juce::ValueTree& state);

    private:
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<int> blockSize { 512 };

        std::atomic<bool> enabled { true };
        std::atomic<int> mode { static_cast<int> (VisualEQMode::ParametricEQ) };
        std::atomic<bool> parametricEnabled { true };
        std::atomic<bool> graphicEnabled { false };
        std::atomic<bool> dynamicEnabled { false };
        std::atomic<bool> multibandEnabled { false };
        std::atomic<bool> transientEnabled { false };
        std::atomic<bool> analyzerEnabled { true };

        ParametricEQ parametricEQ;
        GraphicEQ graphicEQ;
        DynamicEQ dynamicEQ;
        MultibandDynamics multibandDynamics;
        TransientShaper transientShaper;
        SpectrumAnalyzer preAnalyzer, postAnalyzer;
    };
}
