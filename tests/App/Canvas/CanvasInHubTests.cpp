// SPDX-License-Identifier: GPL-3.0-or-later
// A design canvas on a page of the real hub: test mode tries the hub's current preset and gives
// it back, and the analysers find the engine's post-EQ spectrum.
#include "App/Canvas/ElementsTestSupport.h"
#include "App/ShellRig.h"

#include "Parameters/InstrumentParameters.h"

namespace CanvasInHubTests
{
using namespace ElementTests;
using Velmora::Testing::ShellRig;

namespace
{
    /** A designer page holding a real canvas over the hub's project. */
    struct CanvasPage final : GuiDesignerPage
    {
        // The canvas is a member, so the component only shows it and does not own it.
        CanvasPage (juce::ValueTree state, juce::MidiKeyboardState& keyboard) : canvas (state, keyboard)
        {
            component.addAndMakeVisible (canvas);
        }

        // Members are destroyed in reverse order, the canvas before the component. Detaching first
        // empties the component's child list before either goes.
        ~CanvasPage() override { component.removeAllChildren(); }

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return &canvas; }
        juce::ValueTree getGuiTree() override { return canvas.getGuiTree(); }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        // The hub has one switch for both modes, while the canvas keeps them apart.
        void setPreviewAndTestMode (bool on) override { canvas.setPreviewMode (on); canvas.setTestMode (on); }

        juce::Component component;
        GUIView canvas;
    };
}

TEST (CanvasInHub, TestModeTriesTheHubsCurrentPresetAndGivesItBack)
{
    // Only watches the page, which is owned through the pointer handed to the hub. It is valid as
    // long as the rig below.
    CanvasPage* page = nullptr;
    ShellServices services;
    // Runs while the rig is being constructed, so the page is already known on the next lines.
    services.makeGuiDesigner = [&page] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState& keyboard)
    {
        auto made = std::make_unique<CanvasPage> (state, keyboard);
        page = made.get();
        return made;
    };

    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    ASSERT_NE (page, nullptr);
    auto* preset = hub.getEngineHost()->getInstrumentParameters().getCurrentPreset();
    ASSERT_NE (preset, nullptr);
    // A deep copy, because the preset state is a shared handle that test mode changes in place.
    const auto before = preset->getPresetState().createCopy();

    page->setPreviewAndTestMode (true);
    // Test mode works on the hub's own preset, not on a private one, and sets its voices and synth
    // mode.
    EXPECT_EQ ((int) preset->getPresetState()[IDs::numVoices], 16);
    EXPECT_TRUE ((bool) preset->getPresetState()[IDs::synthMode]);
    EXPECT_NE (hub.getPostEQSpectrum(), nullptr);
    EXPECT_EQ (hub.getPostEQSpectrum()->getFFTSize(),
               hub.getEngineHost()->getEffects().getVisualEQProcessor().getPostAnalyzer().getFFTSize());

    page->setPreviewAndTestMode (false);
    // Compares the whole state, so each value that test mode changed has to be back.
    EXPECT_TRUE (preset->getPresetState().isEquivalentTo (before));
}
}
