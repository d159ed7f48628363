// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "editors/Rows/SliderRows.h"
#include "editors/Rows/ValidatedTextPropertyComponent.h"
#include "mapping/Properties/CollapsibleSectionHeaderPropertyComponent.h"
#include "mapping/Properties/PropertiesMenu.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace PropertiesMenuTests
{
using namespace AppTests;

namespace
{
    // The order counts: waitForSections() compares the whole list, and the tests use positions in
    // it as section indices, so 3 means the sample section.
    const juce::StringArray allSections { "PLUGIN SETTINGS", "PRESET SETTINGS", "LAYER SETTINGS", "SAMPLE SETTINGS" };

    /** Every component below `root` that is a row of the given name in the given section. */
    juce::PropertyComponent* findRow (juce::Component& root, const juce::String& section, const juce::String& name)
    {
        // A std::function, because a lambda can call itself only through a name it captures.
        // Capturing that name by reference works since the search ends before findRow() returns.
        std::function<juce::Component* (juce::Component&, const juce::String&)> findNamed;
        findNamed = [&findNamed] (juce::Component& parent, const juce::String& wanted) -> juce::Component*
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName() == wanted)
                    return child;

                // Depth first: a child's whole subtree is searched before its next sibling, and
                // the first match wins.
                if (auto* found = findNamed (*child, wanted))
                    return found;
            }

            return nullptr;
        };

        // Only direct children of the section are compared. The result is null when the section is
        // absent, when it has no child of that name, or when the first such child is not a row.
        if (auto* sectionComponent = findNamed (root, section))
            for (auto* child : sectionComponent->getChildren())
                if (child->getName() == name)
                    return dynamic_cast<juce::PropertyComponent*> (child);

        return nullptr;
    }

    // Lists the rows in child order, which is what lets a test compare a section's exact contents.
    // Repeated names are kept, and a section that is not found gives an empty list.
    juce::StringArray rowNames (juce::Component& root, const juce::String& section)
    {
        juce::StringArray names;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                // A row may carry the same name as a section, so anything that is itself a row is
                // passed over here and searched like other components.
                if (child->getName() == section && dynamic_cast<juce::PropertyComponent*> (child) == nullptr)
                {
                    for (auto* row : child->getChildren())
                        if (dynamic_cast<juce::PropertyComponent*> (row) != nullptr)
                            names.add (row->getName());

                    // Ends the walk at this level only; the enclosing calls go on with their own
                    // remaining children.
                    return;
                }

                visit (*child);
            }
        };
        visit (root);
        return names;
    }

    // Press and current position are the same point and the drag flag is false, so the event reads
    // as a clean click. The click count is what tells the second half of a double click from a
    // first click.
    juce::MouseEvent clickOn (juce::Component& component, int numberOfClicks)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> position (5.0f, 5.0f);
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, position, now, numberOfClicks, false };
    }

    // A project whose first layer holds one sample, with the panel built on it. The panel fills
    // itself from the message loop, so a test calls waitForSections() before it looks for rows.
    struct PanelFixture
    {
        PanelFixture()
        {
            instrument.getCurrentPreset()->getLayerParameters (0)->addSample (juce::File ("/samples/Pad C3.wav"), 60, 0, 127);
            menu = std::make_unique<PropertiesMenu> (instrument);
            menu->setBounds (0, 0, 420, 1200);
        }

        bool waitForSections() const
        {
            return pumpUntil ([this] { return menu->getPanel().getSectionNames() == allSections; });
        }

        // Returns after the message loop has been given time to finish the rebuild. The rebuild
        // replaces the rows, so pointers fetched earlier must not be used afterwards; look them up
        // again through row(), get() or header().
        void selectSample (int index)
        {
            menu->sampleIndex = index;
            menu->requestRebuild();
            pumpUntil ([this] { return ! menu->isRebuildPending(); });
        }

        juce::PropertyComponent* row (const juce::String& section, const juce::String& name) const
        {
            return findRow (menu->getPanel(), section, name);
        }

        // Null both when the row is missing and when it is of another type, so an ASSERT_NE on the
        // result covers the two together.
        template <typename RowType>
        RowType* get (const juce::String& section, const juce::String& name) const
        {
            return dynamic_cast<RowType*> (row (section, name));
        }

        // Sub-section headers are themselves rows of the preset section. They are looked up by
        // title on each use because a rebuild deletes the old ones.
        CollapsibleSectionHeaderPropertyComponent* header (const juce::String& title) const
        {
            return get<CollapsibleSectionHeaderPropertyComponent> ("PRESET SETTINGS", title);
        }

        // A ValueTree is a handle to shared data, so setting a property on the returned copy
        // changes the project itself. A current preset must exist.
        juce::ValueTree sample() const { return instrument.getCurrentPreset()->getLayerParameters (0)->getSampleParameters (0)->sampleState; }

        // The order of these members matters: the menu works on the instrument and is destroyed
        // before it, and the undo history is set up first and outlives both.
        ScopedUndoHistory history;
        InstrumentParameters instrument { createInstrumentState() };
        std::unique_ptr<PropertiesMenu> menu;
    };
}

