// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/SynthPanel/SynthEditorPanel.h"

#include "editors/EditorPageColour.h"
#include "editors/Panels/FollowedTree.h"
#include "editors/Rows/ChoiceRowValue.h"
#include "editors/Rows/PresetPropertyValue.h"
#include "editors/Rows/PropertyRowRecipe.h"
#include "editors/Rows/SliderRows.h"
#include "editors/SynthPanel/SynthEditorSections.h"
#include "editors/SynthPanel/SynthToggleRows.h"

#include "shell/Engine/AudioModuleManager.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

// Builds property rows from the tables in SynthEditorSections and binds them to one preset tree
// with the shared undo manager. A new preset or engine leads to a full rebuild, in which the open
// state of each section is carried over by title. User actions on rows travel through
// raiseParameterClicked or the choice callback to the owner, while the values themselves are
// written by the bound rows. The hybrid rows bypass the tree and call the engine, and a change of
// the synth switch in the tree is passed on to the engine's render mode. Remembered states are
// loaded first so that the first build can apply them.
SynthEditorPanel::SynthEditorPanel()
{
    loadSectionState();

    expandAllButton.onClick = [this] { setAllSectionsOpen (true); };
    collapseAllButton.onClick = [this] { setAllSectionsOpen (false); };

    addAndMakeVisible (expandAllButton);
    addAndMakeVisible (collapseAllButton);
    addAndMakeVisible (propertyPanel);
    setOpaque (true);
}

SynthEditorPanel::~SynthEditorPanel()
{
    if (presetState.isValid())
        presetState.removeListener (this);

    // The rows hold callbacks that capture this panel, so they are deleted while all its members
    // still exist.
    propertyPanel.clear();
}

juce::File SynthEditorPanel::getSectionStateFile()
{
    return SectionStateFile::getFile ("SynthEditor");
}

//==============================================================================
void SynthEditorPanel::setPresetState (const juce::ValueTree& presetTree)
{
    // The rows are bound to one particular tree, so they are recreated whenever the followed tree
    // has changed.
    if (FollowedTree::follow (presetState, presetTree, *this))
        rebuildPropertyPanel();
}

void SynthEditorPanel::setAudioModuleManager (AudioModuleManager* engine)
{
    // Must be set before the rebuild, because the new hybrid rows take a reference to this engine.
    // Without a preset there are no rows to replace.
    audioModuleManager = engine;

    if (presetState.isValid())
        rebuildPropertyPanel();
}

void SynthEditorPanel::rebuildPropertyPanel()
{
    // The user may have opened or closed sections by clicking their headers, so the states are
    // read back before clear() discards them. They are kept in memory here and not written to the
    // file.
    const auto shownTitles = propertyPanel.getSectionNames();

    for (int i = 0; i < shownTitles.size(); ++i)
        sectionOpenStates.set (shownTitles[i], propertyPanel.isSectionOpen (i));

    propertyPanel.clear();

    if (! presetState.isValid())
        return;

    // Sections are added in kind order and all have titles, so a section's index in the panel
    // equals its kind; openSectionForParameter relies on this.
    for (int kind = 0; kind < SynthEditorSections::numKinds; ++kind)
        propertyPanel.addSection (SynthEditorSections::getTitle (kind), createSectionRows (kind),
                                  SynthEditorSections::startsOpen (kind), -1, 0);

    const auto titles = propertyPanel.getSectionNames();

    // A title without a remembered state keeps the default that startsOpen gave it.
    for (int i = 0; i < titles.size(); ++i)
        if (sectionOpenStates.contains (titles[i]))
            propertyPanel.setSectionOpen (i, sectionOpenStates[titles[i]]);
}

juce::Array<juce::PropertyComponent*> SynthEditorPanel::createSectionRows (int kind)
{
    juce::Array<juce::PropertyComponent*> rows;
    const auto& table = SynthEditorSections::getRows (kind);

    for (size_t i = 0; i < table.size(); ++i)
    {
        // The panel takes ownership of the rows when the returned array is passed to addSection.
        rows.add (createRow (kind, i));

        // The hybrid rows follow "Synth Enabled".
        if (kind == SynthEditorSections::core && i == 0 && audioModuleManager != nullptr)
            addHybridRows (rows);
    }

    return rows;
}

juce::PropertyComponent* SynthEditorPanel::createRow (int kind, size_t rowIndex)
{
    using RowKind = SynthEditorSections::RowKind;

    // The reference stays valid because the tables are static and never change after they are
    // built.
    const auto& row = SynthEditorSections::getRows (kind)[rowIndex];
    const auto& property = row.property;
    const auto value = PresetPropertyValue::bind (presetState, property, VUndoManager::get());
    const auto& range = lParamRanges[(size_t) row.parameter];

    switch (row.kind)
    {
        case RowKind::powerToggle:
            return new PowerTogglePropertyComponent (value, row.label, [this, property] { raiseParameterClicked (property); });

        case RowKind::slider:
        {
            auto* slider = new ThumbSliderPropertyComponent (value, row.label, range.start, range.end, range.interval,
                                                             range.skew, false, row.suffix);
            connectSlider (slider->getSlider(), property);
            return slider;
        }

        case RowKind::envelope:
        {
            auto* slider = new BlockSliderPropertyComponent (value, row.label, range.start, range.end, range.interval,
                                                             range.skew, false);
            connectSlider (slider->getSlider(), property);
            return slider;
        }

        case RowKind::choice:
        {
            const auto& texts = lChoices[(size_t) row.parameter];
            juce::Array<juce::var> values;

            // The stored value is the position in the list or that position plus one: choosing the
            // third text stores 2, or 3 with indexPlusOne.
            for (int i = 0; i < texts.size(); ++i)
                values.add (row.values == SynthEditorSections::ChoiceValues::indexPlusOne ? i + 1 : i);

            auto* choice = new juce::ChoicePropertyComponent (ChoiceRowValue::guard (value, values), row.label, texts, values);
            attachChoiceCallback (*choice, onParameterClicked, property);
            return choice;
        }
    }

    // Reached only by a row kind that has no case above, so a new kind needs its own case here.
    jassertfalse;
    return nullptr;
}

