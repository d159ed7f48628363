// SPDX-License-Identifier: GPL-3.0-or-later
// How the face's controls are bound: link ids (legacy numbers too), host parameters in both
// directions, layer links, and the drop-downs' three kinds.
#include "FaceTestFixture.h"

#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"

namespace ControlBindingTests
{
using namespace Velmora::Testing;

namespace
{
    using ControlBinding = FaceFixture;

    // Each fixture test builds a face as a value tree, loads it in a project into a processor and
    // opens a VView on it, then compares three places: the control, the host parameter and the
    // current preset's tree. A value set on a control is expected in the other two, and a value
    // set on the parameter is expected back on the control. Layer links without a host parameter
    // skip the middle step and go straight to the layer's tree. The link id lookups are static, so
    // their test needs no processor.
    float parameterValue (VelmorAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.parameters.getParameter (id);
        // The parameter holds a value from 0 to 1, which is converted to the units the tests use.
        // An unknown id gives a number far from the values tested here, so the comparison fails
        // instead of reading through null.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : -12345.0f;
    }

    juce::ValueTree currentPresetTree (VelmorAudioProcessor& p)
    {
        auto* preset = p.getCurrentPreset();
        return preset != nullptr ? preset->getPresetState() : juce::ValueTree();
    }
}

TEST (ControlBindingIds, LegacyNumbersResolveToTheirLinkNames)
{
    struct Case { const char* id; const char* expected; };
    // Leading zeros are accepted: "007" is read as 7. Numbers without a link name (31, 36), a
    // number too large for an int, a negative one and digits split by a space come back unchanged.
    const Case cases[] = { { "13", "Filter Cutoff" }, { "2", "Attack" }, { "007", "LFO Rate" }, { "0", "Synth Mode" },
                           { "33", "L Out" },         { "31", "31" },     { "36", "36" },         { "99999999999999999999", "99999999999999999999" },
                           { "-1", "-1" },            { "Attack", "Attack" }, { "", "" },       { "1 3", "1 3" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (VView::resolveParameterID (c.id), c.expected);
    }

    // A link name maps to its parameter's identifier. Text that is already an identifier, or that
    // names a layer setting, passes through unchanged, so callers may hand in either form.
    EXPECT_EQ (VView::getCanonicalParameterID ("Filter Cutoff"), instIDs[(size_t) lFilterCutoff].toString());
    EXPECT_EQ (VView::getCanonicalParameterID ("filterCutoff"), "filterCutoff");
    EXPECT_EQ (VView::getCanonicalParameterID ("Layer 2 Gain"), "Layer 2 Gain");
}

TEST_F (ControlBinding, KnobsAndFadersMoveTheirParameterAndFollowIt)
{
    auto gui = makeGui();
    gui.appendChild (knob ("Delay Mix"), nullptr);                                                    // link name
    gui.appendChild (knob ("13"), nullptr);                                                           // legacy number
    gui.appendChild (createCustomFaderState (0, 0, 300, 10, 30, 150, "cap", {}, "Attack", false), nullptr);
    gui.appendChild (knob ("No Such Parameter"), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    ASSERT_EQ (view.getKnobs().size(), 3u);
    ASSERT_EQ (view.getFaders().size(), 1u);
    // Four controls give three attachments, because the knob linked to "No Such Parameter" gets
    // none.
    EXPECT_EQ (view.getNumSliderAttachments(), 3);

    // The first value is set through the control and the second through the host. They differ so
    // that the second check cannot pass on what the first left behind: Filter Cutoff goes to 1000,
    // then has to follow to 5000, within 1 percent.
    struct Case { juce::Slider* slider; const char* link; float first, second; };
    const Case cases[] = { { view.getKnobs()[0].get(), "Delay Mix", 40.0f, 75.0f },
                           { view.getKnobs()[1].get(), "Filter Cutoff", 1000.0f, 5000.0f },
                           { view.getFaders()[0].get(), "Attack", 0.5f, 2.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        const auto id = VView::getCanonicalParameterID (c.link);
        auto* parameter = processor->parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr);

        // The control shows the parameter's range: dragging it sets the parameter, which
        // writes the current preset.
        c.slider->setValue (c.first, juce::sendNotificationSync);
        // Lets work waiting on the message queue run before the parameter and the preset are read.
        pump();
        EXPECT_NEAR (parameterValue (*processor, id), c.first, c.first * 0.01f);
        EXPECT_NEAR (TreeValues::getFloat (currentPresetTree (*processor), juce::Identifier (id)), c.first, c.first * 0.01f);

        // A host change moves the control.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.second));
        pump();
        EXPECT_NEAR (c.slider->getValue(), c.second, c.second * 0.01f);
    }

    // Unbound, but shown and usable.
    EXPECT_TRUE (view.getKnobs()[2]->isVisible());
    EXPECT_EQ (view.getKnobs()[2]->getName(), "Knob: No Such Parameter (Layer: false)");
}

TEST_F (ControlBinding, LayerLinksWriteTheirLayer)
{
    auto project = projectWith (makeGui());
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);

    // The first layer is looked up anew on each pass, so removing children never skips one. The
    // preset has to start without layers for the indexes below to match the ones appended here.
    while (preset.getChildWithName (IDs::LAYER).isValid())
        preset.removeChild (preset.getChildWithName (IDs::LAYER), nullptr);

    for (int i = 0; i < 10; ++i)
        preset.appendChild (createLayerState (i, "Layer " + juce::String (i)), nullptr);

    // The ten layers were appended in a row, so the first one's index plus 9 is layer 9, whatever
    // other children stand before them. Its pan of 25 is the starting value checked once the view
    // is open.
    preset.getChild (preset.indexOf (preset.getChildWithName (IDs::LAYER)) + 9).setProperty (IDs::layerPan, 25.0, nullptr);

    // "value" is what the knob is set to and "stored" is what the layer has to hold afterwards.
    // The rows depend on their order: the second sets -3 but expects the -6 that the first row
    // wrote to the same gain.
    struct Case { const char* link; int layer; juce::Identifier property; const char* parameter; double value; double stored; };
    const Case cases[] = {
        { "Layer 0 Gain", 0, IDs::layerGain, "Layer 0 Gain", -6.0, -6.0 },
        { "Layer 0 Volume", 0, IDs::layerGain, "", -3.0, -6.0 },               // names no parameter: moves nothing
        { "Layer 3 Release Pct", 3, IDs::releasePct, "Layer 3 Release Pct", 40.0, 40.0 },
        { "Layer 9 Pan", 9, IDs::layerPan, "", -30.0, -30.0 },                 // no host parameter: written directly
        { "Layer 9 Volume", 9, IDs::layerGain, "", -9.0, -9.0 },               // unknown setting name: gain
    };

    auto gui = project.getChildWithName (IDs::GUI);

    // Knobs are added in the order of the rows, so knob i belongs to cases[i], and the extra one
    // for layer 12 is at index 5.
    for (const auto& c : cases)
        gui.appendChild (knob (c.link, 10, 10, true), nullptr);

    gui.appendChild (knob ("Layer 12 Pan", 10, 10, true), nullptr);      // the preset has no such layer

    auto processor = load (project);
    VView view (*processor);
    ASSERT_EQ (view.getKnobs().size(), 6u);
    // Only "Layer 0 Gain" and "Layer 3 Release Pct" name a host parameter.
    EXPECT_EQ (view.getNumSliderAttachments(), 2);

    // Layers without a host parameter start from the layer's value.
    EXPECT_DOUBLE_EQ (view.getKnobs()[3]->getValue(), 25.0);

    // Fetches the current preset anew on each call and counts only its LAYER children, so children
    // of other types do not shift the index. With too few layers it returns an invalid tree.
    const auto layerTree = [&processor] (int layer)
    {
        auto presetTree = currentPresetTree (*processor);
        int seen = 0;

        for (const auto& child : presetTree)
            if (child.hasType (IDs::LAYER) && seen++ == layer)
                return child;

        return juce::ValueTree();
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.link);
        auto& slider = *view.getKnobs()[i];
        const auto hasParameter = juce::String (c.parameter).isNotEmpty();
        // The name carries the link for layers 0 to 7 only. A knob for layer 9 is called "Knob:
        // (Layer: true)", with the link left empty between two spaces.
        EXPECT_EQ (slider.getName(), "Knob: " + juce::String (c.layer < 8 ? c.link : "") + " (Layer: true)");

        slider.setValue (c.value, juce::sendNotificationSync);
        pump();
        EXPECT_NEAR (TreeValues::getDouble (layerTree (c.layer), c.property), c.stored, 0.05);

        if (hasParameter)
        {
            EXPECT_NEAR (parameterValue (*processor, c.parameter), c.value, 0.05);
        }
    }

    view.getKnobs()[5]->setValue (50.0, juce::sendNotificationSync);   // nothing to write, nothing breaks
}

TEST_F (ControlBinding, LayerPitchShiftKnobsUseTheLayerTablesRangeAndKeepStoredValuesUntilMoved)
{
    auto project = projectWith (makeGui());
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);

