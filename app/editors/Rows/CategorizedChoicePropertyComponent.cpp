// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/CategorizedChoicePropertyComponent.h"

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Rows/LinkMenuTables.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <algorithm>

namespace
{
    using SafeRow = juce::Component::SafePointer<CategorizedChoicePropertyComponent>;

    // The framework only triggers items with a non-zero id; the actions do the work.
    constexpr int firstLayerItemId = 1000;
    // Layer items count up from firstLayerItemId, so 99000 of them fit below this id, while a
    // parameter item takes its table index plus one.
    constexpr int presetSelectItemId = 100000;
    constexpr int noLinkItemId = presetSelectItemId + 1;
}

CategorizedChoicePropertyComponent::CategorizedChoicePropertyComponent (const juce::Value& valueToControl,
                                                                        const juce::String& name, int filter)
    : juce::PropertyComponent (name, 25),
      value (valueToControl),
      kindFilter (filter)
{
    // The default handler is a member of the row, so its plain `this` lasts as long as the handler
    // does. A creator that assigns its own function replaces the appending of the short node.
    onLinkChosen = [this] (const juce::String& text) { appendShortConnection (text); };

    // Listeners belong to this Value object, but its source is shared with valueToControl, so
    // changes made through other Values on that source arrive here too.
    value.addListener (this);
    addAndMakeVisible (button);
    button.onClick = [this] { showPopup(); };
    // Registering a listener reports no initial value, so the button text is set here; a link that
    // is already stored does not run onLinkChosen.
    refresh();
}

CategorizedChoicePropertyComponent::~CategorizedChoicePropertyComponent()
{
    value.removeListener (this);
}

juce::String CategorizedChoicePropertyComponent::getPresetSelectLink()
{
    return linkIDs[lPresetSelect];
}

juce::String CategorizedChoicePropertyComponent::getButtonTextFor (const juce::String& linkText)
{
    if (linkText.isEmpty())
        return "No Link";

    // Identifiers are tried before link names, so "filterCutoff" gives "Filter Cutoff". Text found
    // in neither table, such as a layer connection id, is shown as it stands.
    for (int i = 0; i < lNumParams; ++i)
        if (instIDs[(size_t) i].toString() == linkText)
            return linkIDs[(size_t) i];

    for (int i = 0; i < lNumParams; ++i)
        if (linkIDs[(size_t) i] == linkText)
            return linkIDs[(size_t) i];

    return linkText;
}

void CategorizedChoicePropertyComponent::refresh()
{
    button.setButtonText (getButtonTextFor (value.toString()));
}

void CategorizedChoicePropertyComponent::resized()
{
    const auto bounds = getLocalBounds();
    // A row 200 wide gives the button 120: its left edge lies at 80, and taking 2 off each side
    // leaves 116.
    const auto buttonWidth = juce::jmin (bounds.getWidth(), (int) ((float) bounds.getWidth() * 0.6f));
    button.setBounds (bounds.withLeft (bounds.getRight() - buttonWidth).reduced (2));
}

void CategorizedChoicePropertyComponent::valueChanged (juce::Value&)
{
    refresh();

    const auto text = value.toString();

    // The empty text that the "No Link" item writes changes the button alone. The "Preset Select"
    // text passes this test like a parameter's, so it reaches the handler as well.
    if (text.isNotEmpty() && text != "No Link" && onLinkChosen)
        onLinkChosen (text);
}

void CategorizedChoicePropertyComponent::appendShortConnection (const juce::String& text)
{
    // The creator fills in the manager and the component id after construction; a link chosen
    // while either is missing stays in the value but adds no node.
    if (text.isEmpty() || connectionManager == nullptr || componentID.isEmpty())
        return;

    // The properties are set before the node joins the list, so a listener told of the new child
    // finds it complete. The null undo manager keeps the append out of any undo history.
    juce::ValueTree node (IDs::Connection);
    node.setProperty (IDs::guiComponentID, componentID, nullptr);
    node.setProperty (IDs::parameterID, text, nullptr);
    node.setProperty (IDs::connectionActive, true, nullptr);
    connectionManager->connections.appendChild (node, nullptr);
}

