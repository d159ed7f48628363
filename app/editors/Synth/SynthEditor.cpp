// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Synth/SynthEditor.h"

#include "editors/EditorPageColour.h"
#include "editors/Connections/LayerModuleParameter.h"
#include "editors/Sections/ComponentRows.h"
#include "editors/Sections/SynthModuleSections.h"

#include "shell/Neighbours/GuiDesignerPage.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/VUndoManager.h"

// Runs the synth page: template controls on top, layer browsers and an optional canvas below, and
// a settings panel showing either one module type or one element. Browser edits go to `layers`,
// which changes the preset, and `rebuildLayers` fills both browsers from it. Changes arriving
// through the trees are handled by listener callbacks; those that alter the preset or its layers
// are deferred to `handleAsyncUpdate`. `shownModuleType` records which module rows to rebuild
// then, and is empty while an element is shown.
SynthEditor::SynthEditor (InstrumentParameters& instrumentToUse, GuiDesignerPage* designerPage)
    : instrument (instrumentToUse),
      designer (designerPage),
      instrumentTree (instrumentToUse.getInstrumentState()),
      layers (instrumentToUse, connectionManager)
{
    // Opaque components must paint their whole area, which `paint` does with `fillAll`.
    setOpaque (true);
    // The false leaves ownership of `layerBrowser` with the editor, so the tabs do not delete it.
    layerTabs.addTab ("Layers", juce::Colour (0x00000000), &layerBrowser, false);
    secondLayerBrowser = std::make_unique<LayerBrowser>();

    wireBrowser (layerBrowser);
    wireBrowser (*secondLayerBrowser);

    if (designer != nullptr)
        setCenterCanvas (designer->createCenterCanvas());

    templateBox.addItem ("Synth Template", 1);
    templateBox.addItem ("Sample Template", 2);
    templateBox.addItem ("FX Template", 3);
    templateBox.onChange = [this]
    {
        // The ids must match those given to `addItem` above. The box reports a change only when
        // its selection changes, while the buttons apply their template on each click.
        switch (templateBox.getSelectedId())
        {
            case 1: enableSynthWithDefaults(); break;
            case 2: disableSynthAndShowOscillator(); break;
            case 3: disableSynthAndShowCompressor(); break;
            default: break;
        }
    };

    synthTemplateButton.onClick = [this] { enableSynthWithDefaults(); };
    sampleTemplateButton.onClick = [this] { disableSynthAndShowOscillator(); };
    fxTemplateButton.onClick = [this] { disableSynthAndShowCompressor(); };

    addAndMakeVisible (layerTabs);
    addAndMakeVisible (templateBox);
    addAndMakeVisible (synthTemplateButton);
    addAndMakeVisible (sampleTemplateButton);
    addAndMakeVisible (fxTemplateButton);

    instrumentTree.addListener (this);

    if (designer != nullptr)
    {
        // Listeners belong to the `ValueTree` object they were added to, not to the shared data,
        // so the tree is first stored in the member and then listened to.
        guiTree = designer->getGuiTree();
        guiTree.addListener (this);
    }

    rebuildLayers();
    showModuleProperties (IDs::OSC.toString());
}

void SynthEditor::setCenterCanvas (std::unique_ptr<CenterCanvas> newCanvas)
{
    // Replacing the canvas destroys the former one, and null simply leaves the page without a
    // canvas.
    canvas = std::move (newCanvas);

    if (canvas == nullptr)
        return;

    canvas->onComponentSelected = [this] (CenterCanvas::PlacedComponent* placed)
    {
        // Deselecting reports null and brings the oscillator rows back.
        if (placed != nullptr)
            showPlacedComponentProperties (*placed);
        else
            showModuleProperties (IDs::OSC.toString());
    };

    canvas->onComponentAdded = [this] (CenterCanvas::PlacedComponent* placed)
    {
        if (placed != nullptr)
            showPlacedComponentProperties (*placed);
    };

    // The canvas must be a child before `resized` runs, because `resized` only places a canvas
    // whose parent is this page.
    addAndMakeVisible (*canvas);
    resized();
}

SynthEditor::~SynthEditor()
{
    // Order matters: no deferred rebuild may run on a half-destroyed page, and the link rows hold
    // a pointer to `connectionManager`, so they are deleted while it still exists. Removing a
    // listener that was never added, as without a designer, does nothing.
    cancelPendingUpdate();
    instrumentTree.removeListener (this);
    guiTree.removeListener (this);
    layerTabs.clearTabs();
    settingsPanel.clear();
}