    while (preset.getChildWithName (IDs::LAYER).isValid())
        preset.removeChild (preset.getChildWithName (IDs::LAYER), nullptr);

    // Layer 9 has no host parameter; both store semitones beyond the knobs' range of 0 to 1.
    for (int i = 0; i < 11; ++i)
        preset.appendChild (createLayerState (i, "Layer " + juce::String (i)), nullptr);

    const auto firstLayer = preset.indexOf (preset.getChildWithName (IDs::LAYER));
    preset.getChild (firstLayer + 9).setProperty (IDs::pitchShift, 7.0, nullptr);
    // 500 lies far beyond the knob's maximum of 1, so a value written back at opening would show
    // up as a changed number.
    preset.getChild (firstLayer + 10).setProperty (IDs::pitchShift, 500.0, nullptr);

    auto gui = project.getChildWithName (IDs::GUI);

    for (const auto* link : { "Layer 1 Pitch Shift", "Layer 9 Pitch Shift", "Layer 10 Pitch Shift" })
        gui.appendChild (knob (link, 10, 10, true), nullptr);

    auto processor = load (project);
    VView view (*processor);
    ASSERT_EQ (view.getKnobs().size(), 3u);

    auto* hostParameter = processor->parameters.getParameter ("Layer 1 Pitch Shift");
    ASSERT_NE (hostParameter, nullptr);
    // The layer with a host parameter sets the measure: the knobs of layers 9 and 10, which have
    // none to take a range from, have to show the same 0 to 1.
    const auto hostRange = hostParameter->getNormalisableRange();
    EXPECT_EQ (hostRange.start, 0.0f);
    EXPECT_EQ (hostRange.end, 1.0f);