TEST (PropertiesMenu, ShowsItsFourSectionsAtTheFirstTick)
{
    PanelFixture panel;
    // The constructor leaves the panel empty; the sections appear only once messages are pumped.
    EXPECT_TRUE (panel.menu->getPanel().getSectionNames().isEmpty());
    ASSERT_TRUE (panel.waitForSections());

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (panel.menu->getPanel().isSectionOpen (i)) << i;

    EXPECT_EQ (rowNames (panel.menu->getPanel(), "PLUGIN SETTINGS"),
               juce::StringArray ({ "Plug-In Name", "Company Name", "Unique Code" }));
    // One name row, three sub-section headers, and the 12, 6 and 43 rows beneath them: 65 in all.
    // The six are the oscillator rows that a later test lists by name.
    EXPECT_EQ (rowNames (panel.menu->getPanel(), "PRESET SETTINGS").size(), 1 + 3 + 12 + 6 + 43);
    EXPECT_EQ (rowNames (panel.menu->getPanel(), "LAYER SETTINGS").size(), 9);
    EXPECT_EQ (rowNames (panel.menu->getPanel(), "SAMPLE SETTINGS").size(), 17);
    EXPECT_EQ (panel.menu->getPluginNameRow(), panel.row ("PLUGIN SETTINGS", "Plug-In Name"));

    // Layout: the two buttons on top, the scrolling panel below them.
    EXPECT_EQ (panel.menu->getExpandAllButton().getBounds(), juce::Rectangle<int> (4, 4, 100, 28));
    // The second button starts 6 pixels after the first ends (4 + 100 + 6 = 110). The viewport
    // begins 4 pixels below both: 4 + 28 + 4 = 36.
    EXPECT_EQ (panel.menu->getCollapseAllButton().getBounds(), juce::Rectangle<int> (110, 4, 100, 28));
    EXPECT_EQ (panel.menu->getViewport().getY(), 36);

    Velmora::Testing::saveScreenshot (*panel.menu, "mapping-properties-panel.png");
}

TEST (PropertiesMenu, CollapseAllAndExpandAll)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());

    panel.menu->getCollapseAllButton().triggerClick();
    // triggerClick() only posts the click, so the loop has to run before anything changes. Waiting
    // for the first section is enough, as one click closes them all together.
    pumpUntil ([&] { return ! panel.menu->getPanel().isSectionOpen (0); });

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (panel.menu->getPanel().isSectionOpen (i)) << i;

    for (const auto* title : { "SAMPLER & GLOBAL", "SYNTH OSCILLATOR", "FX" })
    {
        ASSERT_NE (panel.header (title), nullptr) << title;
        EXPECT_TRUE (panel.header (title)->collapsed) << title;
    }

    // Collapsing a sub-section removes its rows from the panel instead of hiding them, so of 65
    // rows only the name and the three headers remain.
    EXPECT_EQ (rowNames (panel.menu->getPanel(), "PRESET SETTINGS"),
               juce::StringArray ({ "Preset Name", "SAMPLER & GLOBAL", "SYNTH OSCILLATOR", "FX" }));

    // The closed state survives the rebuild of a new selection.
    panel.selectSample (0);
    EXPECT_FALSE (panel.menu->getPanel().isSectionOpen (3));

    panel.menu->getExpandAllButton().triggerClick();
    pumpUntil ([&] { return panel.menu->getPanel().isSectionOpen (0); });

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (panel.menu->getPanel().isSectionOpen (i)) << i;

    EXPECT_FALSE (panel.header ("FX")->collapsed);
    // A row from inside a sub-section: it exists again only if the sub-sections were opened along
    // with the sections.
    EXPECT_NE (panel.row ("PRESET SETTINGS", "Compressor Mix"), nullptr);
}

