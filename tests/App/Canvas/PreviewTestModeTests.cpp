// SPDX-License-Identifier: GPL-3.0-or-later
// Preview and test mode of the canvas: what becomes operable, the sound settings test mode
// tries (and gives back), and the panel and browser toggles of the tried face.
#include "App/Canvas/ElementsTestSupport.h"

#include "GUI/VButton.h"
#include "GUI/VMeter.h"
#include "Parameters/ProjectTree.h"

namespace PreviewTestModeTests
{
using namespace ElementTests;

namespace
{
    // Panels with the same group name exclude each other when one is shown, while one without a
    // group is left alone by the others.
    juce::ValueTree panel (const juce::String& id, const juce::String& group, bool visible)
    {
        return node (IDs::PanelContainer, { 400, 100, 200, 150 }, { { &IDs::panelId, id }, { &IDs::panelToggleGroup, group },
                                                                    { &IDs::visible, visible } });
    }

    // A button that stays down when clicked, starting off. The index also sets its place: index 0
    // is at x 20 and index 1 at x 100, so buttons 60 wide do not overlap.
    juce::ValueTree toggleButton (int index, const juce::String& panelId, const juce::String& link = {})
    {
        return node (IDs::BUTTON, { 20 + 80 * index, 20, 60, 30 }, { { &IDs::buttonIndex, index }, { &IDs::toggle, true },
                                                                     { &IDs::panelId, panelId }, { &IDs::linkID, link },
                                                                     { &IDs::toggleState, false } });
    }

    juce::ValueTree browser (const juce::String& mode)
    {
        return node (IDs::ASSETBROWSER, { 10, 200, 300, 200 }, { { &IDs::browserMode, mode }, { &IDs::visible, false } });
    }

    /** A canvas in a fake hub whose current preset is a real PRESET node. */
    struct HubRig
    {
        // The tree handed in is shared, not copied. The instrument appended below therefore also
        // appears in canvasRig.project, where saving and listening look for it.
        explicit HubRig (juce::ValueTree project) : canvasRig (project)
        {
            auto instrument = createInstrumentState();
            preset = createPresetState ("Tried");
            // The starting values differ from the test settings on purpose: 4 voices against 16,
            // an attack of 0.42 against 0.1. synthMode is missing altogether, so giving back has
            // to tell an absent property from one with a value.
            preset.setProperty (IDs::attack, 0.42, nullptr);
            preset.setProperty (IDs::numVoices, 4, nullptr);
            preset.removeProperty (IDs::synthMode, nullptr);
            instrument.appendChild (preset, nullptr);
            project.appendChild (instrument, nullptr);
            hub.preset = std::make_unique<PresetParameters> (preset, 0);
            // The canvas is built and put into the hub last, when the hub already has the preset
            // that test mode will write to.
            hub.hold (canvasRig.build());
        }

        ~HubRig()
        {
            // The order matters. The canvas leaves the page before it is destroyed, and it is
            // destroyed while the hub still has its preset, because a canvas that ends in test
            // mode gives the preset its values back on the way out.
            hub.page.removeAllChildren();
            canvasRig.canvas.reset();
            hub.preset.reset();
        }

        // Valid while the canvas exists. A test that resets canvasRig.canvas must not call this
        // afterwards.
        GUIView& canvas() { return *canvasRig.canvas; }

