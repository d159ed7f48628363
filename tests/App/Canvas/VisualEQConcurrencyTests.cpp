// SPDX-License-Identifier: GPL-3.0-or-later
// The visual EQ's bands are edited on the message thread while the audio thread runs them and
// the OpenGL thread draws them. Run under ThreadSanitizer too (see README, Tests).
#include "App/AppTestSupport.h"
#include "Support/AllocationCounter.h"

#include "canvas/VisualEQ/VisualEQOpenGLRenderer.h"

#include "DSP/VisualEQBandRecords.h"
#include "DSP/VisualEQProcessor.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace VisualEQConcurrencyTests
{
using namespace Velmora::GUI;
using Velmora::DSP::EQBandParameters;
using Velmora::DSP::EQBandType;

namespace
{
    // Builds a left-button event by hand, since no window or real mouse takes part here. `at` is
    // where the pointer is now and `down` where the press began; a press passes the same point for
    // both.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> down, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, dragged };
    }
}

TEST (VisualEQConcurrency, BandEditsNeverDisturbTheAudioOrTheDrawingThread)
{
    // Set up before the threads start, so the work of preparing the processor stays out of the
    // allocation count.
    Velmora::DSP::VisualEQProcessor processor;
    processor.prepare (48000.0, 256);
    processor.getPostAnalyzer().enableSpectrogram (true, 32);

    VisualEQComponent display;
    display.setSize (400, 200);
    display.setParametricEQ (&processor.getParametricEQ());
    display.setGraphicEQ (&processor.getGraphicEQ());
    display.setSpectrumAnalyzer (&processor.getPostAnalyzer());
    display.setPreEQAnalyzer (&processor.getPreAnalyzer());
    VisualEQOpenGLRenderer renderer (display);

    auto element = createVisualEQState (0, 1, 0, 0, 1000, 492);
    // The audio thread leaves its findings in these atomics, and they are checked after the join.
    std::atomic<bool> stop { false };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::atomic<bool> audioFinite { true };
    std::atomic<int> blocks { 0 }, frames { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> block (2, 256);

        // Runs on until the edits are over and 200 blocks are done, so a fast edit loop can't
        // leave the audio thread nearly untested.
        while (! stop.load() || blocks.load() < 200)
        {
            // The block is processed in place, so it is refilled each time; a bad output sample
            // can't become the next block's input.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    block.setSample (ch, i, noise (rng));

            {
                // The inner scope keeps the noise fill and the check for finite samples out of the
                // count.
                const Velmora::Testing::ScopedAllocationCounter counter;
                processor.processBlock (block);
                audioAllocations += counter.getCount();
            }

            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (block.getSample (0, i)))
                    audioFinite = false;

            ++blocks;
        }
    });

    std::thread drawing ([&]
    {
        // One frame object is reused throughout. If handles piled up from one build to the next,
        // the limit below would be passed.
        VisualEQOpenGLRenderer::Frame frame;

        while (! stop.load() || frames.load() < 200)
        {
            if (renderer.buildFrame (frame, 1.0))
            {
                // Points are stored as x, y pairs: 512 curve points make 1024 floats, and an EQ
                // without bands gives none. Handles also take two floats per band.
                EXPECT_EQ (frame.curvePoints.size() / 2 == 512 || frame.curvePoints.empty(), true);
                EXPECT_LE (frame.handleCentres.size(), (size_t) 2 * Velmora::DSP::ParametricEQ::MaxBands);
            }

            ++frames;
        }
    });

    // The message thread: appends and removes bands, drags handles (which writes each edited
    // band's record), swaps whole lists, changes options and size, and paints.
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int step = 0; step < 1500; ++step)
    {
        auto& eq = processor.getParametricEQ();

        // Two steps of three add a band and the third removes one, as does any step that finds the
        // list full. Step 0 ends with the two bands of the list swap, step 1 makes three and step
        // 2 goes back to two.
        if (eq.getNumBands() < Velmora::DSP::ParametricEQ::MaxBands && step % 3 != 2)
            eq.addBand ({ true, static_cast<EQBandType> (step % 8), 20.0 + 15000.0 * unit (rng), -20.0 + 40.0 * unit (rng), 0.2 + 4.0 * unit (rng) });
        else
            eq.removeBand ((int) (unit (rng) * (float) eq.getNumBands()));

        // The band list was changed behind the display's back, so its handles must be rebuilt
        // before one is picked for the drag.
        display.updateNodes();
        display.invalidateCurve();

        if (! display.getNodes().empty())
        {
            // Copied, not referenced, because the drag moves the handle. The end point lies up to
            // 20 pixels away on each axis.
            const auto start = display.getNodes().back().position;
            const auto end = start + juce::Point<float> (40.0f * unit (rng) - 20.0f, 40.0f * unit (rng) - 20.0f);
            display.onBandChanged = [&] (int, EQBandParameters) { Velmora::DSP::VisualEQBandRecords::store (element, eq); };
            display.mouseDown (mouseAt (display, start, start, false));
            display.mouseDrag (mouseAt (display, end, start, true));
            display.mouseUp (mouseAt (display, end, start, true));
        }

        if (step % 50 == 0)
        {
            // Replaces however many bands have gathered with two, so the list shrinks at once
            // while the other threads are using it.
            const EQBandParameters list[] = { { true, EQBandType::LowShelf, 100.0, 3.0, 0.7 }, { true, EQBandType::Bell, 3000.0, -6.0, 2.0 } };
            eq.setBands (list, 2);
            display.updateNodes();
        }

        if (step % 7 == 0)
        {
            auto options = display.getOptions();
            options.showSpectrogram = ! options.showSpectrogram;
            // The OR forces full opacity whatever the random bits are: 0x00112233 becomes
            // 0xff112233.
            options.curveColour = juce::Colour ((juce::uint32) rng() | 0xff000000u);
            display.setOptions (options);
        }

        // Step 220, for example, gives 320 by 170. The drawing thread may be building a frame from
        // the old size at that moment.
        if (step % 11 == 0)
            display.setSize (300 + step % 200, 150 + step % 100);

        // Painting into an image runs the display's own paint code on this thread, next to the
        // frames built on the drawing thread.
        if (step % 25 == 0)
            display.createComponentSnapshot (display.getLocalBounds());
    }

    // Both threads use locals of this test, so they must end before the results are read and
    // before those locals go.
    stop = true;
    audio.join();
    drawing.join();

    EXPECT_EQ (audioAllocations.load(), 0u);
    EXPECT_TRUE (audioFinite.load());
    EXPECT_GE (blocks.load(), 200);
    EXPECT_GE (frames.load(), 200);

    // The records on the element match what the EQ ran last.
    const auto records = element.getChildWithName (IDs::ParametricEQ);
    // Stored once more because the last step may have changed the list after its drag. `records`
    // was fetched earlier and shares the tree's data, so the count also shows that the store keeps
    // using the same child.
    Velmora::DSP::VisualEQBandRecords::store (element, processor.getParametricEQ());
    EXPECT_EQ (records.getNumChildren(), processor.getParametricEQ().getNumBands());
}
}