TEST (PropertiesMenu, ACollapsedSubSectionSurvivesRebuilds)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());

    const juce::StringArray oscillatorRows { "Synth Enabled", "Waveform", "Pulse Width", "Arp Mode", "Arp Speed", "Arp Octaves" };

    auto* header = panel.header ("SYNTH OSCILLATOR");
    ASSERT_NE (header, nullptr);
    header->mouseUp (clickOn (*header, 1)); // the rebuild inside deletes this header

    // Run after each step that rebuilds the panel. It fetches the headers anew each time and also
    // looks at the two other sub-sections, so a collapse that spread to them would show up.
    const auto check = [&]
    {
        ASSERT_NE (panel.header ("SYNTH OSCILLATOR"), nullptr);
        EXPECT_TRUE (panel.header ("SYNTH OSCILLATOR")->collapsed);
        EXPECT_FALSE (panel.header ("FX")->collapsed);
        EXPECT_FALSE (panel.header ("SAMPLER & GLOBAL")->collapsed);

        for (const auto& name : oscillatorRows)
            EXPECT_EQ (panel.row ("PRESET SETTINGS", name), nullptr) << name;

        // These two rows lie outside the oscillator sub-section and must still be there.
        EXPECT_NE (panel.row ("PRESET SETTINGS", "LFO Routing"), nullptr);
        EXPECT_NE (panel.row ("PRESET SETTINGS", "Drive On/Off"), nullptr);
    };

    check();

    // A new layer or sample selected: the sub-section stays collapsed.
    panel.menu->previousLayerIndex = 0;
    panel.menu->layerIndex = 0;
    panel.selectSample (0);
    check();

    // A double click toggles once: the first click flips, the second (count 2) keeps the state.
    header = panel.header ("SYNTH OSCILLATOR");
    header->mouseUp (clickOn (*header, 1));
    // The first click has rebuilt the panel and deleted the header it was sent to, so the second
    // click needs the new one.
    header = panel.header ("SYNTH OSCILLATOR");
    header->mouseUp (clickOn (*header, 2));
    // Gives a rebuild that the second click might have caused time to happen before the state is
    // read.
    pumpMessages (80);
    EXPECT_FALSE (panel.header ("SYNTH OSCILLATOR")->collapsed);
    EXPECT_NE (panel.row ("PRESET SETTINGS", "Waveform"), nullptr);
}