// Both browsers get the same handlers, so an action in either one reaches the same layer list. The
// callbacks capture `this`, so a browser must not call them after the editor is gone.
void SynthEditor::wireBrowser (LayerBrowser& browser)
{
    browser.onLayerAdded = [this] (const juce::String& name) { layers.addLayer (name); };
    browser.onLayerDeleted = [this] (int index) { removeLayer (index); };
    browser.onModuleAddedToLayer = [this] (int index, const juce::String& type) { return layers.addLayerModule (index, type); };
    browser.onCreateOSCComponents = SynthModuleSections::createOscillatorProperties;
    browser.onCreateLFOComponents = SynthModuleSections::createLFOProperties;
    browser.onCreateARPComponents = SynthModuleSections::createArpeggiatorProperties;
    browser.connectionManager = &connectionManager;
}

//==============================================================================
void SynthEditor::rebuildLayers()
{
    // Both browsers are emptied before refilling, so that layers already shown are not listed
    // twice.
    layerBrowser.clearLayers();

    if (secondLayerBrowser != nullptr)
        secondLayerBrowser->clearLayers();

    layers.rebuild ([this] (const juce::String& name, const juce::Array<juce::ValueTree>& modules)
    {
        layerBrowser.addLayerFromState (name, modules);

        if (secondLayerBrowser != nullptr)
            secondLayerBrowser->addLayerFromState (name, modules);
    });
}

void SynthEditor::removeLayer (int index)
{
    // Only a refusal needs work here.
    if (layers.removeLayer (index) == SynthLayerList::Removal::refused)
    {
        juce::Logger::writeToLog ("SynthEditor: the last layer of a preset cannot be removed");

        // The browser drops its item once this returns: show the kept layer again.
        triggerAsyncUpdate();
    }
}

void SynthEditor::handleAsyncUpdate()
{
    rebuildLayers();

    // An empty type means element rows are shown, and these stay. The argument is the member
    // itself, so `showModuleProperties` must not clear `shownModuleType` before reading its
    // parameter.
    if (shownModuleType.isNotEmpty())
        showModuleProperties (shownModuleType);
}

void SynthEditor::followLayerChange (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    auto* preset = instrument.getCurrentPreset();

    // Reacts only to layers directly under the current preset, and not to changes `layers` is
    // making itself. Deferring merges several changes, such as an undo step that restores three
    // layers, into one rebuild after the tree has finished notifying.
    if (preset != nullptr && ! layers.isChangingPreset() && child.hasType (IDs::LAYER) && parent == preset->getPresetState())
        triggerAsyncUpdate();
}

void SynthEditor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    followLayerChange (parent, child);
}

void SynthEditor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The former parent comes as an argument because a removed child no longer has one to ask for.
    followLayerChange (parent, child);
}

//==============================================================================
bool SynthEditor::setLayerModuleParameter (int layerIndex, const juce::String& parameterName, float value,
                                           const juce::String& moduleId)
{
    // The tree is written first; on failure neither browser is touched, so they never show a value
    // the preset lacks.
    if (! writeLayerModuleParameter (layers.getLayerTrees(), layerIndex, parameterName, value, moduleId))
    {
        juce::Logger::writeToLog ("SynthEditor: no module " + moduleId.quoted() + " with " + parameterName.quoted()
                                  + " in layer " + juce::String (layerIndex) + "; the value is not written");
        return false;
    }

    layerBrowser.updateModuleParameter (parameterName, value, moduleId);

    if (secondLayerBrowser != nullptr)
        secondLayerBrowser->updateModuleParameter (parameterName, value, moduleId);

    layers.refreshLayerPanel (layerIndex);
    return true;
}

//==============================================================================
void SynthEditor::showModuleProperties (const juce::String& moduleType)
{
    settingsPanel.clear();
    // Recorded before the preset check: with no preset the panel stays empty, but the next preset
    // change can still fill it with this type.
    shownModuleType = moduleType;
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    const auto& tree = preset->getPresetState();

    // An unknown type leaves the panel empty. "COMP" rows use a detached tree, yet they too appear
    // only when there is a current preset.
    if (moduleType == IDs::OSC.toString())
        settingsPanel.addSection ("OSCILLATOR", SynthModuleSections::createOscillatorProperties (tree), true);
    else if (moduleType == IDs::LFO.toString())
        settingsPanel.addSection ("LFO", SynthModuleSections::createLFOProperties (tree), true);
    else if (moduleType == IDs::ARP.toString())
        settingsPanel.addSection ("ARPEGGIATOR", SynthModuleSections::createArpeggiatorProperties (tree), true);
    else if (moduleType == "COMP")
        settingsPanel.addSection ("COMPONENTS", SynthModuleSections::createComponentsProperties(), true);
}

