// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/FaceContainers.h"
#include "Shared/PluginVariant.h"
#include "Shared/PresetBrowser.h"

#include "GUI/MeterLevels.h"
#include "GUI/SpectrumAnalysis.h"
#include "GUI/VButton.h"
#include "GUI/VDropDown.h"
#include "GUI/VDrumPad.h"
#include "GUI/HueSaturationFilter.h"
#include "GUI/VFader.h"
#include "GUI/VKeyboard.h"
#include "GUI/VKnob.h"
#include "GUI/VLabel.h"
#include "GUI/VMeter.h"
#include "GUI/VMidiMeter.h"
#include "GUI/VSpectrumAnalyzer.h"
#include "GUI/VStaticImage.h"
#include "GUI/VVendorButton.h"
#include "GUI/VendorInfo.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/LayerLinks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

class VelmorAudioProcessor;

/** The rendered face: the face a sound designer laid out, built from the GUI tree in the
    processor's state and shown at its design size, never scaled.

    Construction builds the background and then one control per element node in two passes:
    containers (panels, tabbed containers) first, controls second, so a control finds the
    container it names whatever their order in the tree. Loose controls drawn over a tabbed
    container are given one of its pages first. Each step is written to the plug-in's step log,
    so a face that fails inside a host can be diagnosed afterwards.

    Every control is owned by the list of its kind; the registers (`nodeComponents`, the
    container maps) hold plain pointers into those lists. The attachments are declared after
    the controls, so they go first.

    Message thread only; the face reads the processor's analyser block only while the
    processor has marked it ready.
*/
class VView : public juce::Component,
              public InstrumentParameters::Listener,
              public juce::ComboBox::Listener,
              public juce::Button::Listener,
              public juce::Timer,
              public juce::ValueTree::Listener
{
public:
    explicit VView (VelmorAudioProcessor& processor);
    ~VView() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void presetSelected (int selectedPresetIndex) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    // Construction and placement.

    /** The two creation passes, the tab assignment between them and the first panel visibility. */
    void constructComponents();

    /** (Re)loads the background image and applies the face's colour filter to it. */
    void updateBG();

    /** Gives a control without a size its node's bounds, registers it under its container and
        parents it (into a panel or tab page that already exists, else into the face). */
    void placeComponent (juce::Component* component, const juce::ValueTree& node);

    /** The first non-empty of `parentPanelId`, `panelId` and `parentTabId`, else empty. */
    static juce::String getContainerId (const juce::ValueTree& node);

    /** A node's design bounds: `w`/`h`, falling back to the legacy `width`/`height`, then 0. */
    static juce::Rectangle<int> getNodeBounds (const juce::ValueTree& node);

    //==============================================================================
    // Loaders, one per element kind. A loader that cannot build its control (a missing image,
    // say) leaves the face unchanged.

    void loadKnob (const juce::ValueTree& node);
    void loadFader (const juce::ValueTree& node);
    void loadButton (const juce::ValueTree& node);
    void loadDropDown (const juce::ValueTree& node);
    void loadLabel (const juce::ValueTree& node);
    void loadMeter (const juce::ValueTree& node);
    void loadVUMeter (const juce::ValueTree& node);
    void loadAnalyzer (const juce::ValueTree& node);
    void loadKeyboard (const juce::ValueTree& node);
    void loadDrumPad (const juce::ValueTree& node);
    void loadMidiMeter (const juce::ValueTree& node);
    void loadVendorButton (const juce::ValueTree& node);
    void loadStaticImage (const juce::ValueTree& node);
    void loadAssetBrowser (const juce::ValueTree& node);
    void loadLED (const juce::ValueTree& node);

    //==============================================================================
    // Panels and tabbed containers.

    void loadPanel (const juce::ValueTree& node);
    void loadTabbedContainer (const juce::ValueTree& node);

    /** Shows or hides the first panel of that id and everything registered under the id. */
    void setPanelVisible (const juce::String& panelId, bool visible);

    /** Shows or hides a panel; showing one hides the other panels of its toggle group and
        switches their buttons off. */
    void togglePanel (const juce::String& panelId, bool show);

    /** Puts every grouped panel, and its toggle buttons, into the design visibility. */
    void updatePanelVisibility();

    //==============================================================================
    // Binding controls to parameters and layers.

    /** A legacy numeric link id ("2") as the link name it stood for ("Attack"); any other id
        unchanged. */
    static juce::String resolveParameterID (const juce::String& linkId);

    /** The parameter id a (resolved) link id names: the id itself when it is a parameter id,
        the parameter id of a link name, else the id unchanged. */
    static juce::String getCanonicalParameterID (const juce::String& linkId);

    /** Gives a layer-linked slider the range, suffix and reset value of its setting, and the
        setting's current value in the current preset (0 without one), without notification. */
    void setupLayerSlider (juce::Slider& slider, const LayerLinkInfo& link);

    /** Registers a layer-linked slider under the next control index. */
    void registerLayerControl (juce::Slider* slider, const LayerLinkInfo& link);

    /** Writes a layer-linked slider's value into its layer of the current preset. */
    void applyControlValue (int controlIndex);

    //==============================================================================
    // Behaviour after construction.

    /** Deletes the knobs and faders with their slider attachments and builds them again from
        their nodes, bound to the current preset; panels return to their design state. */
    void rebuildLayerControls();

    /** Opens the pop-over preset browser over the whole face, creating it on first use. */
    void showPresetBrowser (juce::Button* button);

    /** Turns the processor's waiting analyser block into the points of every analyser. */
    void computeSpectrumFrame (float* block);

    void launchVendorInfo();

    /** Program files / Thornquill / Velmora / FX Presets, created when missing. */
    static juce::File getFXPresetsUserFolder();

    /** Where a template's face looks for FX chain presets: the user folder, and the legacy
        folder it falls back to when the user folder holds none. */
    struct FXPresetFolders
    {
        juce::File user, legacy;
    };
    static FXPresetFolders getFXPresetFolders (PluginVariant variant);

    /** The FX chain presets that ship with the plug-in: a presets folder near the module,
        else the documents folder's, created when none exists. */
    static juce::File getFXPresetsFactoryFolder (const juce::String& maker, const juce::String& product);

    //==============================================================================
    // Seams for tests and the editor.

    bool isConstructed() const noexcept { return componentsConstructed; }
    const juce::ValueTree& getGuiState() const noexcept { return guiState; }

    /** The first control registered for the node, or null. */
    juce::Component* getComponentForNode (const juce::ValueTree& node) const;

    /** The container id a component was registered under (empty when none). */
    juce::String getContainerOf (const juce::Component* component) const;

    /** The component placed under a container id, or null. */
    juce::Component* getContainer (const juce::String& containerId) const;

    const std::vector<std::unique_ptr<VKnob>>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::unique_ptr<VFader>>& getFaders() const noexcept { return faders; }
    const std::vector<std::unique_ptr<VButton>>& getButtons() const noexcept { return buttons; }
    const std::vector<std::unique_ptr<VDropDown>>& getDropDowns() const noexcept { return dropDowns; }
    const std::vector<std::unique_ptr<VLabel>>& getLabels() const noexcept { return labels; }
    const std::vector<std::unique_ptr<VMeter>>& getMeters() const noexcept { return meters; }
    const std::vector<std::unique_ptr<VVUMeter>>& getVUMeters() const noexcept { return vuMeters; }
    const std::vector<std::unique_ptr<VSpectrumAnalyzer>>& getAnalyzers() const noexcept { return analyzers; }
    const std::vector<std::unique_ptr<VKeyboard>>& getKeyboards() const noexcept { return keyboards; }
    const std::vector<std::unique_ptr<VDrumPad>>& getDrumPads() const noexcept { return drumPads; }
    const std::vector<std::unique_ptr<VVendorButton>>& getVendorButtons() const noexcept { return vendorInfoButtons; }
    const VendorInfoPopup& getVendorInfo() const noexcept { return vendorInfo; }
    const std::vector<std::unique_ptr<juce::Component>>& getOtherComponents() const noexcept { return otherComponents; }
    const std::vector<std::unique_ptr<VViewTabbedComponent>>& getTabbedContainers() const noexcept { return tabbedContainers; }
    PresetBrowser* getPresetBrowser() const noexcept { return presetBrowser.get(); }
    int getNumSliderAttachments() const noexcept { return (int) sliderAttachments.size(); }
    int getNumButtonAttachments() const noexcept { return (int) buttonAttachments.size(); }
    int getNumComboBoxAttachments() const noexcept { return (int) comboBoxAttachments.size(); }

private:
    class LevelSource;

    void trace (const juce::String& message) const;
    void assignLooseControlsToTabs();
    void bindSlider (juce::Slider& slider, const juce::ValueTree& node, juce::String& linkId, bool writesTrace);
    juce::RangedAudioParameter* findParameter (const juce::String& canonicalId) const;
    void registerNode (const juce::ValueTree& node, juce::Component* component);
    void addToFace (juce::Component& component);
    void setButtonsOfPanel (const juce::String& panelId, bool on);
    PanelComponent* findPanel (const juce::String& panelId) const;
    const juce::ValueTree* findNodeOf (const juce::Component* component) const;
    void handleToggleClick (const juce::ValueTree& node, juce::Button* button, bool isLabel);
    void updateKeyboardShading();

    VelmorAudioProcessor& processor;
    juce::ValueTree velmoraState;
    juce::ValueTree guiState;
    juce::ValueTree imagesState;
    bool componentsConstructed = false;
    std::unique_ptr<juce::Image> background;

    std::unique_ptr<MeterLevelSource> levelSource;

    std::vector<std::unique_ptr<VKnob>> knobs;
    std::vector<std::unique_ptr<VFader>> faders;
    std::vector<std::unique_ptr<VButton>> buttons;
    std::vector<std::unique_ptr<VDropDown>> dropDowns;
    std::vector<std::unique_ptr<VLabel>> labels;
    std::vector<std::unique_ptr<VMeter>> meters;
    std::vector<std::unique_ptr<VVUMeter>> vuMeters;
    std::vector<std::unique_ptr<VSpectrumAnalyzer>> analyzers;
    std::vector<std::unique_ptr<VKeyboard>> keyboards;
    std::vector<std::unique_ptr<VDrumPad>> drumPads;
    std::vector<std::unique_ptr<VMidiMeter>> midiMeters;
    std::vector<std::unique_ptr<VVendorButton>> vendorInfoButtons;
    std::vector<std::unique_ptr<VStaticImage>> staticImages;
    std::vector<std::unique_ptr<VViewTabbedComponent>> tabbedContainers;
    std::vector<std::unique_ptr<juce::Component>> otherComponents;

    std::map<juce::String, std::vector<juce::Component*>> childrenByContainer;
    std::map<juce::String, juce::Component*> containersById;
    std::map<const juce::Component*, juce::String> containerOfComponent;
    std::vector<std::pair<juce::ValueTree, juce::Component*>> nodeComponents;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;

    int nextLayerControlIndex = 0;
    std::map<int, juce::Slider*> layerControlSliders;
    std::map<int, LayerLinkInfo> layerControlLinks;

    bool comboChangeGuard = false;

    /** What a selector drop-down's choice does, fixed by its loader: select the preset at the
        item's position, or load the FX chain preset file listed at that position (the files
        are kept, so the file loaded is the one the item names, wherever it was found). */
    struct Selector
    {
        bool loadsFxPresets = false;
        juce::Array<juce::File> fxPresetFiles;
    };
    std::map<const juce::ComboBox*, Selector> selectors;
    juce::String vendorUrl, vendorName;
    VendorInfoPopup vendorInfo;
    /** Keeps every browser toggle on exactly while the pop-over browser shows, whichever
        toggle or label opened it. */
    struct BrowserFollower final : juce::ComponentListener
    {
        explicit BrowserFollower (VView& v) : view (v) {}
        void componentVisibilityChanged (juce::Component&) override { view.followBrowserVisibility(); }
        VView& view;
    };

    void followBrowserVisibility();

    BrowserFollower browserFollower { *this };
    std::unique_ptr<PresetBrowser> presetBrowser;

    SpectrumFrameComputer spectrumFrames;
    VSpectrumAnalyzer::Points spectrumPoints {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VView)
};