TEST (PropertiesMenu, IdentityRowsRefuseWhatCannotBeAFileName)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());
    auto& instrumentTree = panel.instrument.instrumentState;

    // `typed` goes into the row's editor as UTF-8 and `kept` is what the property must hold after
    // Return.
    struct Case
    {
        const char* row;
        juce::Identifier property;
        const char* typed;
        const char* kept;
    };

    // The plug-in name loses spaces, hyphens, dots, slashes and accented letters but keeps the
    // comma. The company name loses only slashes, backslashes and tabs here. The code is cut to
    // four characters. When adding a case, mind that a \x escape swallows every hex digit after
    // it, so the next character must not be 0-9 or a-f.
    const Case cases[] = {
        { "Plug-In Name", IDs::instrumentName, "Big Pad-2, X", "BigPad2,X" },
        { "Plug-In Name", IDs::instrumentName, "Caf\xc3\xa9 Keys", "CafKeys" },
        { "Plug-In Name", IDs::instrumentName, "../../evil", "evil" },
        { "Company Name", IDs::companyName, "Thorn/quill\\Audio\tLtd", "ThornquillAudioLtd" },
        { "Company Name", IDs::companyName, "Th\xc3\xb6rnquill & Co.", "Th\xc3\xb6rnquill & Co." },
        { "Unique Code", IDs::uniqueCode, "ABCDE", "ABCD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto* row = panel.row ("PLUGIN SETTINGS", c.row);
        ASSERT_NE (row, nullptr);
        auto* label = dynamic_cast<juce::Label*> (row->getChildComponent (0));
        ASSERT_NE (label, nullptr);

        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Clears the old text without a change message. The new text then goes in through
        // insertTextAtCaret(), which passes the editor's input filter as typing does, while
        // setText() would go round it.
        editor->setText ({}, false);
        editor->insertTextAtCaret (juce::CharPointer_UTF8 (c.typed));
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();

        EXPECT_EQ (instrumentTree[c.property].toString(), juce::String (juce::CharPointer_UTF8 (c.kept)));
    }

    // Files dropped on the name row pass the same filter.
    auto* nameRow = panel.get<ValidatedTextPropertyComponent> ("PLUGIN SETTINGS", "Plug-In Name");
    ASSERT_NE (nameRow, nullptr);
    // A known starting text, so that the result of the drop can be worked out.
    nameRow->setText ("Pad");
    auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (nameRow->getChildComponent (0));
    ASSERT_NE (target, nullptr);
    const Velmora::Testing::TempFolder temp;
    const auto strings = temp / "My Strings.wav";
    ASSERT_TRUE (strings.create().wasOk());
    target->filesDropped ({ strings.getFullPathName(), "C:\\Samples\\Keys.wav" }, 0, 0);
    // The temporary folder's path differs between runs, so the expected name is computed: the path
    // is appended to "Pad" and the row's own rules are applied to the whole.
    EXPECT_EQ (instrumentTree[IDs::instrumentName].toString(), nameRow->applyInputRules ("Pad" + strings.getFullPathName()));
    // Guards the comparison above: if the drop had added nothing, the name would still be "Pad".
    EXPECT_NE (instrumentTree[IDs::instrumentName].toString(), "Pad");
    ASSERT_NE (nameRow->getRefusedDropAlert(), nullptr) << "the Windows path names nothing here";
    // Dismisses the alert and closes the editor, so the next step starts from an idle row.
    nameRow->getRefusedDropAlert()->exitModalState (1);
    nameRow->hideEditor();

    // A half-typed name is discarded when the export closes the editor.
    nameRow->setText ("Committed");
    nameRow->showEditor();
    nameRow->getCurrentEditor()->insertTextAtCaret ("Half");
    // Reaches the same row through the menu. Hiding the editor must leave the property at the last
    // committed text, without "Half".
    panel.menu->getPluginNameRow()->hideEditor();
    EXPECT_EQ (instrumentTree[IDs::instrumentName].toString(), "Committed");
}

TEST (PropertiesMenu, SampleRowsFollowTheSelectionAndTheSampleLength)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());

    // No sample selected: zero values, an empty span, edits go nowhere.
    auto* start = panel.get<ThumbSliderPropertyComponent> ("SAMPLE SETTINGS", "Sample Start");
    ASSERT_NE (start, nullptr);
    EXPECT_DOUBLE_EQ (start->getSlider().getMaximum(), 0.0);
    EXPECT_DOUBLE_EQ (panel.get<ThumbSliderPropertyComponent> ("SAMPLE SETTINGS", "Root Note")->getSlider().getValue(), 0.0);

    panel.selectSample (0);
    EXPECT_DOUBLE_EQ (panel.get<ThumbSliderPropertyComponent> ("SAMPLE SETTINGS", "Sample End")->getSlider().getMaximum(), 1024.0);

    // The audio was read: a new length rebuilds the rows.
    panel.sample().setProperty (IDs::sampleLength, 48000, nullptr);
    ASSERT_TRUE (pumpUntil ([&]
    {
        // Looked up on every poll because the rebuild replaces the row. The null check covers the
        // moment when it does not exist.
        auto* loopEnd = panel.get<ThumbSliderPropertyComponent> ("SAMPLE SETTINGS", "Loop End");
        return loopEnd != nullptr && loopEnd->getSlider().getMaximum() == 48000.0;
    }));

    // One row edit is one undoable change of its property.
    auto* root = panel.get<ThumbSliderPropertyComponent> ("SAMPLE SETTINGS", "Root Note");
    ASSERT_NE (root, nullptr);
    EXPECT_DOUBLE_EQ (root->getSlider().getValue(), 60.0);
    // Opens a transaction of its own, so that undoLast() takes back this edit and nothing before
    // it.
    VUndoManager::newTransaction ("Edit Root");
    // The synchronous notification runs the row's listeners before setValue() returns, so the
    // property can be checked without pumping.
    root->getSlider().setValue (72.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) panel.sample()[IDs::rootNote], 72);
    EXPECT_EQ (panel.instrument.getCurrentPreset()->getLayerParameters (0)->getSampleParameters (0)->getRootNote(), 72);

    VUndoManager::undoLast();
    EXPECT_EQ ((int) panel.sample()[IDs::rootNote], 60);
    // Undo restores the tree at once, but the slider follows only when messages run. The old row
    // pointer is still used here, which holds only as long as a change of value does not rebuild
    // the rows.
    pumpMessages();
    EXPECT_DOUBLE_EQ (root->getSlider().getValue(), 60.0);
}

