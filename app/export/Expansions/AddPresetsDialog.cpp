// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/AddPresetsDialog.h"

#include "export/Expansions/CreateExpansionDialog.h"

#include "Parameters/Expansion.h"
#include "Parameters/InstrumentParameters.h"

// Builds a form with one toggle per preset name and turns the ticks into a list of positions for
// `onAdd`. A toggle's index in `presetToggles` stands for the preset's position, so the toggles
// must stay in the order in which the names came. Both add buttons pass positions and the skin
// choice to the callback and neither closes the form; that is left to whoever set `onAdd`. The
// final setSize call triggers resized(), so the toggles have to exist by then.
AddPresetsDialog::AddPresetsDialog (Expansion* pack, InstrumentParameters& instrumentParameters)
    : parameters (instrumentParameters)
{
    title.setText ("Add presets to: " + (pack != nullptr ? pack->name : juce::String()), juce::dontSendNotification);
    title.setFont (juce::Font (16.0f));
    addAndMakeVisible (title);

    for (const auto& name : parameters.getPresetNames())
        content.addAndMakeVisible (presetToggles.add (new juce::ToggleButton (name)));

    // False because `content` is a member of this form: the viewport shows it but must not delete
    // it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    skinToggle.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (skinToggle);

    addSelectedButton.onClick = [this]
    {
        if (! onAdd)
            return;

        juce::Array<int> chosen;

        // Ticking the first and third toggles gives {0, 2}. With nothing ticked the empty list is
        // still handed over, so the skin can be added alone.
        for (int i = 0; i < presetToggles.size(); ++i)
            if (presetToggles[i]->getToggleState())
                chosen.add (i);

        onAdd (chosen, skinToggle.getToggleState());
    };

    addAllButton.onClick = [this]
    {
        if (! onAdd)
            return;

        // Counted now: the project may have gained or lost presets since the list was made.
        juce::Array<int> all;

        for (int i = 0; i < parameters.getNumPresets(); ++i)
            all.add (i);

        onAdd (all, skinToggle.getToggleState());
    };

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    for (auto* button : { &addSelectedButton, &addAllButton, &closeButton })
        addAndMakeVisible (button);

    setSize (400, 400);
}

void AddPresetsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (CreateExpansionDialog::backgroundArgb));
}

void AddPresetsDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    area.removeFromTop (juce::jmin (8, area.getHeight()));

    auto buttons = area.removeFromBottom (juce::jmin (40, area.getHeight()));
    closeButton.setBounds (buttons.removeFromRight (juce::jmin (80, buttons.getWidth())));
    buttons.removeFromRight (juce::jmin (8, buttons.getWidth()));
    addAllButton.setBounds (buttons.removeFromRight (juce::jmin (120, buttons.getWidth())));
    buttons.removeFromRight (juce::jmin (8, buttons.getWidth()));
    addSelectedButton.setBounds (buttons.removeFromRight (juce::jmin (120, buttons.getWidth())));

    skinToggle.setBounds (area.removeFromBottom (juce::jmin (28, area.getHeight())));
    area.removeFromBottom (juce::jmin (8, area.getHeight()));

    viewport.setBounds (area);
    // At the default 400 by 400 the viewport is 368 by 254, so the rows are 358 wide and 10 pixels
    // stay free for the scroll bar. Ten rows need 260 pixels, so the tenth is the first that makes
    // the list scroll.
    const auto width = juce::jmax (0, viewport.getWidth() - 10);

    for (int i = 0; i < presetToggles.size(); ++i)
        presetToggles[i]->setBounds (0, 26 * i, width, 24);

    content.setSize (width, 26 * presetToggles.size());
}
