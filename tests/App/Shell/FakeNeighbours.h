// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "App/ShellRig.h"

#include "Parameters/Identifiers.h"

#include <vector>

namespace Velmora::Testing
{
    /** A design canvas that records what the hub asks of it. */
    struct RecordingCanvas final : GuiDesignerPage::Canvas
    {
        // Entries stand in call order, so a test can compare the whole sequence at once. The
        // overrides with empty bodies leave no trace here.
        juce::StringArray calls;

        // Stays empty even after selectAll or selectComponent: those add an entry but keep no
        // selection. A test that needs a selected element sets it in the GUI tree.
        juce::Array<int> getSelection() const override { return {}; }
        void deselectAll() override                           { calls.add ("deselectAll"); }
        // Both arguments are dropped, so the entry tells that a selection was asked for, not of
        // which component.
        void selectComponent (int, bool) override             { calls.add ("selectComponent"); }
        void updateCompIndices() override {}
        void refreshLayers() override {}
        void paintToImage (juce::Image&) override {}
        // Neither recorded nor stored: a test of a link reads the element's property in the GUI
        // tree.
        void setComponentLinkID (int, const juce::String&) override {}
        void copySelectedComponents() override                { calls.add ("copy"); }
        void deleteSelectedComponents() override              { calls.add ("delete"); }
        void selectAll() override                             { calls.add ("selectAll"); }
        void pasteComponents (int x, int y) override          { calls.add ("paste " + juce::String (x) + "," + juce::String (y)); }
    };

    /** A GUI designer page that records the controls added to it and the commands it got. */
    struct RecordingDesigner final : GuiDesignerPage
    {
        juce::Component component;
        RecordingCanvas canvas;
        // A ValueTree refers to shared data, so a property that a test sets through this member
        // changes the state the designer was built from.
        juce::ValueTree gui;
        // Separate from the canvas's own list: the order between a page command and a canvas
        // command can't be read from the two.
        juce::StringArray calls;
        bool pageShown = false;
        int sideAreaRestores = 0;   ///< times the side area was asked for its main content

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return &canvas; }
        juce::ValueTree getGuiTree() override { return gui; }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        // The first part has to be a juce::String, as two plain C strings can't be joined with +.
        void setPreviewAndTestMode (bool on) override { calls.add (juce::String ("testMode ") + (on ? "on" : "off")); }

        void duplicateSelectedComponent() override { calls.add ("duplicate"); }
        // The fixed four decimals make the text predictable: a factor of 1.25 is recorded as
        // "zoomBy 1.2500".
        void zoomBy (float factor) override        { calls.add ("zoomBy " + juce::String (factor, 4)); }
        void zoomToFit() override                  { calls.add ("zoomToFit"); }
        void clearEverything() override            { calls.add ("clearEverything"); }
        void clearDesign() override                { calls.add ("clearDesign"); }
        void setPageShown (bool shown) override    { pageShown = shown; }
        void showSideAreaMainContent() override    { ++sideAreaRestores; }

        void addTextLabel (int x, int y, const juce::String& text) override
        {
            calls.add ("label " + juce::String (x) + "," + juce::String (y) + " " + text);
        }

        void addLinkedKnob (int x, int y, const juce::String& link, const juce::String& caption) override
        {
            // A knob at 10, 20 with the link "cutoff" and the caption "Cutoff" gives "knob 10,20
            // cutoff / Cutoff"; faders and buttons differ in the first word only.
            calls.add ("knob " + juce::String (x) + "," + juce::String (y) + " " + link + " / " + caption);
        }

        void addLinkedFader (int x, int y, const juce::String& link, const juce::String& caption) override
        {
            calls.add ("fader " + juce::String (x) + "," + juce::String (y) + " " + link + " / " + caption);
        }

        void addLinkedButton (int x, int y, const juce::String& link, const juce::String& caption) override
        {
            calls.add ("button " + juce::String (x) + "," + juce::String (y) + " " + link + " / " + caption);
        }
    };

    /** The side panel, with a "Hide" request the test raises itself. */
    struct FakeAssetBrowser final : AssetBrowserPanel
    {
        juce::Component component;
        // Not owned: the panel only attaches and detaches it. The next setContent with another
        // pointer still reads this one, so it has to be alive until then.
        juce::Component* content = nullptr;
        bool betaNotice = false;

        juce::Component& getComponent() override { return component; }
        // Like the real panel: the old content leaves it, the new one becomes a visible child.
        void setContent (juce::Component* c) override
        {
            // Setting the same content again changes nothing, neither its bounds nor its
            // visibility.
            if (c == content)
                return;

            // Content that has moved to another parent in the meantime is left there.
            if (content != nullptr && content->getParentComponent() == &component)
                component.removeChildComponent (content);

            content = c;

            if (content != nullptr)
            {
                component.addAndMakeVisible (content);
                // Sized only once: the component is a plain one, so resizing it later does not
                // resize the content.
                content->setBounds (component.getLocalBounds());
            }
        }
        void setBetaNotice (bool shown) override { betaNotice = shown; }
        bool hasBetaNotice() const override { return betaNotice; }
    };

    /** Services that give the hub a recording designer and a fake side panel; the pointers
        follow the designer the hub builds last (it builds a new one after every load). */
    struct FakeNeighbours
    {
        // Null until the hub calls the factory. The hub owns the page, so this pointer is good
        // only as long as that page lives.
        RecordingDesigner* designer = nullptr;
        FakeAssetBrowser* assetBrowser = nullptr;

        // Both factories capture this object, so it has to outlive the services and the hub that
        // uses them: tests declare it before the rig. Without a designer that factory stays as
        // ShellServices sets it, and the designer pointer stays null.
        ShellServices makeServices (bool withDesigner = true)
        {
            ShellServices services;

            if (withDesigner)
                services.makeGuiDesigner = [this] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState&)
                {
                    auto page = std::make_unique<RecordingDesigner>();
                    // Gives the live child, not a copy; a state without a GUI child gives an
                    // invalid tree, which tests check with isValid().
                    page->gui = state.getChildWithName (IDs::GUI);
                    // Taken before ownership goes to the caller; the move leaves the page at the
                    // same address.
                    designer = page.get();
                    return page;
                };

            services.makeAssetBrowser = [this]
            {
                auto panel = std::make_unique<FakeAssetBrowser>();
                assetBrowser = panel.get();
                return panel;
            };

            return services;
        }
    };
}