        FakeHub hub;
        juce::ValueTree preset;
        CanvasRig canvasRig;
    };
}

TEST (TestMode, TriesTheFaceWithTheTestSettingsAndGivesThePresetBack)
{
    HubRig rig (projectWith ({}));
    const auto before = rig.preset.createCopy();

    rig.canvas().setTestMode (true);
    EXPECT_EQ ((int) rig.preset[IDs::numVoices], 16);
    EXPECT_TRUE ((bool) rig.preset[IDs::synthMode]);
    // The setting is stored as a float, and 0.1f widened to double is not the same number as 0.1.
    // Casting the expected value the same way allows an exact comparison.
    EXPECT_EQ ((double) rig.preset[IDs::attack], (double) 0.1f);
    // Comparing two var values can treat an int and a double as equal, so the loop below would not
    // notice the wrong type. It is checked here by itself.
    EXPECT_TRUE (rig.preset[IDs::lfoRouting].isInt());
    EXPECT_EQ ((int) TestModePreset::getSettings().size(), 54);

    for (const auto& setting : TestModePreset::getSettings())
        EXPECT_EQ (rig.preset[setting.property], setting.value) << setting.property.toString();

    // Entering twice keeps the first record of what the preset held.
    rig.canvas().setTestMode (true);
    rig.canvas().setTestMode (false);
    EXPECT_TRUE (rig.preset.isEquivalentTo (before));
    EXPECT_FALSE (rig.preset.hasProperty (IDs::synthMode));
    // Neither entering nor leaving may add an undo step, or the user could step back into the test
    // settings.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (TestMode, LeavingGivesBackOnlyWhatTheUserLeftAlone)
{
    HubRig rig (projectWith ({ panel ("A", "", false), toggleButton (0, "A") }));
    auto& canvas = rig.canvas();
    // Two values that differ from their settings. The reverb mix will be left alone during the
    // test and must return to 12, while the cutoff will be turned and must not return to 8000.
    rig.preset.setProperty (IDs::reverbMix, 12.0, nullptr);
    rig.preset.setProperty (IDs::filterCutoff, 8000.0, nullptr);
    const auto before = rig.preset.createCopy();
    auto a = rig.canvasRig.child (1), button = rig.canvasRig.child (2);

    // What the hub hears as edits of the user's: only the user's own.
    struct Watcher final : juce::ValueTree::Listener
    {
        FakeHub& hub;
        juce::StringArray edits;
        explicit Watcher (FakeHub& h) : hub (h) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
        {
            // The hub's count is above zero while the canvas writes or gives back trial values, so
            // a change seen at zero is an edit of the user's.
            if (hub.trialWrites == 0)
                edits.add (p.toString());
        }
    } watcher (rig.hub);
    // Added before test mode begins, so the writes made on entering are watched too. A listener on
    // the project hears changes in all its children, both the face and the preset.
    rig.canvasRig.project.addListener (&watcher);

    canvas.setTestMode (true);
    ASSERT_EQ ((double) rig.preset[IDs::reverbMix], 40.0);

    // A linked knob turned (the link handler writes the preset without undo), a setting edited
    // on another page (a row's undo step), and a button switched on the tried face.
    rig.preset.setProperty (IDs::filterCutoff, 2500.0, nullptr);
    AppTests::pumpMessages();   // each is a gesture of its own
    VUndoManager::newTransaction ("Change num voices");
    rig.preset.setProperty (IDs::numVoices, 8, VUndoManager::get());
    // The first call switches the button and the second acts on it by showing panel A. Neither
    // appears in the list of edits below, so trying the face does not count as changing it.
    canvas.switchToggle (button, true);
    canvas.toggleClicked (2, true);
    EXPECT_TRUE ((bool) a[IDs::visible]);
    EXPECT_EQ (watcher.edits, juce::StringArray ({ "filterCutoff", "numVoices" }));

    // A save while testing writes what leaving will leave.
    const auto saved = canvas.withTrialValuesGivenBack (rig.canvasRig.project);
    ASSERT_NE (saved, rig.canvasRig.project);
    // The copy has nodes of its own, so the preset is found in it by its place inside the
    // instrument.
    const auto savedPreset = saved.getChildWithName (IDs::INSTRUMENT).getChild (rig.preset.getParent().indexOf (rig.preset));
    EXPECT_EQ ((double) savedPreset[IDs::filterCutoff], 2500.0);
    EXPECT_EQ ((int) savedPreset[IDs::numVoices], 8);
    EXPECT_EQ ((double) savedPreset[IDs::reverbMix], 12.0);
    EXPECT_FALSE (savedPreset.hasProperty (IDs::synthMode));
    // getChild counts from 0 and rig.child from 1: the button is child 1 here and child 2 above.
    EXPECT_FALSE ((bool) saved.getChildWithName (IDs::GUI).getChild (1)[IDs::toggleState]);
    EXPECT_FALSE ((bool) saved.getChildWithName (IDs::GUI).getChild (0)[IDs::visible]);
    EXPECT_EQ ((double) rig.preset[IDs::reverbMix], 40.0) << "the tried face keeps its values until it ends";

    // A property that still holds its trial value gets the earlier one back. The cutoff, now 2500,
    // and the voices, now 8, no longer do and are left as they are.
    canvas.setTestMode (false);
    EXPECT_EQ ((double) rig.preset[IDs::filterCutoff], 2500.0) << "the turned knob stays";
    EXPECT_EQ ((int) rig.preset[IDs::numVoices], 8) << "the edited setting stays";
    EXPECT_EQ ((double) rig.preset[IDs::reverbMix], 12.0);
    EXPECT_EQ ((double) rig.preset[IDs::attack], 0.42);
    EXPECT_FALSE (rig.preset.hasProperty (IDs::synthMode));
    EXPECT_FALSE ((bool) button[IDs::toggleState]);
    EXPECT_FALSE ((bool) a[IDs::visible]);
    EXPECT_EQ (watcher.edits, juce::StringArray ({ "filterCutoff", "numVoices" })) << "giving back is no edit";

    // The rest of the preset is as it was, and the edit is the one undo step.
    for (const auto& setting : TestModePreset::getSettings())
    {
        // The two the user changed are passed over. All others must match the copy made before the
        // test, and for a property absent in both the comparison is between two void values.
        if (setting.property != IDs::filterCutoff && setting.property != IDs::numVoices)
        {
            EXPECT_EQ (rig.preset[setting.property], before[setting.property]) << setting.property.toString();
        }
    }

    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Change num voices" }));
    // With no trial running the same tree comes back, not a copy of it. The comparison of two
    // ValueTrees checks that they share the same data, not merely equal contents.
    EXPECT_EQ (canvas.withTrialValuesGivenBack (rig.canvasRig.project), rig.canvasRig.project) << "nothing tried any more";
    // The watcher is destroyed before the rig, and the tree would keep a pointer to it, so it has
    // to be taken off while both still exist.
    rig.canvasRig.project.removeListener (&watcher);
}

TEST (TestMode, UndoOfAnEditMadeWhileTestingGivesBackTheUsersValueNeverATrialValue)
{
    // The trial values are 250 (delay time) and 12 (pitch bend range); the pitch bend range had
    // no value before.
    struct Case { const char* name; bool leaveFirst; };
    const Case cases[] = { { "undone after leaving", true }, { "undone while testing", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HubRig rig (projectWith ({}));
        auto& canvas = rig.canvas();
        // The user's own state before the test: a delay of 500 and no pitch bend range at all.
        // Undo has to lead back to exactly this, including the missing property.
        rig.preset.setProperty (IDs::delayTimeMSec, 500.0, nullptr);
        rig.preset.removeProperty (IDs::pitchBendRange, nullptr);

        canvas.setTestMode (true);
        ASSERT_EQ ((double) rig.preset[IDs::delayTimeMSec], 250.0);

        // Two edits of the user's, each a step of its own (as property rows make them).
        VUndoManager::newTransaction ("Set Delay Time");
        // At this moment the property holds the trial value 250, and that is what an undo step
        // would normally remember as the old value. The checks below demand 500 instead.
        rig.preset.setProperty (IDs::delayTimeMSec, 400.0, VUndoManager::get());
        AppTests::pumpMessages();
        VUndoManager::newTransaction ("Set Pitch Bend Range");
        rig.preset.setProperty (IDs::pitchBendRange, 2, VUndoManager::get());
        AppTests::pumpMessages();

        if (c.leaveFirst)
        {
            canvas.setTestMode (false);
            EXPECT_EQ ((double) rig.preset[IDs::delayTimeMSec], 400.0) << "the user's edit stays";
        }

        // The newest step comes first, and the trial values have added no steps of their own.
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(),
                   juce::StringArray ({ "Set Pitch Bend Range", "Set Delay Time" }));
        VUndoManager::undoLast();
        VUndoManager::undoLast();
        EXPECT_EQ ((double) rig.preset[IDs::delayTimeMSec], 500.0);
        EXPECT_FALSE (rig.preset.hasProperty (IDs::pitchBendRange));

        // Redo has to bring back the user's edits, 400 and 2, after the undo has passed over the
        // trial values.
        VUndoManager::redoLast();
        VUndoManager::redoLast();
        EXPECT_EQ ((double) rig.preset[IDs::delayTimeMSec], 400.0);
        EXPECT_EQ ((int) rig.preset[IDs::pitchBendRange], 2);

        // In the second case this is where test mode ends; in the first it has already ended and
        // the call changes nothing. Either way the two steps must still lead back to 500 and to no
        // pitch bend range.
        canvas.setTestMode (false);
        VUndoManager::undoLast();
        VUndoManager::undoLast();
        EXPECT_EQ ((double) rig.preset[IDs::delayTimeMSec], 500.0);
        EXPECT_FALSE (rig.preset.hasProperty (IDs::pitchBendRange));
    }
}

TEST (TestMode, ACanvasThatGoesWhileTestingStillGivesThePresetBack)
{
    HubRig rig (projectWith ({}));
    const auto before = rig.preset.createCopy();

    rig.canvas().setTestMode (true);
    rig.hub.page.removeAllChildren();
    // Test mode is not left by a call here. Destroying the canvas alone has to give the preset
    // back its values.
    rig.canvasRig.canvas.reset();
    EXPECT_TRUE (rig.preset.isEquivalentTo (before));
}

TEST (TestMode, WithoutAHubOrAPresetNothingIsWritten)
{
    CanvasRig alone (projectWith ({}));
    // Without a hub there is no preset to write to. Nothing is compared: both calls simply have to
    // return.
    alone.build().setTestMode (true);
    alone.canvas->setTestMode (false);

    HubRig rig (projectWith ({}));
    // The hub no longer offers a preset, though the node is still in the project. Its 4 voices
    // show that the canvas goes through the hub and does not search the tree for a preset itself.
    rig.hub.preset.reset();
    rig.canvas().setTestMode (true);
    EXPECT_EQ ((int) rig.preset[IDs::numVoices], 4);
}

TEST (TestMode, MakesTheControlsOperableButLeavesTheMetersToThePreview)
{
    Velmora::Testing::TempFolder folder;
    const auto on = writeImage (folder.getFile(), "on", juce::Colours::red);
    auto button = toggleButton (0, {});
    button.setProperty (IDs::onImageName, "on", nullptr);
    button.setProperty (IDs::onImagePath, on.getFullPathName(), nullptr);
    button.setProperty (IDs::offImageName, "on", nullptr);
    button.setProperty (IDs::offImagePath, on.getFullPathName(), nullptr);
    HubRig rig (projectWith ({ button, node (IDs::METER, { 40, 100, 20, 100 }, { { &IDs::meterIndex, 0 } }),
                               node (IDs::DROPDOWN, { 100, 100, 100, 24 }, { { &IDs::dropDownIndex, 0 } }) }));
    auto& canvas = rig.canvas();
    auto* buttonDesign = designAt<VButtonDesign> (canvas, ElementKind::button);
    auto* meter = designAt<VMeterDesign> (canvas, ElementKind::meter);
    auto* dropDown = designAt<VDropDownDesign> (canvas, ElementKind::dropDown);

    // Buttons and drop-downs become operable, and the drop-down also knows that it is being
    // tested. The meter keeps its designer state, as test mode brings no levels to it.
    canvas.setTestMode (true);
    EXPECT_TRUE (buttonDesign->isInteractive());
    EXPECT_TRUE (dropDown->isInteractive() && dropDown->isInTestMode());
    EXPECT_FALSE (meter->isInteractive());
    EXPECT_TRUE (meter->getMeter()->isInDesigner());

    canvas.setTestMode (false);
    EXPECT_FALSE (buttonDesign->isInteractive());
    EXPECT_FALSE (dropDown->isInteractive() || dropDown->isInTestMode());

    // Preview makes all three operable, the meter included. The drop-down is not in its test
    // state, which belongs to test mode alone.
    canvas.setPreviewMode (true);
    EXPECT_TRUE (meter->isInteractive());
    EXPECT_FALSE (meter->getMeter()->isInDesigner());
    EXPECT_TRUE (buttonDesign->isInteractive());
    EXPECT_FALSE (dropDown->isInTestMode());
}

TEST (TestMode, ElementsOnALockedLayerTakeTheMouseOnlyWhileTheFaceIsTried)
{
    HubRig rig (projectWith ({ node (IDs::FADER, { 10, 10, 28, 156 }, { { &IDs::faderIndex, 0 } }) }));
    auto& canvas = rig.canvas();
    canvas.addLayer ("Locked");
    // The layer just added is the last one, so its index is the number of layers less one. The
    // fader has to be on it before the lock can affect the fader.
    canvas.setComponentLayer (1, canvas.getNumLayers() - 1);
    canvas.setLayerLocked (canvas.getNumLayers() - 1, true);
    auto* fader = canvas.getElements (ElementKind::fader)[0];

    EXPECT_FALSE (interceptsClicks (*fader));
    canvas.setPreviewMode (true);
    EXPECT_TRUE (interceptsClicks (*fader));
    // Preview is left before test mode begins, so each mode is shown to lift the lock by itself.
    // After the last one ends the lock must hold again.
    canvas.setPreviewMode (false);
    canvas.setTestMode (true);
    EXPECT_TRUE (interceptsClicks (*fader));
    canvas.setTestMode (false);
    EXPECT_FALSE (interceptsClicks (*fader));
}

TEST (PanelToggles, PanelsOfAToggleGroupShowOneAtATime)
{
    // The children are panels A, B and C at 1 to 3 and their buttons at 4 and 5. A and B share the
    // group "tabs", while C has none and must stay visible throughout.
    HubRig rig (projectWith ({ panel ("A", "tabs", false), panel ("B", "tabs", true), panel ("C", "", true),
                               toggleButton (0, "A"), toggleButton (1, "B", {}) }));
    auto& canvas = rig.canvas();
    auto a = rig.canvasRig.child (1), b = rig.canvasRig.child (2), c = rig.canvasRig.child (3);
    auto buttonB = rig.canvasRig.child (5);
    // Panel B starts visible, so its button is switched on to match. Both then have something to
    // lose when A is shown.
    buttonB.setProperty (IDs::toggleState, true, nullptr);

    // Designing, a toggle does nothing.
    canvas.toggleClicked (4, true);
    EXPECT_FALSE ((bool) a[IDs::visible]);

    canvas.setPreviewMode (true);
    VUndoManager::newTransaction ("Try the panels");
    // Showing A hides B, the other member of its group, and switches off B's button so that it
    // does not claim a panel that is gone.
    canvas.toggleClicked (4, true);
    EXPECT_TRUE ((bool) a[IDs::visible]);
    EXPECT_FALSE ((bool) b[IDs::visible]);
    EXPECT_FALSE ((bool) buttonB[IDs::toggleState]);
    EXPECT_TRUE ((bool) c[IDs::visible]);

    // Switching A off hides it without bringing B back: a group may have no panel showing.
    canvas.toggleClicked (4, false);
    EXPECT_FALSE ((bool) a[IDs::visible]);
    EXPECT_FALSE ((bool) b[IDs::visible]);

    // The toggles join the open undo step.
    VUndoManager::getInstance()->undo();
    EXPECT_TRUE ((bool) b[IDs::visible]);
    EXPECT_TRUE ((bool) buttonB[IDs::toggleState]);
}

TEST (PanelToggles, BrowserTogglesAndLinkedParameters)
{
    auto label = node (IDs::LABEL, { 20, 80, 100, 30 }, { { &IDs::labelIndex, 0 }, { &IDs::text, "Browse" },
                                                          { &IDs::linkID, "togglePresetBrowser" } });
    // The browsers are at 1 and 2, the button for all browsers at 3, the label at 4 and a button
    // linked to a parameter at 5. The link alone decides what a toggle does.
    HubRig rig (projectWith ({ browser ("preset"), browser ("expansion"), toggleButton (0, {}, "toggleExpansionBrowser"),
                               label, toggleButton (1, {}, "filterCutoff") }));
    auto& canvas = rig.canvas();
    auto presetBrowser = rig.canvasRig.child (1), expansionBrowser = rig.canvasRig.child (2);
    juce::StringArray toggled;
    canvas.onParameterToggled = [&toggled] (const juce::String& link, float value) { toggled.add (link + "=" + juce::String (value)); };

    canvas.setTestMode (true);

    canvas.toggleClicked (4, true);   // the label: preset browsers only
    EXPECT_TRUE ((bool) presetBrowser[IDs::visible]);
    EXPECT_FALSE ((bool) expansionBrowser[IDs::visible]);

    canvas.toggleClicked (3, true);   // every browser
    EXPECT_TRUE ((bool) expansionBrowser[IDs::visible]);
    canvas.toggleClicked (3, false);
    EXPECT_FALSE ((bool) presetBrowser[IDs::visible] || (bool) expansionBrowser[IDs::visible]);

    // A link that is not one of the browser names is passed on as a parameter, with 1 for on and 0
    // for off. The earlier toggles are absent from the list, so browser links are not reported
    // this way.
    canvas.toggleClicked (5, true);
    canvas.toggleClicked (5, false);
    EXPECT_EQ (toggled, juce::StringArray ({ "filterCutoff=1", "filterCutoff=0" }));
}
}
