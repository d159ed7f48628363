// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Fx/FXEditor.h"

#include "editors/EditorPageColour.h"
#include "editors/Sections/ComponentRows.h"
#include "editors/Sections/FXModuleSections.h"

#include "shell/Neighbours/GuiDesignerPage.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"

namespace
{
    using Builder = juce::Array<juce::PropertyComponent*> (*) (const juce::ValueTree&);

    // Ties a module type to the section title shown for it and to the function that builds its
    // rows. Such a function takes the preset's tree and returns raw row pointers, which the
    // property panel owns once they are passed to addSection().
    struct ModuleSectionEntry
    {
        const char* moduleType;
        const char* title;
        Builder build;
    };

    // Searched from the top by showModuleProperties(). The first column must match, letter for
    // letter, the module types that getModuleEntries() gives the browser, because a type without a
    // row here leaves the panel empty.
    const ModuleSectionEntry sectionTable[] = {
        { "COMP", "COMPRESSOR", FXModuleSections::createCompressorProperties },
        { "LIMITER", "LIMITER", FXModuleSections::createLimiterProperties },
        { "DRIVE", "DRIVE & DISTORTION", FXModuleSections::createDriveProperties },
        { "FILTER", "FILTER", FXModuleSections::createFilterProperties },
        { "EQ", "EQUALIZER", FXModuleSections::createEqualizerProperties },
        { "CHORUS", "CHORUS", FXModuleSections::createChorusProperties },
        { "PHASER", "PHASER", FXModuleSections::createPhaserProperties },
        { "DELAY", "DELAY", FXModuleSections::createDelayProperties },
        { "REVERB", "REVERB", FXModuleSections::createReverbProperties },
        { "VEQ", "VISUAL EQ & SHAPING", FXModuleSections::createVisualEQProperties },
        { "MASTER", "MASTER", FXModuleSections::createMasterProperties },
    };
}

const std::vector<FXEditor::ModuleEntry>& FXEditor::getModuleEntries()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Entries may share a module type: "Ladder Filter" and "Filter" both carry FILTER and
    // open the same section.
    static const std::vector<ModuleEntry> entries {
        { "Dynamics", "Compressor", "COMP" },
        { "Filters", "Ladder Filter", "FILTER" },
        { "Modulation FX", "Chorus", "CHORUS" },
        { "Distortion", "Drive & Saturation", "DRIVE" },
        { "Filter & EQ", "Filter", "FILTER" },
        { "Filter & EQ", "Equalizer", "EQ" },
        { "Filter & EQ", "Visual EQ & Shaping", "VEQ" },
        { "Modulation", "Chorus", "CHORUS" },
        { "Modulation", "Phaser", "PHASER" },
        { "Time Effects", "Delay", "DELAY" },
        { "Time Effects", "Reverb", "REVERB" },
        { "Master", "Master Output", "MASTER" },
    };
    return entries;
}

FXEditor::FXEditor (InstrumentParameters& instrumentToUse, GuiDesignerPage* designerPage)
    : instrument (instrumentToUse),
      designer (designerPage),
      instrumentTree (instrumentToUse.getInstrumentState())
{
    setOpaque (true);

    if (designer != nullptr)
    {
        setModuleBrowser (designer->createModuleBrowser());
        setCenterCanvas (designer->createCenterCanvas());
    }

    addAndMakeVisible (settingsPanel);

    // A JUCE listener is registered with this particular ValueTree object, not with the data it
    // shares with other handles. The member must therefore live as long as the page, and removal
    // has to go through the same member.
    instrumentTree.addListener (this);

    if (designer != nullptr)
    {
        guiTree = designer->getGuiTree();
        guiTree.addListener (this);
    }

    // Runs even when there is no current preset. The panel is then empty, but the type is
    // remembered, so a later preset selection fills it in.
    showModuleProperties ("COMP");
}

