// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Layers/LayerBrowser.h"

#include "editors/EditorPageColour.h"
#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Layers/LayerModules.h"

#include "Parameters/Identifiers.h"

namespace
{
    // Shows the layers of a synth as a scrolling list and turns clicks into changes of that list,
    // callbacks to the owner and parameter connections. A layer is built unowned, wired to the
    // browser, given its sections and then handed to the item list; updateLayout then recomputes
    // all positions from that list. Panels and rows are also recorded as raw pointers so that
    // their clicks reach mouseDown, and these records must be dropped before the items that own
    // the components are destroyed. Module nodes are shared value trees, so a value written
    // through a section is seen by other holders of the node.
    void trace (const juce::String& text) { juce::Logger::writeToLog (text); }

    constexpr int itemRowHeight = 30;
    // An open section is 4 of gap, a 25 header, a 117 panel and 4 of gap, which makes 150; a
    // closed one is 4, a 17 header and 4, which makes 25. Change these together with the bounds
    // set in updateLayout.
    constexpr int expandedSectionHeight = 150;
    constexpr int collapsedSectionHeight = 25;
}

//==============================================================================
LayerBrowser::ModuleSection::ModuleSection (const juce::String& moduleType, int id, const juce::ValueTree& moduleNode)
    : type (moduleType),
      title (moduleType + " " + juce::String (id + 1)),
      panel (title),
      headerButton (title),
      sectionId (id),
      module (moduleNode)
{
    headerButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    headerButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    headerButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

LayerBrowser::LayerItem::LayerItem (const juce::String& layerName) : name (layerName)
{
    deleteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffff0000));
}

LayerBrowser::ModuleSection& LayerBrowser::LayerItem::addModuleSection (const juce::String& type,
                                                                        const juce::Array<juce::PropertyComponent*>& rows,
                                                                        const juce::ValueTree& module)
{
    // The item owns the section from here on. The id is 0-based while the title is 1-based, so the
    // section with id 1 of type "LFO" reads "LFO 2".
    auto* section = sections.add (new ModuleSection (type, nextSectionId, module));
    // The property panel takes ownership of the row components and deletes them, so callers may
    // use their pointers only while the section lives.
    section->panel.addSection ({}, rows, true);

    // Capturing the raw section pointer works because the button is a member of that section and
    // cannot outlive it.
    section->headerButton.onClick = [this, section]
    {
        section->expanded = ! section->expanded;
        section->panel.setVisible (section->expanded);

        // The item cannot move its neighbours itself; the browser lays everything out again
        // through this callback.
        if (onSectionToggled)
            onSectionToggled();
    };

    ++nextSectionId;
    return *section;
}

