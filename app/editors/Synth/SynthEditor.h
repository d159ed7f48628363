// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Layers/LayerBrowser.h"
#include "editors/Synth/SynthLayerList.h"

#include "shell/Neighbours/CenterCanvas.h"
#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GuiDesignerPage;
class InstrumentParameters;

/** The synth editor page: a template selector (synth, sample or effect set-up of the current
    preset), a "Layers" tab with the layer browser in which layers of oscillator, LFO and
    arpeggiator modules are built, the designer's centre canvas, and a settings panel showing
    the rows of one module or of one selected control.

    The page keeps its own layer list, mirrored into the current preset, and its own
    connection list; designed controls deliver values into layer modules through
    `setLayerModuleParameter`. It follows the selected element of the design (`selectedComp`)
    and LAYER children that others add to or remove from the current preset (undo, for one),
    and shows the layers and module section of a newly selected preset.

    Built by the hub with the project's instrument parameters and the designer (may be null),
    rebuilt with every project load. Message thread only.
*/
class SynthEditor : public juce::Component,
                    public juce::ValueTree::Listener,
                    public ThemeChangeListener,
                    private juce::AsyncUpdater
{
public:
    SynthEditor (InstrumentParameters& instrument, GuiDesignerPage* designer);
    ~SynthEditor() override;

    /** Shows one open section for "OSC", "LFO", "ARP" (bound to the current preset) or "COMP"
        (a detached tree); any other type, or no current preset, leaves the panel empty. */
    void showModuleProperties (const juce::String& moduleType);

    /** The template actions, each one undo step on the current preset. */
    void enableSynthWithDefaults();
    void disableSynthAndShowOscillator();
    void disableSynthAndShowCompressor();

    /** Writes a designed control's value into a module of a layer and shows it in the layer
        browsers. False, and a log line, when the layer, the module or the property is missing. */
    bool setLayerModuleParameter (int layerIndex, const juce::String& parameterName, float value, const juce::String& moduleId);

    std::vector<DynamicLayerEntry> getLayerModuleList() const { return layers.getLayerModuleList(); }
    void refreshLayerPanel (int index) { layers.refreshLayerPanel (index); }

    /** Shows the rows of a placed canvas component over a detached node of its bounds. */
    void showPlacedComponentProperties (const CenterCanvas::PlacedComponent& placed);

    void paint (juce::Graphics&) override;
    void resized() override;
    void themeChanged() override { repaint(); }

    LayerBrowser& getLayerBrowser() noexcept { return layerBrowser; }
    LayerBrowser* getSecondLayerBrowser() noexcept { return secondLayerBrowser.get(); }
    juce::TabbedComponent& getLayerTabs() noexcept { return layerTabs; }
    juce::PropertyPanel& getSettingsPanel() noexcept { return settingsPanel; }
    juce::ComboBox& getTemplateBox() noexcept { return templateBox; }
    juce::TextButton& getSynthTemplateButton() noexcept { return synthTemplateButton; }
    juce::TextButton& getSampleTemplateButton() noexcept { return sampleTemplateButton; }
    juce::TextButton& getFXTemplateButton() noexcept { return fxTemplateButton; }
    CenterCanvas* getCanvas() noexcept { return canvas.get(); }

    /** The centre canvas (replacing any before, null for none), shown on the page with its
        callbacks wired. The designer's is set at construction; the hub gives its own when the
        designer offers none. */
    void setCenterCanvas (std::unique_ptr<CenterCanvas> canvas);
    const SynthLayerList& getLayers() const noexcept { return layers; }

    ParameterConnectionManager connectionManager;
    bool connectMode = false;
    juce::String pendingComponentID;

private:
    void wireBrowser (LayerBrowser& browser);
    void rebuildLayers();
    void removeLayer (int index);
    void applyTemplate (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> values,
                        const juce::String& stepName, const juce::String& moduleType);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void followLayerChange (const juce::ValueTree& parent, const juce::ValueTree& child);
    void handleAsyncUpdate() override;

    InstrumentParameters& instrument;
    GuiDesignerPage* designer;
    juce::ValueTree instrumentTree, guiTree;
    juce::String shownModuleType;   // the module section shown, empty while element rows are

    SynthLayerList layers;
    LayerBrowser layerBrowser;
    juce::TabbedComponent layerTabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<LayerBrowser> secondLayerBrowser;
    std::unique_ptr<CenterCanvas> canvas;
    juce::PropertyPanel settingsPanel { "Synth Settings" };
    juce::ComboBox templateBox;
    juce::TextButton synthTemplateButton { "Synth Template" }, sampleTemplateButton { "Sample Template" },
                     fxTemplateButton { "FX Template" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditor)
};