void CategorizedChoicePropertyComponent::addParameterMenuItem (juce::PopupMenu& menu, int parameterIndex,
                                                               const juce::String& current)
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) lNumParams))
        return;

    if (kindFilter != -1 && kindFilter != (int) lTypes[(size_t) parameterIndex])
        return;

    const auto name = linkIDs[(size_t) parameterIndex];
    const auto id = instIDs[(size_t) parameterIndex].toString();

    if (name.isEmpty() || id.isEmpty())
        return;

    // The count includes the parameter itself, so above 1 means a shared name. Two parameters both
    // named "Mix" would each show their identifier in brackets to tell them apart.
    const auto sameName = std::count_if (linkIDs.begin(), linkIDs.begin() + lNumParams,
                                         [&name] (const juce::String& other) { return other == name; });

    juce::PopupMenu::Item item (sameName > 1 ? name + " (" + id + ")" : name);
    // The plus one keeps parameter 0 off the id 0.
    item.setID (parameterIndex + 1);
    item.setTicked (current == id || current == name);
    item.setAction ([row = SafeRow (this), id]
                    {
                        if (row != nullptr)
                            row->value.setValue (id);
                    });
    menu.addItem (std::move (item));
}

juce::PopupMenu CategorizedChoicePropertyComponent::createLinkMenu()
{
    const auto current = value.toString();
    juce::PopupMenu menu;
    int nextLayerItemId = firstLayerItemId;

    for (const auto* topMenu : { "Sampler", "Synth", "FX" })
    {
        juce::PopupMenu top;

        for (const auto& category : getLinkMenuCategories())
        {
            // The conversion to juce::String makes this compare the text; two plain char pointers
            // would compare addresses.
            if (juce::String (category.topMenu) != topMenu)
                continue;

            juce::PopupMenu sub;

            for (auto index : category.parameters)
                addParameterMenuItem (sub, index, current);

            // A category whose parameters were all ruled out is dropped, and below a top menu left
            // without categories goes the same way.
            if (sub.getNumItems() > 0)
                top.addSubMenu (category.name, sub);
        }

        if (top.getNumItems() > 0)
            menu.addSubMenu (topMenu, top);
    }

    if (! dynamicLayers.empty())
    {
        menu.addSeparator();
        menu.addSectionHeader ("--- DYNAMIC LAYERS ---");

        for (const auto& layer : dynamicLayers)
        {
            juce::PopupMenu layerMenu;

            for (const auto& module : layer.modules)
            {
                juce::PopupMenu moduleMenu;

                for (const auto& parameter : getLayerModuleParameterIDs (module.moduleType))
                {
                    // This text serves the tick alone: layer 0, instance "OSC_layer_1" and
                    // "synthWaveform" give "layer_0_OSC_layer_1_synthWaveform". What gets stored
                    // is the text addConnection returns.
                    const auto connection = "layer_" + juce::String (layer.layerIndex) + "_"
                                            + module.moduleInstanceID + "_" + parameter;

                    juce::PopupMenu::Item item (parameter);
                    item.setID (nextLayerItemId++);
                    item.setTicked (current == connection);
                    // The parts are captured by copy because the loop variables are gone when the
                    // item is chosen. The manager is read from the row at that moment, not when
                    // the menu is built.
                    item.setAction ([row = SafeRow (this), layerIndex = layer.layerIndex, parameter,
                                     instance = module.moduleInstanceID]
                                    {
                                        if (row == nullptr || row->connectionManager == nullptr)
                                            return;

                                        row->value.setValue (row->connectionManager->addConnection (layerIndex, parameter,
                                                                                                    instance, {}));
                                    });
                    moduleMenu.addItem (std::move (item));
                }

                layerMenu.addSubMenu (module.moduleName, moduleMenu);
            }

            menu.addSubMenu (layer.layerName, layerMenu);
        }
    }

    menu.addSeparator();

    const auto presetSelect = getPresetSelectLink();
    juce::PopupMenu::Item presetItem ("Preset Select");
    presetItem.setID (presetSelectItemId);
    presetItem.setTicked (current == presetSelect);
    presetItem.setAction ([row = SafeRow (this), presetSelect]
                          {
                              if (row != nullptr)
                                  row->value.setValue (presetSelect);
                          });
    menu.addItem (std::move (presetItem));

    juce::PopupMenu::Item noLink ("No Link");
    noLink.setID (noLinkItemId);
    noLink.setAction ([row = SafeRow (this)]
                      {
                          if (row != nullptr)
                              row->value.setValue (juce::String());
                      });
    menu.addItem (std::move (noLink));

    return menu;
}

void CategorizedChoicePropertyComponent::showPopup()
{
    // The menu is built anew for each click, so its ticks and layers match the row's current value
    // and dynamicLayers.
    createLinkMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button));
}
