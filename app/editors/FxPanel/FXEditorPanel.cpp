// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/FxPanel/FXEditorPanel.h"

#include "editors/EditorPageColour.h"
#include "editors/FxPanel/FXEditorSections.h"
#include "editors/FxPresets/FXChainPresetSave.h"
#include "editors/FxPresets/FXPresetsFolder.h"
#include "editors/Panels/FollowedTree.h"
#include "editors/Rows/PresetPropertyValue.h"
#include "editors/Rows/PropertyRowRecipe.h"
#include "editors/Rows/SliderRows.h"

#include "shell/Services/FileChooserService.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

// Shows the effect settings of one preset tree as collapsible sections and keeps track of which of
// them are open. A new tree leads to rebuildPropertyPanel(), which walks the FXEditorSections
// tables and has createRow() bind each row to the tree and the undo manager. Open states are
// loaded here, before any section exists, then captured before each rebuild and applied again
// after it. The position of a kind in shownSectionTypes is also its section index in the property
// panel, which openSectionForParameter() relies on. Saving and sending to the playground both
// start from the tree shown at that moment.
FXEditorPanel::FXEditorPanel()
{
    loadSectionState();

    for (int kind = 0; kind < FXEditorSections::numKinds; ++kind)
        shownSectionTypes.add (kind);

    addAndMakeVisible (propertyPanel);
    addAndMakeVisible (expandAllButton);
    addAndMakeVisible (collapseAllButton);

    expandAllButton.onClick = [this] { setAllSectionsOpen (true); };
    collapseAllButton.onClick = [this] { setAllSectionsOpen (false); };
    savePresetButton.onClick = [this] { saveCurrentFXChain(); };
    sendToPlaygroundButton.onClick = [this] { sendToPlayground(); };

    addAndMakeVisible (sendToPlaygroundButton);
    addAndMakeVisible (savePresetButton);

    onSaveFailed = [] (const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                FXChainPresetSave::dialogTitle, message);
    };

    setOpaque (true);
}

FXEditorPanel::~FXEditorPanel()
{
    if (presetState.isValid())
        presetState.removeListener (this);

    // The rows hold the click listeners: delete the rows first.
    propertyPanel.clear();
    clickListeners.clear();
}

juce::File FXEditorPanel::getSectionStateFile()
{
    return SectionStateFile::getFile ("FXEditor");
}

//==============================================================================
void FXEditorPanel::setPresetState (const juce::ValueTree& presetTree)
{
    if (FollowedTree::follow (presetState, presetTree, *this))
        rebuildPropertyPanel();
}

// Updates only the titles now in the panel. States loaded from the file therefore survive the
// first rebuild, when the panel is still empty, and so do those of a panel cleared for lack of a
// preset.
void FXEditorPanel::rememberOpenSections()
{
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
        sectionOpenStates.set (titles[i], propertyPanel.isSectionOpen (i));
}

void FXEditorPanel::rebuildPropertyPanel()
{
    // Has to come before clear(), since the open states are read from the sections that clear()
    // deletes.
    rememberOpenSections();

    propertyPanel.clear();
    clickListeners.clear();

    if (! presetState.isValid())
        return;

    for (auto kind : shownSectionTypes)
    {
        juce::Array<juce::PropertyComponent*> rows;
        const auto numRows = (int) FXEditorSections::getRows (kind).size();

        for (int row = 0; row < numRows; ++row)
            rows.add (createRow (kind, row));

        // Whether the effect is in use decides only the initial state: a DELAY section with mix 0
        // starts closed. The loop below overrides this for each title with a remembered state,
        // which after one filled rebuild means all of them.
        propertyPanel.addSection (FXEditorSections::getTitle (kind), rows,
                                  FXEditorSections::isActive (kind, presetState), -1, 0);
    }

    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
        if (sectionOpenStates.contains (titles[i]))
            propertyPanel.setSectionOpen (i, sectionOpenStates[titles[i]]);
}

// Expects a rowIndex below the size of getRows (sectionKind), as it is not checked here. The
// caller passes the returned row to the property panel, which then owns it.
juce::PropertyComponent* FXEditorPanel::createRow (int sectionKind, int rowIndex)
{
    using RowKind = FXEditorSections::RowKind;

    const auto& row = FXEditorSections::getRows (sectionKind)[(size_t) rowIndex];
    // The row's parameter number indexes instIDs, lParamRanges and lChoices alike, so those arrays
    // must keep the same order.
    const auto& property = instIDs[(size_t) row.parameter];
    auto* undoManager = VUndoManager::get();

    // Returned before a click listener is attached, which is how toggle rows stay out of connect
    // mode.
    if (row.kind == RowKind::toggle)
        return new juce::BooleanPropertyComponent (PresetPropertyValue::bind (presetState, property, undoManager),
                                                   row.label, {});

    juce::PropertyComponent* component = nullptr;

    if (row.kind == RowKind::slider)
    {
        const auto& range = lParamRanges[(size_t) row.parameter];
        auto* slider = new ThumbSliderPropertyComponent (PresetPropertyValue::bind (presetState, property, undoManager),
                                                         row.label, range.start, range.end, range.interval,
                                                         range.skew, false, row.suffix);
        // Copies the property but reaches the callback through the panel, so a handler assigned
        // after the rows were built is still called.
        slider->getSlider().onDragStart = [this, property]
        {
            if (onParameterClicked)
                onParameterClicked (property);
        };
        component = slider;
    }
    else
    {
        component = createPropertyRow (PropertyRowRecipe::choice (row.label, property, lChoices[(size_t) row.parameter]),
                                       presetState, undoManager);
        attachChoiceCallback (*component, onParameterClicked, property);
    }

    // addMouseListener() does not take ownership, so clickListeners keeps the object alive. The
    // true argument also delivers presses on child components, such as the slider inside the row.
    auto* listener = clickListeners.add (new ClickToConnectMouseListener (&onParameterClicked, property));
    component->addMouseListener (listener, true);
    return component;
}

