// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/SectionHeaderPropertyComponent.h"
#include "editors/Rows/SliderRows.h"
#include "editors/Sections/FXModuleSections.h"
#include "editors/Sections/SynthModuleSections.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace ModuleSectionsTests
{
using namespace AppTests;

namespace
{
    using Builder = std::function<juce::Array<juce::PropertyComponent*> (const juce::ValueTree&)>;

    // Gives a slider row's unit, or a marker text when the row is null or of another kind. The
    // marker keeps a wrong row apart from a slider with no unit, whose result is an empty string
    // and a valid one in the tests below.
    juce::String unitOf (juce::PropertyComponent* row)
    {
        auto* slider = dynamic_cast<ThumbSliderPropertyComponent*> (row);
        return slider != nullptr ? slider->getSlider().getTextValueSuffix() : juce::String ("<not a slider>");
    }
}

TEST (ModuleSections, EachSectionHasItsRows)
{
    struct Case
    {
        const char* section;
        // A std::function lets the synth and FX builders share one table; each takes the preset
        // its rows are to edit.
        Builder build;
        juce::StringArray names;
    };

    const Case cases[] = {
        { "OSC", SynthModuleSections::createOscillatorProperties,
          { "Synth Enabled", "Waveform", "Pulse Width", "Detune", "Unison", "Spread", "Phase", "Pan" } },
        { "LFO", SynthModuleSections::createLFOProperties, { "LFO Type", "LFO Rate", "LFO Depth", "LFO Routing" } },
        { "ARP", SynthModuleSections::createArpeggiatorProperties,
          { "Arp Mode", "Arp Speed", "Arp Octaves", "Arp Gate", "Arp Swing", "Arp Steps", "Arp Pattern" } },
        { "COMP", FXModuleSections::createCompressorProperties, { "Threshold", "Ratio", "Attack", "Release", "Makeup", "Mix" } },
        { "LIMITER", FXModuleSections::createLimiterProperties, { "Limiter" } },
        { "DRIVE", FXModuleSections::createDriveProperties, { "Drive Enabled", "Drive Amount", "Distortion", "Input Gain", "Output Gain" } },
        { "FILTER", FXModuleSections::createFilterProperties, { "Filter Type", "Cutoff" } },
        { "EQ", FXModuleSections::createEqualizerProperties, { "Low Gain", "Mid Gain", "High Gain" } },
        { "CHORUS", FXModuleSections::createChorusProperties, { "Mix", "Rate", "Depth" } },
        { "PHASER", FXModuleSections::createPhaserProperties, { "Mix", "Rate" } },
        { "DELAY", FXModuleSections::createDelayProperties, { "Mix", "Time", "Feedback", "Sync", "Division" } },
        { "REVERB", FXModuleSections::createReverbProperties, { "Mix", "Size", "Damping" } },
        { "VISUAL EQ", FXModuleSections::createVisualEQProperties, { "Enabled" } },
        { "MASTER", FXModuleSections::createMasterProperties, { "Master Gain" } },
    };

    const auto preset = createPresetState ("Sections");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.section);
        // The builders return raw pointers and no property panel takes the rows here, so they go
        // straight into OwnedRows.
        const OwnedRows rows (c.build (preset));
        // Compares names and order together, so moving a row fails just as dropping one does.
        EXPECT_EQ (rows.names(), c.names);
    }

    const OwnedRows components (SynthModuleSections::createComponentsProperties());
    // The groups follow one another as LFO, ARP and OSC with 4, 7 and 8 rows, so they start at 0,
    // 4 and 4 + 7 = 11. A row added to one group shifts the start of those after it.
    EXPECT_EQ (components.size(), 4 + 7 + 8);
    EXPECT_EQ (components[0]->getName(), "LFO Type");
    EXPECT_EQ (components[4]->getName(), "Arp Mode");
    EXPECT_EQ (components[11]->getName(), "Synth Enabled");
}