    for (const auto& knobControl : view.getKnobs())
    {
        SCOPED_TRACE (knobControl->getName());
        EXPECT_DOUBLE_EQ (knobControl->getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (knobControl->getMaximum(), 1.0);
    }

    // Opening the face writes nothing back: the stored semitones stay.
    pump();
    // A ValueTree is a handle on shared data. This one is taken before the knob is turned and read
    // again after, so the final check also relies on the layer being changed in place and not
    // replaced. A slider limits what it shows to its range, so a write-back would have turned 7
    // into 1.
    auto currentLayers = currentPresetTree (*processor);
    const auto currentFirst = currentLayers.indexOf (currentLayers.getChildWithName (IDs::LAYER));
    EXPECT_DOUBLE_EQ ((double) currentLayers.getChild (currentFirst + 9)[IDs::pitchShift], 7.0);
    EXPECT_DOUBLE_EQ ((double) currentLayers.getChild (currentFirst + 10)[IDs::pitchShift], 500.0);

    // Turning the knob writes its value into its layer.
    view.getKnobs()[1]->setValue (0.5, juce::sendNotificationSync);
    pump();
    EXPECT_DOUBLE_EQ ((double) currentLayers.getChild (currentFirst + 9)[IDs::pitchShift], 0.5);
}

TEST_F (ControlBinding, DropDownsSelectPresetsOrParameterChoices)
{
    auto gui = makeGui();
    gui.appendChild (createCustomDropDownState (0, 0, 10, 10, 120, 24, "ffffffff", "263238", "ff8e989b", "ffffffff",
                                                "Preset Select"), nullptr);
    gui.appendChild (createCustomDropDownState (1, 0, 10, 50, 120, 24, "ffffffff", "263238", "ff8e989b", "ffffffff",
                                                "Synth Mode"), nullptr);
    gui.appendChild (createCustomDropDownState (2, 0, 10, 90, 120, 24, "ffffffff", "263238", "ff8e989b", "ffffffff",
                                                "Nothing Here"), nullptr);
    gui.appendChild (createCustomDropDownState (3, 0, 10, 130, 120, 24, "ffffffff", "263238", "ff8e989b", "ffffffff",
                                                ""), nullptr);

    auto processor = load (projectWith (gui));
    VView view (*processor);
    const auto& dropDowns = view.getDropDowns();
    ASSERT_EQ (dropDowns.size(), 4u);

    // The preset selector lists the presets and shows the current one.
    EXPECT_EQ (dropDowns[0]->getNumItems(), 2);
    // Item indexes start at 0, so "Bright" is the second preset, while the text shown is that of
    // the current one, "Warm".
    EXPECT_EQ (dropDowns[0]->getItemText (1), "Bright");
    EXPECT_EQ (dropDowns[0]->getText(), "Warm");

    // A choices drop-down is bound to its parameter in both directions.
    EXPECT_EQ (view.getNumComboBoxAttachments(), 1);
    EXPECT_EQ (dropDowns[1]->getNumItems(), lChoices[(size_t) lSynthMode].size());
    const auto id = instIDs[(size_t) lSynthMode].toString();
    // The index equals the parameter's choice value, so the third item has to give 2. JUCE's item
    // ids cannot be 0 and would not match in this way.
    dropDowns[1]->setSelectedItemIndex (2, juce::sendNotificationSync);
    pump();
    EXPECT_EQ (juce::roundToInt (parameterValue (*processor, id)), 2);
    auto* parameter = processor->parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
    pump();
    EXPECT_EQ (dropDowns[1]->getSelectedItemIndex(), 1);

    // No parameter: the link id itself; no link and not the first drop-down: "Select".
    EXPECT_EQ (dropDowns[2]->getNumItems(), 1);
    EXPECT_EQ (dropDowns[2]->getText(), "Nothing Here");
    EXPECT_EQ (dropDowns[3]->getText(), "Select");

    // Six-digit colour texts are transparent.
    EXPECT_EQ (dropDowns[0]->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00263238));
}
}
