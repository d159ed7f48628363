// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Inspector/UIEditor.h"

#include "designer/Properties/ElementProperties.h"

#include "canvas/ElementBase/ElementKind.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Fills the designer's inspector with property rows for the element that the project tree
    // marks as selected, inside a scrolling viewport. A change of `selectedComp` on the GUI node,
    // or a direct request, raises `needsRefresh` and starts the timer. The tick stops the timer,
    // takes the flag and calls `refreshProperties`, which empties the panel and fills it again.
    // The node's type decides the element kind, and the kind picks both the row builder and the
    // section titles.
    constexpr int refreshPeriodMs = 50;
}

UIEditor::UIEditor (juce::ValueTree projectTree)
    : rootTree (projectTree),
      guiTree (projectTree.getChildWithName (IDs::GUI))
{
    // Listeners belong to this ValueTree handle, not to the shared node, so `guiTree` must not be
    // reassigned before the destructor removes the listener from it.
    guiTree.addListener (this);

    addAndMakeVisible (viewport);
    // The panel is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&panel, false);
    viewport.setScrollBarsShown (true, false);

    AppTheme::get().addListener (this);

    repaint();
    // The flag starts out true, but only this call starts the timer; the first rows therefore
    // appear at the first tick, not during construction.
    requestRefresh();
}

UIEditor::~UIEditor()
{
    guiTree.removeListener (this);
    AppTheme::get().removeListener (this);
    stopTimer();
    // The panel is declared before the viewport and so is destroyed after it; detaching it first
    // leaves the viewport no viewed component to deal with in its own destructor.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void UIEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears property changes of every node below GUI, so both the node and the
    // property are tested; otherwise each edit of an element would rebuild the rows.
    if (tree == guiTree && property == IDs::selectedComp)
        requestRefresh();
}

void UIEditor::requestRefresh()
{
    needsRefresh.store (true);

    // A running timer is left alone: starting it again would restart its countdown, and requests
    // arriving less than 50 ms apart could put the rebuild off without end.
    if (! isTimerRunning())
        startTimer (refreshPeriodMs);
}

void UIEditor::timerCallback()
{
    // Stopped before the rebuild, so that a request raised while the rows are being built can
    // start the timer again; stopping it afterwards would cancel that request's tick.
    stopTimer();

    if (needsRefresh.exchange (false))
        refreshProperties();
}

void UIEditor::refreshProperties()
{
    using namespace ElementProperties;

    // The panel owns its rows and deletes them here, so a pointer to a row must not be kept across
    // a refresh.
    panel.clear();
    // The index -1 appends each section after those already added, so the order of these calls is
    // the order on screen.
    panel.addSection ("Editor Settings", createEditorSettingsProperties (guiTree), true, -1, 0);
    panel.addSection ("GUI Settings", createGUISettingsProperties (guiTree, fileChooser), true, -1, 0);

    const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp);

    // With 5 children, a `selectedComp` of 5 reads child 4, while 0 and 6 both skip the element
    // sections.
    if (selected > 0 && selected <= guiTree.getNumChildren())
    {
        const auto node = guiTree.getChild (selected - 1);
        const auto label = getKindLabel (node);
        const auto set = createElementProperties (node);

        if (! set.general.isEmpty())
            panel.addSection (label + " - General", set.general, true, -1, 0);

        if (! set.style.isEmpty())
            panel.addSection (label + " - Style", set.style, true, -1, 0);

        if (! set.control.isEmpty())
            panel.addSection (label + " - Control", set.control, true, -1, 0);
    }

    // The new sections change the content height, so the panel has to be sized again for the
    // viewport to scroll over all of it.
    ++refreshCount;
    resized();
}

//==============================================================================
juce::ValueTree UIEditor::getSelectedPreset() const
{
    const auto instrument = rootTree.getChildWithName (IDs::INSTRUMENT);
    const auto wanted = TreeValues::getInt (instrument, IDs::selectedPresetIndex);
    int position = 0;

    // `position` advances only on PRESET nodes, because the type test comes first. With children
    // PRESET, another type, PRESET and a wanted index of 1, the third child is returned.
    for (const auto& child : instrument)
        if (child.hasType (IDs::PRESET) && position++ == wanted)
            return child;

    return {};
}