TEST (PropertiesMenu, LayerPitchShiftSpansSemitones)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());

    auto* pitch = panel.get<ThumbSliderPropertyComponent> ("LAYER SETTINGS", "Pitch Shift");
    ASSERT_NE (pitch, nullptr);
    // Four octaves either way, 4 * 12 = 48, in whole semitones. No selection is made in this test:
    // the layer rows already act on the first layer.
    EXPECT_DOUBLE_EQ (pitch->getSlider().getMinimum(), -48.0);
    EXPECT_DOUBLE_EQ (pitch->getSlider().getMaximum(), 48.0);
    EXPECT_DOUBLE_EQ (pitch->getSlider().getInterval(), 1.0);
    EXPECT_EQ (pitch->getSlider().getTextFromValue (-12.0), "-12 semitones");

    pitch->getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (panel.instrument.getCurrentPreset()->getLayerParameters (0)->getPitchShift(), -12.0f);
}

TEST (PropertiesMenu, WithoutAPresetEverythingShowsAndNothingIsWritten)
{
    PanelFixture panel;
    ASSERT_TRUE (panel.waitForSections());

    // An index with no preset behind it; the ASSERT confirms that the project now has no current
    // preset.
    panel.instrument.instrumentState.setProperty (IDs::selectedPresetIndex, 5, nullptr);
    ASSERT_EQ (panel.instrument.getCurrentPreset(), nullptr);
    panel.menu->requestRebuild();
    pumpUntil ([&] { return ! panel.menu->isRebuildPending(); });

    EXPECT_EQ (panel.menu->getPanel().getSectionNames(), allSections);
    EXPECT_EQ (rowNames (panel.menu->getPanel(), "PRESET SETTINGS").size(), 1 + 3 + 12 + 6 + 43);

    // A header click only turns the arrow.
    auto* header = panel.header ("FX");
    ASSERT_NE (header, nullptr);
    header->mouseUp (clickOn (*header, 1));
    // The same header pointer is still valid here: without a preset the click does not rebuild the
    // panel, unlike the clicks in the collapse test. For the same reason the rows below the header
    // stay.
    EXPECT_TRUE (header->collapsed);
    EXPECT_NE (panel.row ("PRESET SETTINGS", "Compressor Mix"), nullptr);

    // createCopy() copies deeply, so later writes to the project do not reach it and the
    // comparison at the end is a real one.
    const auto before = panel.instrument.instrumentState.createCopy();
    panel.get<juce::TextPropertyComponent> ("PRESET SETTINGS", "Preset Name")->setText ("Nowhere");
    panel.get<ThumbSliderPropertyComponent> ("LAYER SETTINGS", "Layer Gain")->getSlider().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_TRUE (panel.instrument.instrumentState.isEquivalentTo (before));
}

namespace
{
    /** Names every property written below the tree it listens to ("SAMPLE.velEnd"). */
    struct WriteRecorder : juce::ValueTree::Listener
    {
        // Listeners belong to the ValueTree object they were added to, not to the data it shares.
        // The tree therefore has to be kept as a member: a temporary would take the listener with
        // it when it went away.
        explicit WriteRecorder (juce::ValueTree watched) : tree (std::move (watched)) { tree.addListener (this); }
        ~WriteRecorder() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
        {
            // Each name is kept once, however often it is written. Only property changes are
            // recorded; added or removed children would show in the comparison with the copy.
            written.addIfNotAlreadyThere (changed.getType().toString() + "." + property.toString());
        }

