// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::DSP { class VisualEQProcessor; }

class InstrumentParameters;
class PresetParameters;

/** What the GUI designer's canvas asks of the hub it sits in: the preset that test mode tries
    the face on, and the engine's post-EQ spectrum that the designed analysers show.

    The hub (MainComponent) implements it; the canvas and its elements find it as their nearest
    ancestor of this class and do without it when there is none (a canvas outside the program,
    or no engine running). Tests put a small fake around a canvas. Message thread only.
*/
class DesignerHost
{
public:
    /** The magnitudes of one spectrum analyser as the designer reads them. */
    class Spectrum
    {
    public:
        virtual ~Spectrum() = default;

        /** The analysis size; half of it is the number of bins. */
        virtual int getFFTSize() const = 0;

        /** True once a new analysis is there since the last fetchNextBlock. */
        virtual bool isNextBlockReady() const = 0;

        /** Marks the waiting analysis as read. */
        virtual void fetchNextBlock() = 0;

        /** The smoothed magnitudes in dB of the first `numValues` bins, all from one analysis
            (the minimum level past the last bin). */
        virtual void getMagnitudes (float* out, int numValues) const = 0;
    };

    virtual ~DesignerHost() = default;

    /** The instrument's current preset, or null (no engine, or no preset selected). */
    virtual PresetParameters* getDesignerPreset() = 0;

    /** The spectrum after the engine's visual EQ, or null without an engine. */
    virtual Spectrum* getPostEQSpectrum() = 0;

    /** The engine's visual EQ, which the designed visual EQs show and edit, or null without an
        engine. It lives as long as the engine. */
    virtual Velmora::DSP::VisualEQProcessor* getVisualEQProcessor() { return nullptr; }

    /** Test mode begins (true) and ends (false) writing its trial values or giving them back:
        those changes are no edits of the user's, so the hub marks nothing unsaved for them. */
    virtual void setTrialWritesInProgress (bool inProgress) { juce::ignoreUnused (inProgress); }

    /** The engine's instrument, whose presets a designed preset browser shows, or null
        without an engine. */
    virtual InstrumentParameters* getDesignerInstrument() { return nullptr; }
};