void SynthEditorPanel::connectSlider (juce::Slider& slider, const juce::Identifier& property)
{
    // Reports the row as soon as it is grabbed, even if the value does not change. The property is
    // captured by value, so the callback does not depend on the caller's reference.
    slider.onDragStart = [this, property] { raiseParameterClicked (property); };

    // Only moves the user makes report the row; the slider still writes the property through
    // its value object.
    slider.onValueChange = [this, property, &slider]
    {
        // Changes that arrive from the tree, such as an undo, also fire this callback; without the
        // check they would count as clicks. Passing true includes a press on a child component of
        // the slider.
        if (slider.isMouseButtonDown (true))
            raiseParameterClicked (property);
    };
}

void SynthEditorPanel::raiseParameterClicked (const juce::Identifier& property)
{
    if (onParameterClicked)
        onParameterClicked (property);
}

//==============================================================================
void SynthEditorPanel::addHybridRows (juce::Array<juce::PropertyComponent*>& rows)
{
    rows.add (new HybridModePropertyComponent (*audioModuleManager, [this] { toggleHybridMode(); }));
    rows.add (new HybridMixPropertyComponent ([this] (float mix) { setHybridMix (mix); }));
}

void SynthEditorPanel::toggleHybridMode()
{
    // Reported under the synth switch's property, since the hybrid rows have no preset property of
    // their own.
    raiseParameterClicked (IDs::synthEnabled);

    if (audioModuleManager == nullptr)
        return;

    // Turning Hybrid off goes to the mode the preset's synth switch implies (Synth when on,
    // Sampler when off), never to a Synth mode that would play silence.
    audioModuleManager->setHybridModeEnabled (audioModuleManager->getRenderMode() != AudioModuleManager::hybrid);
}

void SynthEditorPanel::setHybridMix (float mix)
{
    raiseParameterClicked (IDs::synthEnabled);

    // The two levels always add up to 1: a mix of 0.25 passes 0.25 and 0.75.
    if (audioModuleManager != nullptr)
        audioModuleManager->setHybridParameters (true, mix, 1.0f - mix);
}

void SynthEditorPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears changes in child trees, so the tree is compared as well as the
    // property. Undo and redo of the switch arrive here too and keep the engine in step.
    if (property != IDs::synthEnabled || tree != presetState || audioModuleManager == nullptr)
        return;

    const auto enabled = static_cast<bool> (tree.getProperty (IDs::synthEnabled, false));
    // The current mode is passed in because the result depends on it as well as on the switch.
    audioModuleManager->setRenderMode (AudioModuleManager::deriveRenderMode (audioModuleManager->getRenderMode(), enabled));
}

//==============================================================================
void SynthEditorPanel::openSectionForParameter (const juce::String& parameterID)
{
    const auto kind = SynthEditorSections::findKindForParameter (parameterID);

    // An unknown parameter gives -1 and leaves the sections as they are. With no preset shown the
    // panel has no sections and the call has no effect.
    if (kind >= 0)
        propertyPanel.setSectionOpen (kind, true);
}

void SynthEditorPanel::setAllSectionsOpen (bool open)
{
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
    {
        // The titles come from the panel, so only sections now shown are updated; with no preset
        // the remembered states stay as they were.
        sectionOpenStates.set (titles[i], open);
        propertyPanel.setSectionOpen (i, open);
    }

    saveSectionState();
}

void SynthEditorPanel::loadSectionState()
{
    SectionStateFile::load (getSectionStateFile(), sectionOpenStates, SectionStateFile::OpenWhen::exactlyOne);
}

void SynthEditorPanel::saveSectionState()
{
    // Only remembered sections are lost when this fails; nothing to tell the user.
    (void) SectionStateFile::save (getSectionStateFile(), sectionOpenStates);
}

//==============================================================================
void SynthEditorPanel::paint (juce::Graphics& g)
{
    // The component is marked opaque, so paint has to cover its whole area; nothing behind it is
    // drawn.
    g.fillAll (editorPanelBackground);
}

void SynthEditorPanel::resized()
{
    // With the margin of 4, "Collapse All" starts at x = 110 (4 + 100 + 6) and the property panel
    // at y = 36 (4 + 28 + 4).
    auto area = getLocalBounds().reduced (4);

    auto topRow = area.removeFromTop (28);
    expandAllButton.setBounds (topRow.removeFromLeft (100));
    topRow.removeFromLeft (6);
    collapseAllButton.setBounds (topRow.removeFromLeft (100));

    area.removeFromTop (4);
    propertyPanel.setBounds (area);
}