//==============================================================================
LayerBrowser::LayerBrowser()
{
    titleLabel.setText ("Layers", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    addLayerButton.onClick = [this] { addNewLayer ("New Layer"); };

    // With false the viewport does not delete the content component, which is a member of the
    // browser.
    viewport.setViewedComponent (&contentComponent, false);
    viewport.setScrollBarsShown (true, false);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (addLayerButton);
    addAndMakeVisible (viewport);

    AppTheme::get().addListener (this);
    // Called directly because registering as a listener does not set the label's first colour.
    themeChanged();

    // The owner cannot have set its callbacks during construction, so this first layer is added
    // without onLayerAdded or onLayersChanged being heard.
    addNewLayer ("New Layer");
}

LayerBrowser::~LayerBrowser()
{
    // The recorded pointers lead into panels that the items own, so the listeners are removed
    // while those components still exist, before the items are cleared.
    for (auto* component : registeredComponents)
        component->removeMouseListener (this);

    registeredComponents.clear();
    AppTheme::get().removeListener (this);
    items.clear();
}

//==============================================================================
LayerBrowser::LayerItem& LayerBrowser::makeItem (const juce::String& name)
{
    // The new item has no owner yet; the caller must put it into `items`, which then deletes it.
    auto* item = new LayerItem (name);
    wireItem (*item);

    for (auto* button : { &item->deleteButton, &item->addOscButton, &item->addLfoButton, &item->addArpButton })
        contentComponent.addAndMakeVisible (button);

    return *item;
}

// The lambdas hold a reference to the item, which stays valid when the list shifts, whereas a
// stored index would go wrong after an earlier layer is deleted.
void LayerBrowser::wireItem (LayerItem& item)
{
    // Each button acts on the item's position at the time of the click.
    item.deleteButton.onClick = [this, &item] { deleteLayer (indexOf (item)); };
    item.addOscButton.onClick = [this, &item] { addModuleToLayer (indexOf (item), IDs::OSC.toString()); };
    item.addLfoButton.onClick = [this, &item] { addModuleToLayer (indexOf (item), IDs::LFO.toString()); };
    item.addArpButton.onClick = [this, &item] { addModuleToLayer (indexOf (item), IDs::ARP.toString()); };
    item.onSectionToggled = [this] { updateLayout(); };
}

juce::Array<juce::PropertyComponent*> LayerBrowser::makeRows (const juce::String& type, const juce::ValueTree& module) const
{
    // A pointer avoids copying the callback. An unknown type leaves it null and an unset callback
    // is empty; both give no rows, and the section is still shown with an empty panel.
    const RowMaker* maker = nullptr;

    if (type == IDs::OSC.toString())      maker = &onCreateOSCComponents;
    else if (type == IDs::LFO.toString()) maker = &onCreateLFOComponents;
    else if (type == IDs::ARP.toString()) maker = &onCreateARPComponents;

    return maker != nullptr && *maker ? (*maker) (module) : juce::Array<juce::PropertyComponent*>();
}

void LayerBrowser::showSection (ModuleSection& section)
{
    contentComponent.addAndMakeVisible (section.headerButton);
    contentComponent.addAndMakeVisible (section.panel);
    registerSectionComponent (&section.panel);
}

void LayerBrowser::addNewLayer (const juce::String& name)
{
    // The item joins the list before the callbacks run, so an owner that reads getItems already
    // finds it last.
    items.add (&makeItem (name));
    updateLayout();

    if (onLayerAdded)
        onLayerAdded (name);

    if (onLayersChanged)
        onLayersChanged();
}

void LayerBrowser::addLayerFromState (const juce::String& name, const juce::Array<juce::ValueTree>& modules)
{
    auto& item = makeItem (name);

    for (const auto& module : modules)
    {
        const auto type = module.getType().toString();
        const auto rows = makeRows (type, module);
        // The panel now owns the rows; the local array only keeps their pointers for registering
        // them below.
        auto& section = item.addModuleSection (type, rows, module);
        showSection (section);

        for (auto* row : rows)
            registerSectionComponent (row);
    }

    items.add (&item);
    updateLayout();

    if (onLayersChanged)
        onLayersChanged();
}

void LayerBrowser::addModuleToLayer (int layerIndex, const juce::String& moduleType)
{
    trace ("addModuleToLayer called: layer=" + juce::String (layerIndex) + ", type=" + moduleType);

    // OwnedArray returns null for an index outside the list, including the -1 that indexOf gives
    // for an unknown item.
    auto* item = items[layerIndex];

    if (item == nullptr)
    {
        trace ("Invalid layer index: " + juce::String (layerIndex) + " (size: " + juce::String (items.size()) + ")");
        return;
    }

    trace ("Layer found, creating module...");

    // The owner places the node in its layer first, so that the section edits that very node
    // and the connections name the id it carries there.
    juce::ValueTree module;

    if (onModuleAddedToLayer)
    {
        trace ("Calling onModuleAddedToLayer callback...");
        // `item` is used again after this call, so the owner must keep that layer in the list
        // while handling it.
        module = onModuleAddedToLayer (layerIndex, moduleType);
        trace ("Callback completed");
    }
    else
    {
        trace ("onModuleAddedToLayer callback is null!");
    }

    // The name uses the 0-based section id: a second "OSC" in layer 0 becomes "OSC_0_1", although
    // its title reads "OSC 2".
    if (! module.isValid())
        module = LayerModules::createModule (moduleType,
                                             moduleType + "_" + juce::String (layerIndex) + "_" + juce::String (item->nextSectionId),
                                             layerIndex);

    trace ("ValueTree created, creating components...");

    // These branches only write traces; the rows of every type come from makeRows.
    if (moduleType == IDs::OSC.toString())
    {
        trace ("OSC properties set, creating components...");

        if (onCreateOSCComponents)
            trace ("Calling onCreateOSCComponents...");
        else
            trace ("onCreateOSCComponents callback is null!");
    }

    const auto rows = makeRows (moduleType, module);

    if (moduleType == IDs::OSC.toString() && onCreateOSCComponents)
        trace ("OSC components created: " + juce::String (rows.size()));

    auto& section = item->addModuleSection (moduleType, rows, module);
    trace ("Module section added, registering property panel...");
    showSection (section);

    for (auto* row : rows)
        registerSectionComponent (row);

    if (connectionManager != nullptr)
    {
        // Read back from the node, since a node placed by the owner may carry another id than the
        // one built above.
        const auto moduleInstanceID = module.getProperty (IDs::moduleId).toString();

        // The instance id in front of the suffix keeps the connections of two modules of the same
        // type apart, as long as their ids differ.
        for (const auto& property : LayerModules::getProperties (moduleType))
            connectionManager->addConnection (layerIndex, property.id.toString(), moduleInstanceID,
                                              moduleInstanceID + property.suffix);
    }

    trace ("Updating layout...");

    try
    {
        updateLayout();
        trace ("Layout updated successfully");
    }
    catch (const std::exception& e)
    {
        trace ("Error updating layout: " + juce::String (e.what()));
        return;
    }

    if (onLayersChanged)
        onLayersChanged();

    trace ("addModuleToLayer completed successfully");
}

// Must run before the item is destroyed: isParentOf searches the live component tree, at any
// depth, to find the rows inside each panel.
void LayerBrowser::forgetComponentsOf (LayerItem& item)
{
    for (auto* section : item.sections)
    {
        for (auto it = registeredComponents.begin(); it != registeredComponents.end();)
        {
            if (*it == &section->panel || section->panel.isParentOf (*it))
            {
                (*it)->removeMouseListener (this);
                // Erasing invalidates the iterator, so the loop goes on from the one returned and
                // advances by itself only when nothing was erased.
                it = registeredComponents.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void LayerBrowser::deleteLayer (int layerIndex)
{
    // Checked before the callback, so the owner is not told of an index outside the list.
    if (! juce::isPositiveAndBelow (layerIndex, items.size()))
        return;

    // Told before the removal, while the index still names the layer in this list as well.
    if (onLayerDeleted)
        onLayerDeleted (layerIndex);

    // The callback may have changed the list; remove the item that was asked for, if it is
    // still there.
    if (auto* item = items[layerIndex])
    {
        forgetComponentsOf (*item);
        // This deletes the item; its buttons, headers and panels leave the content component as
        // they are destroyed.
        items.remove (layerIndex);
    }

    updateLayout();

    if (onLayersChanged)
        onLayersChanged();
}

void LayerBrowser::clearLayers()
{
    // Same order as in the destructor: listeners first, then the records, then the components.
    // onLayerDeleted is not called for the single layers.
    for (auto* component : registeredComponents)
        component->removeMouseListener (this);

    registeredComponents.clear();
    // Only detaches the children; clearing the items below is what deletes them.
    contentComponent.removeAllChildren();
    items.clear();
    updateLayout();

    if (onLayersChanged)
        onLayersChanged();
}

//==============================================================================
void LayerBrowser::updateLayout()
{
    // The first pass adds up the height and the second places the components, so both must count
    // the same heights. A layer with one open and one closed section takes 30 + 150 + 25 = 205.
    int contentHeight = 0;

    for (auto* item : items)
    {
        contentHeight += itemRowHeight;

        for (auto* section : item->sections)
            contentHeight += section->expanded ? expandedSectionHeight : collapsedSectionHeight;
    }

    contentComponent.setSize (getWidth() - 20, contentHeight);

    // Clamped because the browser has no width yet when the constructor adds its first layer.
    const auto available = juce::jmax (contentComponent.getWidth() - 8, 0);
    int top = 0;

    for (auto* item : items)
    {
        const auto y = top + 6;
        // Delete takes its width first and the others share the rest from left to right. With 172
        // available, Delete gets 60, OSC 70, LFO the remaining 42 and ARP 0, so the ARP button has
        // no width.
        const auto deleteWidth = juce::jmin (available, 60);
        item->deleteButton.setBounds (6 + available - deleteWidth, y, juce::jmax (deleteWidth - 4, 0), 18);

        const auto rest = available - deleteWidth;
        const auto oscWidth = juce::jmin (rest, 70);
        const auto lfoWidth = juce::jmin (rest - oscWidth, 70);
        const auto arpWidth = juce::jmin (rest - oscWidth - lfoWidth, 70);
        item->addOscButton.setBounds (6, y, juce::jmax (oscWidth - 4, 0), 18);
        item->addLfoButton.setBounds (6 + oscWidth, y, juce::jmax (lfoWidth - 4, 0), 18);
        item->addArpButton.setBounds (6 + oscWidth + lfoWidth, y, juce::jmax (arpWidth - 4, 0), 18);
        top += itemRowHeight;

        for (auto* section : item->sections)
        {
            // For an open section starting at 30, the header covers 34 to 59 and the panel 59 to
            // 176, and the next section starts at 180.
            section->headerButton.setBounds (4, top + 4, available, section->expanded ? 25 : 17);

            if (section->expanded)
                section->panel.setBounds (4, top + 29, available, 117);

            section->panel.setVisible (section->expanded);
            top += section->expanded ? expandedSectionHeight : collapsedSectionHeight;
        }
    }
}

void LayerBrowser::updateModuleParameter (const juce::String& parameterName, float value, const juce::String& moduleId)
{
    trace ("LayerBrowser: updateModuleParameter called for [" + parameterName + "] val: " + juce::String (value)
           + " module: " + moduleId);

    // A JUCE Identifier must not be empty, so an empty name is replaced by "-".
    const juce::Identifier property (parameterName.isNotEmpty() ? parameterName : juce::String ("-"));

    for (auto* item : items)
    {
        for (auto* section : item->sections)
        {
            // An empty module id skips this test, and the first section whose node has the
            // property is then the one changed.
            if (moduleId.isNotEmpty() && section->module.getProperty (IDs::moduleId).toString() != moduleId)
                continue;

            if (! section->module.hasProperty (property))
                continue;

            trace ("LayerBrowser: Found module [" + section->title + "] with property [" + parameterName
                   + "]. OldVal: " + section->module.getProperty (property).toString() + " -> NewVal: " + juce::String (value));
            // Writes to the shared node, not to a row; null means no undo step is recorded.
            section->module.setProperty (property, (double) value, nullptr);
            return;
        }
    }

    trace ("LayerBrowser: Could not find module with property [" + parameterName + "] in any layer.");
}

void LayerBrowser::registerSectionComponent (juce::Component* component)
{
    // The set keeps a component from being recorded twice. The browser itself is refused because
    // it receives its own clicks anyway.
    if (component == nullptr || component == this || registeredComponents.count (component) > 0)
        return;

    // True includes nested children, since a click usually lands on a control inside a row and not
    // on the row itself.
    component->addMouseListener (this, true);
    registeredComponents.insert (component);
}

//==============================================================================
std::optional<std::array<juce::String, 3>> LayerBrowser::extractParameterFromComponent (juce::Component* component,
                                                                                       const ModuleSection& section) const
{
    juce::PropertyComponent* row = nullptr;

    // Climbs from the clicked component, itself included, to the nearest enclosing property row.
    for (auto* c = component; c != nullptr && row == nullptr; c = c->getParentComponent())
        row = dynamic_cast<juce::PropertyComponent*> (c);

    if (row == nullptr)
        return std::nullopt;

    // The row's name is the only link to its parameter, so renaming a row means keeping
    // LayerModules in step.
    const auto parameterID = LayerModules::parameterForRowName (row->getName());

    // Stays 0 when no item holds the section. The layer id is 0-based, so the second layer is
    // "layer_1".
    int itemIndex = 0;

    for (int i = 0; i < items.size(); ++i)
        if (items.getUnchecked (i)->sections.contains (&section))
            itemIndex = i;

    // Without a moduleId the id is built from the section: type "LFO" with section id 1 gives
    // "lfo_1".
    const auto moduleID = section.module.hasProperty (IDs::moduleId)
                              ? section.module.getProperty (IDs::moduleId).toString()
                              : section.type.toLowerCase() + "_" + juce::String (section.sectionId);

    trace ("Parameter detected: " + row->getName() + " -> " + parameterID);
    return std::array<juce::String, 3> { parameterID, "layer_" + juce::String (itemIndex), moduleID };
}

void LayerBrowser::mouseDown (const juce::MouseEvent& e)
{
    // The pending id only has to be non-empty here; its value is not passed to the callback.
    if (! connectMode || pendingComponentID.isEmpty())
        return;

    trace ("Click detected in Connect mode at: " + juce::String (e.x) + "," + juce::String (e.y));

    // The original component is the innermost one clicked, which may lie deep inside a row.
    auto* clicked = e.originalComponent != nullptr ? e.originalComponent : getComponentAt (e.getPosition());
    trace ("Clicked component: " + (clicked != nullptr ? clicked->getName() : juce::String ("null")));

    if (clicked == nullptr)
        return;

    std::optional<std::array<juce::String, 3>> found;

    for (auto* item : items)
    {
        for (auto* section : item->sections)
        {
            // Only clicks within a panel count; headers and the layer's buttons do not match.
            if (&section->panel == clicked || section->panel.isParentOf (clicked))
            {
                found = extractParameterFromComponent (clicked, *section);
                break;
            }
        }

        if (found.has_value())
            break;
    }

    trace ("Extracted parameter ID: " + (found.has_value() ? (*found)[0] : juce::String ("null")));

    // Connect mode stays on after a miss, so the user can click another row.
    if (! found.has_value())
    {
        trace ("No parameter ID found for clicked component");
        return;
    }

    if (onParameterSelectedForConnection)
    {
        // Runs before the mode is reset, so a new connectMode or pendingComponentID set inside the
        // callback would be overwritten below.
        onParameterSelectedForConnection ((*found)[0], (*found)[1], (*found)[2]);
        trace ("Parameter selected for connection: " + (*found)[0]);
    }
    else
    {
        trace ("No parameter selection callback set!");
    }

    // A click inside a row can arrive more than once, as the row and its panel are both registered
    // with their children. Clearing the state makes the later call return at the first test.
    pendingComponentID.clear();
    connectMode = false;
    repaint();
}

//==============================================================================
void LayerBrowser::paint (juce::Graphics& g)
{
    g.fillAll (getEditorPageBackground());
    g.setColour (AppTheme::get().getColour (ThemeColour::border));
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void LayerBrowser::resized()
{
    auto area = getLocalBounds();
    // The strips shrink when space runs out: at a height of 50 the title gets 30, the button strip
    // 20 with a button 12 high, and the viewport 0.
    titleLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 30)));

    const auto buttonStrip = area.removeFromTop (juce::jmin (area.getHeight(), 40));
    addLayerButton.setBounds (buttonStrip.getX() + 4, buttonStrip.getY() + 4, juce::jmax (buttonStrip.getWidth() - 8, 0),
                              juce::jmax (buttonStrip.getHeight() - 8, 0));

    viewport.setBounds (area);
    // Content width and button widths depend on the browser's width, so they are computed again on
    // each resize.
    updateLayout();
}

void LayerBrowser::themeChanged()
{
    // The label stores its colour and needs it set anew; paint reads the theme itself, so a
    // repaint is enough for the rest.
    titleLabel.setColour (juce::Label::textColourId, AppTheme::get().getColour (ThemeColour::text));
    repaint();
}