void FXEditor::setModuleBrowser (std::unique_ptr<ModuleBrowser> browser)
{
    moduleBrowser = std::move (browser);

    if (moduleBrowser == nullptr)
        return;

    for (const auto& entry : getModuleEntries())
        moduleBrowser->addModule (entry.category, entry.displayName, entry.moduleType);

    // The page owns the browser, so the captured pointer cannot outlive it. An empty type is
    // ignored and leaves the present rows in place.
    moduleBrowser->onModuleSelected = [this] (const juce::String& moduleType)
    {
        if (moduleType.isNotEmpty())
            showModuleProperties (moduleType);
    };
}

void FXEditor::setCenterCanvas (std::unique_ptr<CenterCanvas> newCanvas)
{
    canvas = std::move (newCanvas);

    if (canvas == nullptr)
        return;

    // Deselecting, reported as null, returns to the compressor section. A null in onComponentAdded
    // below changes nothing.
    canvas->onComponentSelected = [this] (CenterCanvas::PlacedComponent* placed)
    {
        if (placed != nullptr)
            showPlacedComponentProperties (*placed);
        else
            showModuleProperties ("COMP");
    };

    canvas->onComponentAdded = [this] (CenterCanvas::PlacedComponent* placed)
    {
        if (placed != nullptr)
            showPlacedComponentProperties (*placed);
    };
}

FXEditor::~FXEditor()
{
    instrumentTree.removeListener (this);
    guiTree.removeListener (this);
    // Canvas and element rows were built with the address of connectionManager, so they are
    // deleted while it still exists.
    settingsPanel.clear();
}

void FXEditor::showModuleProperties (const juce::String& moduleType)
{
    settingsPanel.clear();
    // Stored before the preset check, so that a type asked for without a preset is shown once one
    // is selected. The argument can be a reference to shownModuleType itself, as on a preset
    // change, so the member must not be cleared before this point.
    shownModuleType = moduleType;
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    for (const auto& section : sectionTable)
    {
        // Compares the text, not the pointers, and is case-sensitive: "COMP" matches and "comp"
        // does not.
        if (moduleType == section.moduleType)
        {
            settingsPanel.addSection (section.title, section.build (preset->getPresetState()), true);
            return;
        }
    }
}

void FXEditor::showPlacedComponentProperties (const CenterCanvas::PlacedComponent& placed)
{
    settingsPanel.clear();
    // An empty type marks that element rows are showing, which stops a preset change from
    // replacing them with a module section.
    shownModuleType.clear();

    const auto node = createPlacedComponentNode (placed);

    settingsPanel.addSection (placed.getTypeName() + " - PROPERTIES",
                              FXModuleSections::createCanvasComponentProperties (node, &connectionManager), true);
}

// Reacts to two properties. A new selectedPresetIndex on the instrument tree itself rebuilds the
// module section shown, while selectedComp is taken from whichever followed tree, or node below
// it, reports it.
void FXEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Rows bound to the preset that was current would edit a preset nobody hears.
    if (property == IDs::selectedPresetIndex && tree == instrumentTree)
    {
        if (shownModuleType.isNotEmpty())
            showModuleProperties (shownModuleType);

        return;
    }

    if (property != IDs::selectedComp)
        return;

    // The selection counts from 1, and 0 or a missing property means no element. A value of 3
    // picks child 2 of the design tree.
    const int selected = tree.getProperty (IDs::selectedComp);

    if (selected <= 0)
    {
        showModuleProperties ("COMP");
        return;
    }

    // Cleared before the range check, so a selection past the end, such as 5 with four children,
    // leaves an empty panel rather than rows of the previous element.
    settingsPanel.clear();
    shownModuleType.clear();

    if (designer == nullptr || selected > guiTree.getNumChildren())
        return;

    auto element = guiTree.getChild (selected - 1);
    settingsPanel.addSection (element.getProperty (IDs::guiType).toString() + " - PROPERTIES",
                              FXModuleSections::createGUIComponentProperties (element, &connectionManager), true);
}

void FXEditor::resized()
{
    settingsPanel.setBounds (getLocalBounds());

    // The hub may show the canvas on the page itself; it lays it out then.
    if (canvas != nullptr && canvas->getParentComponent() == this)
        canvas->setBounds (getLocalBounds());
}

void FXEditor::paint (juce::Graphics& g)
{
    g.fillAll (getEditorPageBackground());
}