TEST (ModuleSections, SlidersCarryTheirRangesAndUnits)
{
    struct Case
    {
        const char* label;
        Builder build;
        const char* row;
        // A skew of 1 spreads values evenly along the slider, while one below 1 gives the low end
        // more travel. With 0.4 the middle of the cutoff slider is 20 + 19980 * 0.5^2.5, about
        // 3552 Hz, and not 10010.
        double minimum, maximum, interval, skew;
        const char* unit;
    };

    const Case cases[] = {
        { "pulse width", SynthModuleSections::createOscillatorProperties, "Pulse Width", 0, 100, 0.1, 1, "%" },
        { "detune", SynthModuleSections::createOscillatorProperties, "Detune", -100, 100, 0.1, 1, " cents" },
        { "phase", SynthModuleSections::createOscillatorProperties, "Phase", 0, 360, 1, 1, "\xc2\xb0" },
        { "pan", SynthModuleSections::createOscillatorProperties, "Pan", -100, 100, 0.1, 1, "" },
        { "lfo rate", SynthModuleSections::createLFOProperties, "LFO Rate", 0.001, 20, 0.001, 0.4, "Hz" },
        { "arp swing", SynthModuleSections::createArpeggiatorProperties, "Arp Swing", 0, 100, 0.1, 1, "%" },
        { "ratio", FXModuleSections::createCompressorProperties, "Ratio", 1, 30, 0.1, 1, ":1" },
        { "release", FXModuleSections::createCompressorProperties, "Release", 5, 5000, 0.1, 1, "ms" },
        { "cutoff", FXModuleSections::createFilterProperties, "Cutoff", 20, 20000, 1, 0.4, "Hz" },
        { "chorus rate", FXModuleSections::createChorusProperties, "Rate", 0, 20, 0.01, 0.4, "Hz" },
        { "delay time", FXModuleSections::createDelayProperties, "Time", 0, 3000, 1, 1, "ms" },
        { "master", FXModuleSections::createMasterProperties, "Master Gain", -60, 12, 0.1, 1, "dB" },
    };

    const auto preset = createPresetState ("Ranges");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const OwnedRows rows (c.build (preset));
        auto* row = rows.get<ThumbSliderPropertyComponent> (c.row);
        // Stops the test if the row is missing or is no slider, as the lines below dereference it.
        ASSERT_NE (row, nullptr);
        auto& slider = row->getSlider();
        // The tolerance leaves room for limits that pass through float: 0.4f read back as a double
        // is about 0.400000006, which an exact comparison with 0.4 would reject.
        EXPECT_NEAR (slider.getMinimum(), c.minimum, 1e-6);
        EXPECT_NEAR (slider.getMaximum(), c.maximum, 1e-6);
        EXPECT_NEAR (slider.getInterval(), c.interval, 1e-6);
        EXPECT_NEAR (slider.getSkewFactor(), c.skew, 1e-6);
        // The table holds units as UTF-8 and one of them is not plain ASCII. Building a
        // juce::String directly from such a char pointer is not allowed, hence the explicit
        // CharPointer_UTF8.
        EXPECT_EQ (slider.getTextValueSuffix(), juce::String (juce::CharPointer_UTF8 (c.unit)));
    }

    // The components section shows the LFO depth without its unit.
    const OwnedRows lfo (SynthModuleSections::createLFOProperties (preset));
    const OwnedRows components (SynthModuleSections::createComponentsProperties());
    EXPECT_EQ (unitOf (lfo.find ("LFO Depth")), "%");
    EXPECT_EQ (unitOf (components.find ("LFO Depth")), "");

    // The drive section's "Distortion" row is an inert title.
    const OwnedRows drive (FXModuleSections::createDriveProperties (preset));
    EXPECT_NE (drive.get<SectionHeaderPropertyComponent> ("Distortion"), nullptr);
}

TEST (ModuleSections, ChoiceRowsStoreTheirIndexWithUndo)
{
    // Declared ahead of the preset so that it outlives the tree whose edits it covers.
    ScopedUndoHistory history;
    auto preset = createPresetState ("Choices");

    struct Case
    {
        Builder build;
        const char* row;
        juce::Identifier property;
        int numChoices;
        // A zero-based index, so the largest valid one is numChoices - 1. Four cases pick exactly
        // that, such as 14 of the 15 divisions.
        int chosen;
    };

    const Case cases[] = {
        { SynthModuleSections::createOscillatorProperties, "Waveform", IDs::synthWaveform, 4, 1 },
        { SynthModuleSections::createOscillatorProperties, "Unison", IDs::synthUnison, 5, 4 },
        { SynthModuleSections::createArpeggiatorProperties, "Arp Gate", IDs::arpGate, 5, 3 },
        { SynthModuleSections::createArpeggiatorProperties, "Arp Steps", IDs::arpSteps, 8, 7 },
        { FXModuleSections::createDelayProperties, "Division", IDs::delayDivision, 15, 14 },
        { FXModuleSections::createFilterProperties, "Filter Type", IDs::filterType, 3, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        const OwnedRows rows (c.build (preset));
        auto* choice = rows.get<juce::ChoicePropertyComponent> (c.row);
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->getChoices().size(), c.numChoices);

        // Keeps a copy of the value, which the undo at the end of the pass has to bring back.
        const auto before = preset[c.property];
        // Starts an undo step for this choice alone. Without it the edit would join whatever step
        // was already open, and undoLast could take back more than the choice.
        VUndoManager::newTransaction ("Choose");
        selectChoice (*choice, c.chosen);
        // The type is checked apart from the value, because the cast on the next line would also
        // accept the text "1" or a 1.0.
        EXPECT_TRUE (preset[c.property].isInt());
        EXPECT_EQ ((int) preset[c.property], c.chosen);

        VUndoManager::undoLast();
        // Undoing also returns the preset to its earlier state for the next pass, since all cases
        // share one tree.
        EXPECT_TRUE (preset[c.property] == before);
    }

    const OwnedRows oscillator (SynthModuleSections::createOscillatorProperties (preset));
    // Ties the stored number to its label: the 1 chosen for Waveform in the table stands for
    // "Saw".
    EXPECT_EQ (oscillator.get<juce::ChoicePropertyComponent> ("Waveform")->getChoices()[1], "Saw");
}

