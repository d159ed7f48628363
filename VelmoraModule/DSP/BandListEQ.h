// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"
#include "DSP/StereoLoop.h"
#include "DSP/VisualEQSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace Velmora::DSP
{
    /** What the band-list EQs have in common: an ordered list of at most `Capacity` bands that
        the message thread edits and the audio thread runs in list order.

        Band edits (add, remove, set, clear, prepare) come from the message thread (any
        non-audio thread; they are serialised among themselves) and reach the audio thread as
        a whole new list at the start of its next block: the audio thread never sees a list
        being changed and never waits.

        Each band keeps one slot of the audio-side band objects for its whole life, so removing
        or adding a band leaves the filter state of the others alone. A slot that is reused
        carries a new serial number, and the audio side restarts the band object in it.

        `Parameters` provides `limited()` and `==`; `Band` provides `prepare (sampleRate)` and
        `setParameters (parameters)`. Each EQ adds its own `processBlock`.
    */
    template <typename Parameters, typename Band, int Capacity>
    class BandListEQ
    {
    public:
        static constexpr int MaxBands = Capacity;

        /** Message thread. Every band restarts at the new rate at the next block. */
        void prepare (double sampleRate, int samplesPerBlock) { control.prepare (sampleRate, samplesPerBlock); }

        /** Message thread. The new band's index, or -1 when `MaxBands` bands exist; fields are
            limited to their ranges. */
        int addBand (const Parameters& parameters)
        {
            const auto limited = parameters.limited();
            int index = -1;

            control.update ([this, &limited, &index] (State& list)
            {
                if (list.numBands >= Capacity)
                    return false;

                index = list.numBands;
                list.slots[(size_t) index] = findFreeSlot (list);
                list.serials[(size_t) index] = nextSerial++;
                list.parameters[(size_t) index] = limited;
                ++list.numBands;
                return true;
            });

            return index;
        }

        /** Message thread. Ignored out of range. */
        void removeBand (int index)
        {
            control.update ([index] (State& list)
            {
                if (! isValid (list, index))
                    return false;

                for (auto i = index; i + 1 < list.numBands; ++i)
                {
                    list.slots[(size_t) i] = list.slots[(size_t) i + 1];
                    list.serials[(size_t) i] = list.serials[(size_t) i + 1];
                    list.parameters[(size_t) i] = list.parameters[(size_t) i + 1];
                }

                --list.numBands;
                return true;
            });
        }

        /** Message thread. Ignored out of range; fields are limited to their ranges. */
        void setBandParameters (int index, const Parameters& parameters)
        {
            const auto limited = parameters.limited();

            control.update ([index, &limited] (State& list)
            {
                if (! isValid (list, index) || list.parameters[(size_t) index] == limited)
                    return false;

                list.parameters[(size_t) index] = limited;
                return true;
            });
        }

        /** A default record out of range. */
        Parameters getBandParameters (int index) const
        {
            return control.read ([index] (const State& list)
            {
                return isValid (list, index) ? list.parameters[(size_t) index] : Parameters {};
            });
        }

        int getNumBands() const { return control.read ([] (const State& list) { return list.numBands; }); }

        void clearBands() { control.update ([] (State& list) { list.numBands = 0; }); }

        /** Message thread. Replaces every band with the first `count` records of `list` (at
            most `MaxBands`; fields limited to their ranges) in one hand-over: the audio thread
            sees the old list or the new one, never one in between. Every band restarts. */
        void setBands (const Parameters* list, int count)
        {
            const auto numNew = std::clamp (count, 0, Capacity);

            control.update ([this, list, numNew] (State& state)
            {
                state.numBands = numNew;

                for (int i = 0; i < numNew; ++i)
                {
                    state.slots[(size_t) i] = i;
                    state.serials[(size_t) i] = nextSerial++;
                    state.parameters[(size_t) i] = list[i].limited();
                }
            });
        }

        /** The whole list as one read sees it: its bands in order and the rate they run at. */
        struct Snapshot
        {
            double sampleRate = 44100.0;
            int numBands = 0;
            std::array<Parameters, (size_t) Capacity> bands {};
        };

        /** Any thread but the audio thread (it takes the editing lock, which the audio thread
            never does). A display that reads the bands while another thread edits them gets
            a consistent list this way, where getNumBands and getBandParameters one after the
            other may straddle an edit. */
        Snapshot getSnapshot() const
        {
            return control.read ([] (const State& list)
            {
                Snapshot snapshot;
                snapshot.sampleRate = list.sampleRate;
                snapshot.numBands = list.numBands;

                for (int i = 0; i < list.numBands; ++i)
                    snapshot.bands[(size_t) i] = list.parameters[(size_t) i];

                return snapshot;
            });
        }

        double getSampleRate() const noexcept { return control.getSampleRate(); }
        int getBlockSize() const noexcept { return control.getBlockSize(); }

    protected:
        /** One published state of the list: the bands in list order, each with the slot of the
            band object that runs it and the serial number it was added with. */
        struct State
        {
            double sampleRate = 44100.0;
            uint32_t prepareCount = 0;    ///< changes with every prepare: all bands restart
            int numBands = 0;
            std::array<int, (size_t) Capacity> slots {};
            std::array<uint32_t, (size_t) Capacity> serials {};
            std::array<Parameters, (size_t) Capacity> parameters {};
        };

        BandListEQ() = default;

        /** The band object slot of the band at `index`, or -1. */
        int getSlot (int index) const
        {
            return control.read ([index] (const State& list) { return isValid (list, index) ? list.slots[(size_t) index] : -1; });
        }

        /** Audio thread: takes the newest published list, brings the band objects in line with
            it, and returns it. */
        const State& acquireBands() noexcept
        {
            if (control.acquire())
                applyList (control.current());

            return control.current();
        }

        /** Audio thread: the band object that runs the band at `index` of `list`. */
        Band& bandAt (const State& list, int index) noexcept { return bands[(size_t) list.slots[(size_t) index]]; }

        /** Audio thread: runs `band.process (left, right, numSamples)` for every band of the
            newest list whose parameters pass `isActive`, in list order, on channels 0 and 1
            (`right` is null for a one-channel buffer; an empty buffer runs nothing). */
        template <typename IsActive>
        void processBands (juce::AudioBuffer<float>& buffer, IsActive&& isActive) noexcept
        {
            const auto& list = acquireBands();

            if (buffer.getNumChannels() <= 0)
                return;

            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

            for (int i = 0; i < list.numBands; ++i)
                if (isActive (list.parameters[(size_t) i]))
                    bandAt (list, i).process (left, right, buffer.getNumSamples());
        }

    private:
        static bool isValid (const State& list, int index) noexcept { return index >= 0 && index < list.numBands; }

        static int findFreeSlot (const State& list) noexcept
        {
            for (int slot = 0; slot < Capacity; ++slot)
            {
                bool used = false;

                for (int i = 0; i < list.numBands && ! used; ++i)
                    used = list.slots[(size_t) i] == slot;

                if (! used)
                    return slot;
            }

            return 0;   // unreachable: the caller checked the capacity
        }

        /** Audio thread: restarts the band objects of new bands (all of them after a prepare)
            and hands every band its parameters. */
        void applyList (const State& list) noexcept
        {
            const auto restartAll = list.prepareCount != appliedPrepareCount;
            appliedPrepareCount = list.prepareCount;

            for (int i = 0; i < list.numBands; ++i)
            {
                const auto slot = (size_t) list.slots[(size_t) i];
                auto& band = bands[slot];

                if (restartAll || bandSerials[slot] != list.serials[(size_t) i])
                {
                    bandSerials[slot] = list.serials[(size_t) i];
                    band.prepare (list.sampleRate);
                }

                band.setParameters (list.parameters[(size_t) i]);
            }
        }

        PublishedSettings<State> control;
        uint32_t nextSerial = 1;   ///< changed only inside `control.update`, under its lock

        // Audio thread only.
        std::array<Band, (size_t) Capacity> bands {};
        std::array<uint32_t, (size_t) Capacity> bandSerials {};   ///< 0: never started
        uint32_t appliedPrepareCount = 0;
    };

    //==============================================================================
    /** The audio-side object of a band that is one filter per channel, designed from the
        band's parameters by `Derived::designFor`. Audio thread (or before audio starts). */
    template <typename Derived, typename Parameters>
    class StereoFilterBand
    {
    public:
        StereoFilterBand()
        {
            for (auto& f : filter)
            {
                f.reset (sampleRate);
                f.setParameters (Derived::designFor (parameters));
            }
        }

        /** Stores the rate, clears both filters and redesigns them. */
        void prepare (double newSampleRate) noexcept
        {
            sampleRate = newSampleRate;

            for (auto& f : filter)
            {
                f.reset (sampleRate);
                f.setParameters (Derived::designFor (parameters));
                f.calculateFilterCoeffs();   // the settings may be unchanged while the rate is new
            }
        }

        /** Redesigns only when a field changed. */
        void setParameters (const Parameters& newParameters) noexcept
        {
            if (newParameters == parameters)
                return;

            parameters = newParameters;
            const auto design = Derived::designFor (parameters);

            for (auto& f : filter)
                f.setParameters (design);
        }

        const Parameters& getParameters() const noexcept { return parameters; }

        ASPiK::AudioFilter& getFilter (int channel) noexcept { return filter[channel & 1]; }

        /** Filters `left` and, unless it is null, `right` in place. */
        void process (float* left, float* right, int numSamples) noexcept
        {
            processStereoInPlace (left, right, (size_t) numSamples, [this] (size_t channel, float sample) noexcept
            {
                return static_cast<float> (filter[channel].processAudioSample (sample));
            });
        }

    private:
        Parameters parameters;
        ASPiK::AudioFilter filter[2];
        double sampleRate = 44100.0;
    };
}