ElementPropertySet UIEditor::createElementProperties (const juce::ValueTree& node)
{
    using namespace ElementProperties;
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr)
        return {};

    switch (info->kind)
    {
        // Knob and fader rows receive the PRESET that is selected while they are being built.
        case ElementKind::knob:            return createKnobProperties (node, getSelectedPreset(), fileChooser);
        case ElementKind::fader:           return createFaderProperties (node, getSelectedPreset(), fileChooser);
        case ElementKind::button:          return createButtonProperties (node, fileChooser);
        case ElementKind::label:           return createLabelProperties (node);
        case ElementKind::dropDown:        return createDropDownProperties (node);
        case ElementKind::meter:           return createMeterProperties (node, fileChooser);
        case ElementKind::vuMeter:         return createVUMeterProperties (node, fileChooser);
        case ElementKind::analyzer:        return createAnalyzerProperties (node);
        case ElementKind::keyboard:        return createKeyboardProperties (node);
        case ElementKind::drumPad:         return createDrumPadProperties (node, fileChooser);
        case ElementKind::midiMeter:       return createMidiMeterProperties (node, fileChooser);
        case ElementKind::vendorButton:    return createVendorButtonProperties (node);
        case ElementKind::staticImage:     return createStaticImageProperties (node, fileChooser);
        case ElementKind::tabbedContainer: return createTabbedContainerProperties (node);
        case ElementKind::browser:         return createBrowserProperties (node, rootTree);
        case ElementKind::visualEQ:        return createVisualEQProperties (node);
        case ElementKind::panelContainer:  return createPanelContainerProperties (node);
        case ElementKind::led:             return {};
    }

    return {};
}

juce::String UIEditor::getKindLabel (const juce::ValueTree& node)
{
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr)
        return node.getType().toString();

    switch (info->kind)
    {
        case ElementKind::knob:            return "Knob";
        case ElementKind::fader:           return "Fader";
        case ElementKind::button:          return "Button";
        case ElementKind::dropDown:        return "Drop Down";
        case ElementKind::label:           return "Label";
        case ElementKind::meter:           return "Meter";
        case ElementKind::vuMeter:         return "VU Meter";
        case ElementKind::analyzer:        return "Analyzer";
        case ElementKind::keyboard:        return "Keyboard";
        case ElementKind::drumPad:         return "Drum Pad";
        case ElementKind::midiMeter:       return "Midi Meter";
        case ElementKind::vendorButton:    return "Vendor Button";
        case ElementKind::staticImage:     return "Static Image";
        case ElementKind::tabbedContainer: return "Tabbed Container";
        case ElementKind::panelContainer:  return "Panel Container";
        case ElementKind::browser:
            // A node without `browserMode` reads as "expansion", and any value other than "preset"
            // gives the expansion title.
            return TreeValues::getString (node, IDs::browserMode, "expansion") == "preset" ? "Preset Browser"
                                                                                           : "Expansion Browser";
        case ElementKind::visualEQ:
        case ElementKind::led:
            break;
    }

    return node.getType().toString();
}

//==============================================================================
void UIEditor::paint (juce::Graphics& g)
{
    g.fillAll (AppTheme::get().getColour (ThemeColour::cardBackground));
}

void UIEditor::resized()
{
    viewport.setBounds (getLocalBounds());

    // Twice: showing or hiding the scroll bar changes the width the rows get.
    for (int pass = 0; pass < 2; ++pass)
        panel.setBounds (0, 0, viewport.getMaximumVisibleWidth(), panel.getTotalContentHeight());

    secondPanel.setBounds (0, 0, viewport.getMaximumVisibleWidth(), secondPanel.getTotalContentHeight());
}

void UIEditor::themeChanged()
{
    // `paint` asks the theme for its colour each time, so a repaint is enough to pick up the new
    // one.
    repaint();
}