TEST (ModuleSections, ComponentsSectionEditsOnlyItsOwnTree)
{
    auto preset = createPresetState ("Detached");
    // createCopy makes a separate tree. A plain assignment would share the node with preset, and
    // the comparison below would then hold whatever the rows had changed.
    const auto before = preset.createCopy();

    const OwnedRows components (SynthModuleSections::createComponentsProperties());
    components.get<ThumbSliderPropertyComponent> ("LFO Depth")->getSlider().setValue (80.0, juce::sendNotificationSync);
    selectChoice (*components.find ("Waveform"), 2);
    // The builder takes no preset, so the two edits above must stay within the set's own tree.
    EXPECT_TRUE (preset.isEquivalentTo (before));
    // Shows that the edit did take effect; otherwise an unchanged preset would prove nothing.
    EXPECT_NEAR (components.get<ThumbSliderPropertyComponent> ("LFO Depth")->getSlider().getValue(), 80.0, 1e-4);

    // Two calls give independent sets.
    const OwnedRows again (SynthModuleSections::createComponentsProperties());
    // The first set still exists and shows 80, so reading 0 here means the second call did not
    // reuse its tree.
    EXPECT_DOUBLE_EQ (again.get<ThumbSliderPropertyComponent> ("LFO Depth")->getSlider().getValue(), 0.0);
}

TEST (ModuleSections, ElementRowsLinkThroughThePageConnections)
{
    // The rows keep this address, as the check on connectionManager shows, so the manager is
    // declared before them and destroyed after them.
    ParameterConnectionManager manager;
    juce::ValueTree element ("KNOB");
    // The link row's component id is built from this number: 7 gives "comp_7".
    element.setProperty (IDs::compIndex, 7, nullptr);
    element.setProperty (IDs::x, "120", nullptr);

    const std::vector<DynamicLayerEntry> layers { { "Pad", 0, { { "OSC", "Oscillator 1", "OSC_layer_1" } } } };
    // Of the three builders only this one receives the layers, so the FX link row is expected to
    // have none.
    const OwnedRows synth (SynthModuleSections::createSynthComponentProperties (element, &manager, layers));
    const OwnedRows fx (FXModuleSections::createCanvasComponentProperties (element, &manager));
    const OwnedRows gui (FXModuleSections::createGUIComponentProperties (element, &manager));

    // Loops over pointers so that the three sets are checked alike without being copied.
    for (const auto* rows : { &synth, &fx, &gui })
    {
        EXPECT_EQ (rows->names(), juce::StringArray ({ "X", "Y", "Width", "Height", "Control Link" }));
        auto* link = rows->get<CategorizedChoicePropertyComponent> ("Control Link");
        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->connectionManager, &manager);
        EXPECT_EQ (link->componentID, "comp_7");
    }

    // The FX builders offer choice parameters only; the synth builder every one and the layers.
    auto* fxLink = fx.get<CategorizedChoicePropertyComponent> ("Control Link");
    const auto fxMenu = fxLink->createLinkMenu();
    EXPECT_NE (findMenuItem (fxMenu, "Filter Type"), nullptr);
    EXPECT_EQ (findMenuItem (fxMenu, "Filter Cutoff"), nullptr);
    EXPECT_NE (findMenuItem (fxMenu, "Preset Select"), nullptr);
    EXPECT_NE (findMenuItem (fxMenu, "No Link"), nullptr);
    EXPECT_TRUE (fxLink->dynamicLayers.empty());

    const auto synthMenu = synth.get<CategorizedChoicePropertyComponent> ("Control Link")->createLinkMenu();
    // "Filter Cutoff" is the item the FX menu must lack. Finding it here shows that the FX
    // builders leave it out by choice and that the name itself is right.
    EXPECT_NE (findMenuItem (synthMenu, "Filter Cutoff"), nullptr);
    EXPECT_NE (findMenuItem (synthMenu, "synthPulseWidth"), nullptr);

    // The position rows are four-character text rows over the element.
    auto* x = synth.get<juce::TextPropertyComponent> ("X");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getText(), "120");
    // The text row's label is its first child, and editing through it takes the same path as a
    // user's typing.
    auto* label = dynamic_cast<juce::Label*> (x->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->showEditor();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    // Empties the editor first because the limit counts the text already there: with "120" left in
    // place only one more character would fit.
    label->getCurrentTextEditor()->setText ({}, false);
    // Inserting at the caret applies the length limit, which setText would bypass. Five characters
    // go in, and the fifth is dropped.
    label->getCurrentTextEditor()->insertTextAtCaret ("12345");
    // Return commits the edit; until then the text exists only in the temporary editor and the
    // element still holds "120".
    label->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ (element[IDs::x].toString(), "1234");
}
}
