// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Properties/PropertiesMenu.h"

#include "mapping/Properties/CollapsibleSectionHeaderPropertyComponent.h"
#include "mapping/Properties/MappingSectionRows.h"

#include "editors/Rows/ValidatedTextPropertyComponent.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"

// Shows the rows of the instrument, its current preset and the chosen layer and sample in one
// scrolling panel. A request for new rows sets a flag and starts a short timer, whose callback
// rebuilds the whole panel, so a burst of requests costs one rebuild. Rebuilding deletes the old
// rows, so open sections are kept by name, folded sub-sections by title, and the scroll position
// is carried over. The constructor queues the first build instead of running it.
PropertiesMenu::PropertiesMenu (InstrumentParameters& instrumentToShow)
    : instrument (instrumentToShow)
{
    setOpaque (true);

    expandAllButton.onClick = [this] { setAllSectionsCollapsed (false); };
    collapseAllButton.onClick = [this] { setAllSectionsCollapsed (true); };

    addAndMakeVisible (expandAllButton);
    addAndMakeVisible (collapseAllButton);
    addAndMakeVisible (viewport);

    // The false keeps the viewport from deleting the panel, which belongs to this component.
    viewport.setViewedComponent (&panel, false);
    viewport.setScrollBarsShown (true, false);

    // A ValueTree listener also hears property changes in the nodes below, so one registration on
    // the root is enough.
    instrument.instrumentState.addListener (this);
    requestRebuild();
}

PropertiesMenu::~PropertiesMenu()
{
    stopTimer();
    instrument.instrumentState.removeListener (this);
}

void PropertiesMenu::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The sample sliders take their maximum from this property when built, so a new length needs
    // new rows.
    if (property == IDs::sampleLength)
        requestRebuild();
}

void PropertiesMenu::requestRebuild()
{
    needsRebuild = true;

    // A running timer is not restarted, so steady requests cannot keep pushing the rebuild back.
    if (! isTimerRunning())
        startTimer (50);
}

void PropertiesMenu::timerCallback()
{
    stopTimer();

    // Clears the flag before rebuilding, and does nothing if a direct rebuild has already answered
    // the request.
    if (needsRebuild.exchange (false))
        rebuild();
}

void PropertiesMenu::rememberOpenSections()
{
    const auto names = panel.getSectionNames();

    // Before the first build the panel has no sections, so nothing is stored and
    // restoreOpenSections leaves them open as added.
    for (int i = 0; i < names.size(); ++i)
        openSections[names[i]] = panel.isSectionOpen (i);
}

void PropertiesMenu::restoreOpenSections()
{
    const auto names = panel.getSectionNames();

    for (int i = 0; i < names.size(); ++i)
        if (const auto found = openSections.find (names[i]); found != openSections.end())
            panel.setSectionOpen (i, found->second);
}

void PropertiesMenu::addPresetSection (const juce::ValueTree& presetTree, bool wireHeaders)
{
    auto rows = MappingSectionRows::createPresetSettingsRows (presetTree);

    // Without a preset the headers stay unwired and all rows are shown.
    if (wireHeaders)
    {
        juce::Array<juce::PropertyComponent*> shown;
        // With only "SYNTH OSCILLATOR" folded, its header is kept, its six rows are deleted, and
        // the "FX" header turns skip off again.
        bool skip = false;

        for (auto* row : rows)
        {
            if (auto* header = dynamic_cast<CollapsibleSectionHeaderPropertyComponent*> (row))
            {
                const auto title = header->getName();
                const auto found = collapsedSubsections.find (title);
                header->collapsed = found != collapsedSubsections.end() && found->second;
                header->repaint();
                header->onToggle = [this] (const juce::String& toggledTitle, bool isCollapsed)
                {
                    collapsedSubsections[toggledTitle] = isCollapsed;
                    rebuild(); // deletes the header that called: nothing may follow
                };

                skip = header->collapsed;
                shown.add (header);
            }
            else if (skip)
            {
                // This row never reaches the panel, so nothing else would delete it.
                delete row;
            }
            else
            {
                shown.add (row);
            }
        }

        rows = shown;
    }

    panel.addSection ("PRESET SETTINGS", rows, true);
}