void SynthEditor::applyTemplate (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> values,
                                 const juce::String& stepName, const juce::String& moduleType)
{
    if (auto* preset = instrument.getCurrentPreset())
    {
        // A new transaction makes the whole template one undo step, separate from the edit before
        // it.
        VUndoManager::newTransaction (stepName);

        for (const auto& [property, value] : values)
            preset->getPresetState().setProperty (*property, value, VUndoManager::get());
    }

    // Also runs without a preset, when it empties the panel and records the type.
    showModuleProperties (moduleType);
}

void SynthEditor::enableSynthWithDefaults()
{
    // The casts keep the float's value: 0.01f is stored as about 0.00999999978, not as the double
    // 0.01.
    applyTemplate ({ { &IDs::synthEnabled, true },
                     { &IDs::synthWaveform, 1 },
                     { &IDs::attack, (double) 0.01f },
                     { &IDs::decay, (double) 0.2f },
                     { &IDs::sustain, (double) 0.8f },
                     { &IDs::release, (double) 0.4f } },
                   "Synth Template", IDs::OSC.toString());
}

void SynthEditor::disableSynthAndShowOscillator()
{
    // Only the enabled flag changes; waveform and envelope values stay as they were.
    applyTemplate ({ { &IDs::synthEnabled, false } }, "Sample Template", IDs::OSC.toString());
}

void SynthEditor::disableSynthAndShowCompressor()
{
    // Shows the COMPONENTS section, not the compressor rows of the FX page.
    applyTemplate ({ { &IDs::synthEnabled, false } }, "FX Template", "COMP");
}

void SynthEditor::showPlacedComponentProperties (const CenterCanvas::PlacedComponent& placed)
{
    settingsPanel.clear();
    // Cleared so that a deferred update does not replace these rows with module rows.
    shownModuleType.clear();

    const auto node = createPlacedComponentNode (placed);

    settingsPanel.addSection (placed.getTypeName() + " - PROPERTIES",
                              SynthModuleSections::createSynthComponentProperties (node, &connectionManager,
                                                                                   getLayerModuleList()),
                              true);
}

void SynthEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Rows and layers bound to the preset that was current would edit a preset nobody hears.
    if (property == IDs::selectedPresetIndex && tree == instrumentTree)
    {
        // Deferred, so that the rebuild reads the current preset after this notification has
        // ended.
        triggerAsyncUpdate();
        return;
    }

    if (property != IDs::selectedComp)
        return;

    // Counts from 1. A missing property converts to 0 and is treated as no selection.
    const int selected = tree.getProperty (IDs::selectedComp);

    if (selected <= 0)
    {
        showModuleProperties (IDs::OSC.toString());
        return;
    }

    settingsPanel.clear();
    shownModuleType.clear();

    // With three elements, 3 shows child 2, while 4 leaves the panel empty.
    if (designer == nullptr || selected > guiTree.getNumChildren())
        return;

    // This is the live node of the design, so its rows edit the element itself, unlike those of a
    // placed component.
    auto element = guiTree.getChild (selected - 1);
    settingsPanel.addSection (element.getProperty (IDs::guiType).toString() + " - PROPERTIES",
                              SynthModuleSections::createSynthComponentProperties (element, &connectionManager,
                                                                                   getLayerModuleList()),
                              true);
}

//==============================================================================
void SynthEditor::resized()
{
    // At width 902, `third` is 300 and `rest` 602. The buttons start at 302, 502 and 702; the
    // first two are 196 wide and the last 198, taking up the rounding remainder. The `jmax` calls
    // stop sizes going negative on a tiny page.
    const auto width = getWidth();
    const auto stripHeight = juce::jmin (getHeight(), 44);
    const auto itemHeight = juce::jmax (stripHeight - 4, 0);
    const auto third = width / 3;
    const auto rest = width - third;

    templateBox.setBounds (2, 2, juce::jmax (third - 4, 0), itemHeight);
    synthTemplateButton.setBounds (third + 2, 2, juce::jmax (rest / 3 - 4, 0), itemHeight);
    sampleTemplateButton.setBounds (third + rest / 3 + 2, 2, juce::jmax (rest / 3 - 4, 0), itemHeight);
    fxTemplateButton.setBounds (third + 2 * (rest / 3) + 2, 2, juce::jmax (rest - 2 * (rest / 3) - 4, 0), itemHeight);

    auto area = getLocalBounds().withTrimmedTop (stripHeight);

    // `removeFromLeft` also shrinks `area`, so the canvas gets what the tabs leave, or the full
    // width when the tabs are hosted elsewhere.
    if (layerTabs.getParentComponent() == this)
        layerTabs.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 280)));

    // The hub may show the canvas on the page itself; it lays it out then.
    if (canvas != nullptr && canvas->getParentComponent() == this)
        canvas->setBounds (area);
}

void SynthEditor::paint (juce::Graphics& g)
{
    g.fillAll (getEditorPageBackground());
}