//==============================================================================
void FXEditorPanel::openSectionForParameter (const juce::String& parameterID)
{
    const auto kind = FXEditorSections::findKindForParameter (parameterID);
    const auto index = shownSectionTypes.indexOf (kind);

    // A negative kind means that no keyword matched; a negative index means that the section is
    // not among those shown.
    if (kind < 0 || index < 0)
        return;

    propertyPanel.setSectionOpen (index, true);

    const auto titles = propertyPanel.getSectionNames();

    // Without a preset the panel has no sections and the title list is empty, so there is no title
    // to store a state under.
    if (index < titles.size())
        sectionOpenStates.set (titles[index], true);

    saveSectionState();
}

void FXEditorPanel::setAllSectionsOpen (bool open)
{
    const auto titles = propertyPanel.getSectionNames();

    for (int i = 0; i < titles.size(); ++i)
    {
        sectionOpenStates.set (titles[i], open);
        propertyPanel.setSectionOpen (i, open);
    }

    saveSectionState();
}

void FXEditorPanel::loadSectionState()
{
    SectionStateFile::load (getSectionStateFile(), sectionOpenStates, SectionStateFile::OpenWhen::notZero);
}

void FXEditorPanel::saveSectionState()
{
    // Only remembered sections are lost when this fails; nothing to tell the user.
    (void) SectionStateFile::save (getSectionStateFile(), sectionOpenStates);
}

//==============================================================================
void FXEditorPanel::saveCurrentFXChain()
{
    // The framework's chooser is created on first need and kept in a member, because the dialog
    // may still be open after this method returns. One set through setFileChooser() takes
    // precedence.
    if (fileChooser == nullptr && nativeFileChooser == nullptr)
        nativeFileChooser = FileChooserService::createNative();

    auto* chooser = fileChooser != nullptr ? fileChooser : nativeFileChooser.get();
    const auto folder = getFXPresetsFolder ("Velmora", {});

    chooser->chooseFileToSave (FXChainPresetSave::dialogTitle, folder.getChildFile (FXChainPresetSave::initialFileName),
                               FXChainPresetSave::filePattern,
                               [safeThis = juce::Component::SafePointer<FXEditorPanel> (this)] (const juce::File& chosen)
                               {
                                   // The SafePointer turns null if the panel is deleted while the
                                   // dialog is open, and the answer is then dropped.
                                   if (safeThis != nullptr)
                                       safeThis->writeChosenFile (chosen);
                               });
}

void FXEditorPanel::writeChosenFile (const juce::File& chosen)
{
    // Checked when the answer arrives: if another preset was set while the dialog was open, that
    // one is written.
    if (chosen == juce::File() || ! presetState.isValid())
        return;

    const auto result = FXChainPresetSave::write (presetState, chosen);

    if (result.failed() && onSaveFailed)
        onSaveFailed (result.getErrorMessage());
}

void FXEditorPanel::sendToPlayground()
{
    if (! presetState.isValid() || ! onSendToPlayground)
        return;

    // The receiver gets a deep copy, so its edits do not reach the preset. The fallback name
    // applies only when the property is absent; an empty name is passed on as it is.
    onSendToPlayground (presetState.createCopy(), presetState.getProperty (IDs::name, "Untitled FX").toString(), true);
}

//==============================================================================
void FXEditorPanel::paint (juce::Graphics& g)
{
    g.fillAll (editorPanelBackground);
}

void FXEditorPanel::resized()
{
    auto area = getLocalBounds();

    auto topRow = area.removeFromTop (juce::jmin (28, juce::jmax (0, area.getHeight())));
    // The width is read before the assignment takes effect: a row 460 wide becomes 452 wide
    // starting at 4, leaving 4 free on either side.
    topRow = topRow.withTrimmedLeft (4).withWidth (juce::jmax (0, topRow.getWidth() - 8));
    expandAllButton.setBounds (topRow.removeFromLeft (juce::jmin (100, topRow.getWidth())));
    topRow.removeFromLeft (6);
    collapseAllButton.setBounds (topRow.removeFromLeft (100));

    area.removeFromTop (4);
    // Taken from the bottom up, so this button lies below "Save Preset". At a height of 600 the
    // two take 570 to 600 and 540 to 570, and the property panel gets 32 to 540.
    sendToPlaygroundButton.setBounds (area.removeFromBottom (30));
    savePresetButton.setBounds (area.removeFromBottom (30));
    propertyPanel.setBounds (area);
}
