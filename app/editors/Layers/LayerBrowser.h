// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <set>

class ParameterConnectionManager;

/** The scrolling list of layers in the synth editor's "Layers" tab: per layer a row of the
    buttons "Delete", "Add OSC", "Add LFO" and "Add ARP", followed by one collapsible section
    per module (oscillator, LFO, arpeggiator) holding the module's property rows.

    The browser keeps no project data: its owner mirrors the layers into the current preset
    and supplies the module nodes and their rows through the callbacks (each called only when
    set). In connect mode a click on a module row reports that row's parameter.

    Owned by the synth editor page. Message thread only. Diagnostic traces go to the
    framework's logger.
*/
class LayerBrowser : public juce::Component,
                     public ThemeChangeListener
{
public:
    using RowMaker = std::function<juce::Array<juce::PropertyComponent*> (const juce::ValueTree& module)>;

    /** One module of a layer: a header button that opens and closes it and a property panel
        with its rows, bound to `module`. Titled with the type and its 1-based number among
        all modules of the layer ("LFO 1", "OSC 2"). */
    struct ModuleSection
    {
        ModuleSection (const juce::String& type, int sectionId, const juce::ValueTree& module);

        juce::String type;
        juce::String title;
        juce::PropertyPanel panel;
        juce::TextButton headerButton;
        bool expanded = true;
        int sectionId = 0;
        juce::ValueTree module;

        JUCE_DECLARE_NON_COPYABLE (ModuleSection)
    };

    /** One layer: its name, its four buttons and its module sections. */
    struct LayerItem
    {
        explicit LayerItem (const juce::String& name);

        /** Makes the section titled type + " " + (nextSectionId + 1) with the rows in one open,
            untitled panel section, and counts `nextSectionId` on. */
        ModuleSection& addModuleSection (const juce::String& type, const juce::Array<juce::PropertyComponent*>& rows,
                                         const juce::ValueTree& module);

        juce::String name;
        juce::TextButton deleteButton { "Delete" }, addOscButton { "Add OSC" }, addLfoButton { "Add LFO" },
                         addArpButton { "Add ARP" };
        juce::OwnedArray<ModuleSection> sections;
        int nextSectionId = 0;
        std::function<void()> onSectionToggled;

        JUCE_DECLARE_NON_COPYABLE (LayerItem)
    };

    LayerBrowser();
    ~LayerBrowser() override;

    /** Adds a layer item without modules, then tells `onLayerAdded` and `onLayersChanged`. */
    void addNewLayer (const juce::String& name);

    /** Adds a layer item showing existing module nodes ("OSC", "LFO", "ARP"); tells only
        `onLayersChanged`. */
    void addLayerFromState (const juce::String& name, const juce::Array<juce::ValueTree>& modules);

    /** Adds a module of the type to the layer at the index (ignored, with a trace, outside the
        list). The module node is the one the owner placed in its layer (`onModuleAddedToLayer`),
        or, when the owner keeps none, a detached node named type + "_" + layer + "_" + section.
        With a connection manager, one connection per module property is registered under
        that node's `moduleId`. */
    void addModuleToLayer (int layerIndex, const juce::String& moduleType);

    /** Tells `onLayerDeleted`, then removes the item; outside the list nothing happens. */
    void deleteLayer (int layerIndex);

    /** Removes every item and tells `onLayersChanged`. */
    void clearLayers();

    /** Places the buttons, headers and panels and sizes the scrolling content. */
    void updateLayout();

    /** Shows a value a designed control sent: sets the property on the first section (of the
        module id when it is not empty) whose node carries it, without undo. */
    void updateModuleParameter (const juce::String& parameterName, float value, const juce::String& moduleId);

    /** Listens to the component's mouse-downs (and its children's) for connect mode. */
    void registerSectionComponent (juce::Component* component);

    /** (parameter id, layer id, module id) of a row inside the section's panel; nothing when
        the component is in no property row. */
    std::optional<std::array<juce::String, 3>> extractParameterFromComponent (juce::Component* component,
                                                                             const ModuleSection& section) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void themeChanged() override;

    const juce::OwnedArray<LayerItem>& getItems() const noexcept { return items; }
    juce::Component& getContentComponent() noexcept { return contentComponent; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getAddLayerButton() noexcept { return addLayerButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    std::function<void (const juce::String& layerName)> onLayerAdded;
    std::function<void (int layerIndex)> onLayerDeleted;
    /** Asked for the node of a module added to a layer; returns the node the owner placed in
        that layer, or an invalid tree when it keeps none. */
    std::function<juce::ValueTree (int layerIndex, const juce::String& moduleType)> onModuleAddedToLayer;
    std::function<void()> onLayersChanged;
    RowMaker onCreateOSCComponents, onCreateLFOComponents, onCreateARPComponents;
    std::function<void (const juce::String& parameterID, const juce::String& layerID, const juce::String& moduleID)>
        onParameterSelectedForConnection;

    ParameterConnectionManager* connectionManager = nullptr;
    bool connectMode = false;
    juce::String pendingComponentID;

private:
    LayerItem& makeItem (const juce::String& name);
    void wireItem (LayerItem& item);
    void showSection (ModuleSection& section);
    juce::Array<juce::PropertyComponent*> makeRows (const juce::String& type, const juce::ValueTree& module) const;
    int indexOf (const LayerItem& item) const { return items.indexOf (&item); }
    void forgetComponentsOf (LayerItem& item);

    juce::Label titleLabel;
    juce::TextButton addLayerButton { "+ Add Layer" };
    juce::Viewport viewport;
    juce::Component contentComponent;
    juce::OwnedArray<LayerItem> items;
    std::set<juce::Component*> registeredComponents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