void PropertiesMenu::rebuild()
{
    rebuildRows (true);
}

void PropertiesMenu::rebuildRows (bool rememberSections)
{
    // This rebuild answers any request still waiting for the timer.
    needsRebuild = false;

    if (rememberSections)
        rememberOpenSections();

    // A new selection keeps the panel where the user scrolled it, instead of its top.
    const auto scrolledTo = viewport.getViewPosition();

    // Reset first, because panel.clear() deletes the row it points to.
    pluginNameRow = nullptr;
    panel.clear();

    const auto pluginRows = MappingSectionRows::createPluginSettingsRows (instrument.instrumentState);

    if (! pluginRows.isEmpty())
        pluginNameRow = dynamic_cast<ValidatedTextPropertyComponent*> (pluginRows.getFirst());

    panel.addSection ("PLUGIN SETTINGS", pluginRows, true);

    if (auto* preset = instrument.getCurrentPreset())
    {
        addPresetSection (preset->presetState, true);

        // A negative layerIndex shows layer 0. sampleIndex is passed on as it is, and a null
        // sample gives rows on an invalid tree.
        if (auto* layer = preset->getLayerParameters (juce::jmax (0, layerIndex)))
        {
            panel.addSection ("LAYER SETTINGS", MappingSectionRows::createLayerSettingsRows (layer->layerState), true);

            auto* sample = layer->getSampleParameters (sampleIndex);
            panel.addSection ("SAMPLE SETTINGS",
                              MappingSectionRows::createSampleSettingsRows (sample != nullptr ? sample->sampleState
                                                                                              : juce::ValueTree()),
                              true);
        }
        else
        {
            panel.addSection ("LAYER SETTINGS", MappingSectionRows::createLayerSettingsRows ({}), true);
            panel.addSection ("SAMPLE SETTINGS", MappingSectionRows::createSampleSettingsRows ({}), true);
        }
    }
    else
    {
        addPresetSection ({}, false);
        panel.addSection ("LAYER SETTINGS", MappingSectionRows::createLayerSettingsRows ({}), true);
        panel.addSection ("SAMPLE SETTINGS", MappingSectionRows::createSampleSettingsRows ({}), true);
    }

    // The order matters: resized() takes the panel's height from the sections now open, and the
    // viewport limits a scroll position to the content's size, so scrolling comes last.
    restoreOpenSections();
    resized();
    viewport.setViewPosition (scrolledTo);
}

void PropertiesMenu::setAllSectionsCollapsed (bool shouldBeCollapsed)
{
    // Sub-sections and sections live in separate maps with opposite senses: true means folded in
    // the first and open in the second.
    for (const auto& title : MappingSectionRows::getPresetSubsectionTitles())
        collapsedSubsections[title] = shouldBeCollapsed;

    for (const auto& name : panel.getSectionNames())
        openSections[name] = ! shouldBeCollapsed;

    // The states just chosen win over the ones on screen, which a plain rebuild would keep.
    rebuildRows (false);
}

void PropertiesMenu::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PropertiesMenu::resized()
{
    auto area = getLocalBounds().reduced (4);

    auto buttonRow = area.removeFromTop (juce::jmin (28, area.getHeight()));
    expandAllButton.setBounds (buttonRow.removeFromLeft (juce::jmin (100, buttonRow.getWidth())));
    buttonRow.removeFromLeft (6);
    collapseAllButton.setBounds (buttonRow.removeFromLeft (juce::jmin (100, buttonRow.getWidth())));

    area.removeFromTop (4);
    viewport.setBounds (area);
    // Follows viewport.setBounds because the visible width depends on it; the full content height
    // gives the viewport something to scroll.
    panel.setBounds (0, 0, viewport.getMaximumVisibleWidth(), panel.getTotalContentHeight());
}
