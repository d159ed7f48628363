// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the control and display elements: image files, element nodes, and a
// stand-in for the hub around a canvas.

#include "App/Canvas/CanvasTestSupport.h"

#include "shell/Services/DesignerHost.h"

#include "Parameters/PresetParameters.h"

#include <vector>

namespace ElementTests
{
    using namespace CanvasTests;

    /** A PNG of one colour (w x h) in `folder`, named `name`.png. */
    inline juce::File writeImage (const juce::File& folder, const juce::String& name, juce::Colour colour, int w = 40, int h = 40)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics (image).fillAll (colour);
        const auto file = folder.getChildFile (name + ".png");
        EXPECT_TRUE (Velmora::Testing::writeImageFile (image, file));
        return file;
    }

    /** A film strip of `frames` frames of `frameHeight` rows, frame i filled with grey i * 20. */
    inline juce::File writeFrames (const juce::File& folder, const juce::String& name, int frames, int frameHeight, int width = 40)
    {
        juce::Image strip (juce::Image::ARGB, width, frames * frameHeight, true);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            g.setColour (juce::Colour::greyLevel ((float) i / (float) juce::jmax (1, frames - 1)));
            g.fillRect (0, i * frameHeight, width, frameHeight);
        }

        const auto file = folder.getChildFile (name + ".png");
        EXPECT_TRUE (Velmora::Testing::writeImageFile (strip, file));
        return file;
    }

    /** An element node of `type` at (x, y, w, h) with the given properties. */
    inline juce::ValueTree node (const juce::Identifier& type, juce::Rectangle<int> bounds,
                                 std::initializer_list<std::pair<const juce::Identifier*, juce::var>> properties = {})
    {
        auto n = element (type, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());

        for (const auto& [id, value] : properties)
            n.setProperty (*id, value, nullptr);

        return n;
    }

    /** A project whose GUI holds the given nodes (and IMAGES when asked). */
    inline juce::ValueTree projectWith (std::initializer_list<juce::ValueTree> nodes, int width = 1000, int height = 492)
    {
        auto project = makeProject (width, height);

        for (const auto& n : nodes)
            guiOf (project).appendChild (n, nullptr);

        return project;
    }

    template <typename Design>
    Design* designAt (GUIView& canvas, ElementKind kind, int index = 0)
    {
        return dynamic_cast<Design*> (canvas.getElements (kind)[index]);
    }

    /** A spectrum whose magnitudes the test sets. */
    struct FakeSpectrum final : DesignerHost::Spectrum
    {
        int getFFTSize() const override { return fftSize; }
        bool isNextBlockReady() const override { return ready; }
        void fetchNextBlock() override { ready = false; ++fetched; }

        void getMagnitudes (float* out, int numValues) const override
        {
            for (int i = 0; i < numValues; ++i)
                out[i] = i < (int) magnitudes.size() ? magnitudes[(size_t) i] : -100.0f;
        }

        int fftSize = 2048;
        bool ready = true;
        int fetched = 0;
        std::vector<float> magnitudes;
    };

    /** Stands in for the hub: a component holding a "page" that holds the canvas, offering a
        preset and a spectrum. */
    struct FakeHub final : juce::Component, DesignerHost
    {
        FakeHub()
        {
            addAndMakeVisible (page);
            setSize (1200, 800);
            page.setBounds (getLocalBounds());
        }

        ~FakeHub() override
        {
            page.removeAllChildren();
        }

        void hold (GUIView& canvas) { page.addAndMakeVisible (canvas); }

        PresetParameters* getDesignerPreset() override { return preset.get(); }
        void setTrialWritesInProgress (bool inProgress) override { trialWrites += inProgress ? 1 : -1; }
        DesignerHost::Spectrum* getPostEQSpectrum() override { return hasEngine ? &spectrum : nullptr; }
        Velmora::DSP::VisualEQProcessor* getVisualEQProcessor() override { return hasEngine ? visualEQ : nullptr; }

        juce::Component page;
        std::unique_ptr<PresetParameters> preset;
        FakeSpectrum spectrum;
        Velmora::DSP::VisualEQProcessor* visualEQ = nullptr;   // the engine's visual EQ, when a test has one
        bool hasEngine = true;
        int trialWrites = 0;                                   // test mode is writing its trial values
    };
}