        juce::ValueTree tree;
        juce::StringArray written;
    };
}

TEST (PropertiesMenu, ShowingTheRowsWritesNothingIntoTheProject)
{
    // Projects as other programs and older versions write them: properties missing, numbers
    // stored as text, values outside the rows' ranges. Showing them must change none of it.
    struct Case
    {
        const char* label;
        // Receives handles to the live trees, so what it sets or removes lands in the project
        // itself.
        std::function<void (juce::ValueTree& preset, juce::ValueTree& layer, juce::ValueTree& sample)> shape;
    };

    // The out-of-range case also crosses the layer's keys, with a start of 100 above an end of 20.
    // A row that clamped or sorted its values while being shown would write them back and be
    // caught.
    const Case cases[] = {
        { "as made", [] (auto&, auto&, auto&) {} },
        { "ranges missing", [] (auto&, auto& layer, auto& sample)
          {
              for (const auto& id : { IDs::keyStart, IDs::keyEnd })
                  layer.removeProperty (id, nullptr);
              for (const auto& id : { IDs::keyEnd, IDs::velStart, IDs::velEnd, IDs::loopMode, IDs::oneShot })
                  sample.removeProperty (id, nullptr);
          } },
        { "values outside the ranges", [] (auto& preset, auto& layer, auto& sample)
          {
              layer.setProperty (IDs::keyStart, 100, nullptr);
              layer.setProperty (IDs::keyEnd, 20, nullptr);
              sample.setProperty (IDs::velStart, 200, nullptr);
              sample.setProperty (IDs::velEnd, -5, nullptr);
              sample.setProperty (IDs::loopMode, 7, nullptr);
              preset.setProperty (IDs::numVoices, 64, nullptr);
              preset.setProperty (IDs::filterCutoff, 5.0, nullptr);
          } },
        { "numbers as text", [] (auto& preset, auto& layer, auto& sample)
          {
              preset.setProperty (IDs::pitchBendRange, "2", nullptr);
              preset.setProperty (IDs::synthEnabled, "1", nullptr);
              layer.setProperty (IDs::keyStart, "12", nullptr);
              sample.setProperty (IDs::keyEnd, "90", nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedUndoHistory history;
        InstrumentParameters instrument { createInstrumentState() };
        auto* layer = instrument.getCurrentPreset()->getLayerParameters (0);
        layer->addSample (juce::File ("/samples/Pad C3.wav"), 60, 0, 127);

        auto presetTree = instrument.getCurrentPreset()->presetState;
        auto layerTree = layer->layerState;
        auto sampleTree = layer->getSampleParameters (0)->sampleState;
        // Runs after addSample(), so that it can remove or overwrite what that call has set.
        c.shape (presetTree, layerTree, sampleTree);

        // Copy and recorder both come after the reshaping and before the menu exists, so whatever
        // they find was caused by showing the rows.
        const auto before = instrument.instrumentState.createCopy();
        WriteRecorder recorder (instrument.instrumentState);

        PropertiesMenu menu (instrument);
        menu.setBounds (0, 0, 420, 1200);
        // Set before messages are pumped, so the first build already shows the sample's values and
        // not the empty state.
        menu.sampleIndex = 0;
        ASSERT_TRUE (pumpUntil ([&menu] { return menu.getPanel().getSectionNames() == allSections && ! menu.isRebuildPending(); }));
        // Without the sample rows on the panel, the checks for no writes would prove nothing.
        ASSERT_NE (findRow (menu.getPanel(), "SAMPLE SETTINGS", "Velocity Range"), nullptr);
        pumpMessages (100); // the rows' value listeners answer asynchronously

        // Catches even a value that was written and then put back, which the comparison of the
        // trees below cannot see.
        EXPECT_TRUE (recorder.written.isEmpty()) << recorder.written.joinIntoString (", ");
        EXPECT_TRUE (instrument.instrumentState.isEquivalentTo (before));
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }
}

TEST (PropertiesMenu, TheWheelScrollsThePanelUntilASliderIsClickedAndANewSelectionKeepsThePlace)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Velmora::Testing::ScopedDisplayLock display;
    PanelFixture panel;
    // Much lower than the fixture's 1200 pixels, so the rows do not fit and the panel has
    // something to scroll.
    panel.menu->setBounds (0, 0, 420, 500);
    ASSERT_TRUE (panel.waitForSections());

    auto& menu = *panel.menu;
    menu.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    menu.setTopLeftPosition (60, 60);
    menu.setVisible (true);
    auto* peer = menu.getPeer();
    ASSERT_NE (peer, nullptr);

    // Each simulated event is stamped 30 ms after the one before, so time runs forward as it would
    // with a real mouse.
    juce::int64 time = juce::Time::currentTimeMillis();
    // Feeds the peer as the window system would, so the framework does its own hit testing. The
    // buttons alone decide the kind of event: none is a move, left is a press, and none after that
    // is the release.
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        juce::ModifierKeys::currentModifiers = buttons;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 30);
    };
    const auto wheel = [&] (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, time += 30, details);
        pumpMessages (10);
    };

    // The first thumb-slider row that lies on screen once the panel is scrolled down a little.
    auto& viewport = menu.getViewport();
    viewport.setViewPosition (0, 300);
    ThumbSliderPropertyComponent* row = nullptr;

    for (auto* candidate : findRows (menu.getPanel()))
        if (auto* slider = dynamic_cast<ThumbSliderPropertyComponent*> (candidate))
            if (menu.getLocalArea (slider, slider->getSlider().getBounds()).getY() > viewport.getY() + 20
                && menu.getLocalArea (slider, slider->getSlider().getBounds()).getBottom() < menu.getHeight() - 40)
            {
                row = slider;
                break;
            }

    ASSERT_NE (row, nullptr);
    auto& slider = row->getSlider();
    // On the track, right of the value box.
    const auto trackPoint = [&] { const auto b = menu.getLocalArea (&slider, slider.getLocalBounds()); return juce::Point<float> ((float) b.getX() + (float) b.getWidth() * 0.8f, (float) b.getCentreY()); };
    const auto onSlider = trackPoint();
    const auto value = slider.getValue();

    // Moves the pointer there without pressing, so the wheel that follows meets a slider that is
    // hovered over but not clicked.
    send (onSlider, {});
    wheel (onSlider, -0.5f);
    EXPECT_EQ (slider.getValue(), value) << "the wheel reached the slider without a click";
    EXPECT_GT (viewport.getViewPositionY(), 300) << "the panel did not scroll";

    // Clicked: the wheel now belongs to the slider, until the pointer leaves it.
    viewport.setViewPosition (0, 300);
    const auto clickedAt = trackPoint();
    send (clickedAt, {});
    send (clickedAt, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    send (clickedAt, {});
    // Read after the click, since clicking on the track may itself move the value. The check below
    // should see only what the wheel does.
    const auto afterClick = slider.getValue();
    const auto scrolled = viewport.getViewPositionY();
    wheel (clickedAt, -0.5f);
    EXPECT_NE (slider.getValue(), afterClick);
    EXPECT_EQ (viewport.getViewPositionY(), scrolled);

    // The corner of the menu lies outside the slider. Coming back without a click must not give
    // the wheel to the slider again.
    send ({ 2.0f, 2.0f }, {});
    send (clickedAt, {});
    const auto beforeLastWheel = slider.getValue();
    wheel (clickedAt, 0.5f);
    EXPECT_EQ (slider.getValue(), beforeLastWheel);

    // A new selection rebuilds every row, and the panel stays where it was scrolled.
    const auto place = viewport.getViewPositionY();
    // At 0 the check below would also pass if the rebuild had thrown the panel back to the top.
    ASSERT_GT (place, 0);
    panel.selectSample (0);
    EXPECT_EQ (viewport.getViewPositionY(), place);

    // This is a static shared by the whole process, so a button left set here would leak into
    // later tests.
    juce::ModifierKeys::currentModifiers = {};
    menu.removeFromDesktop();
}
}
