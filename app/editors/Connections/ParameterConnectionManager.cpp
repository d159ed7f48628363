// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Connections/ParameterConnectionManager.h"

// Keeps connections as child nodes of one ValueTree and finds them again by a text ID built from
// layer, module and parameter. addConnection() builds and stores a node, and getConnection()
// copies a matching active node into a plain record. The listener registered here turns later
// property changes into onConnectionChanged; adding or removing a node does not call it.
ParameterConnectionManager::ParameterConnectionManager()
{
    connections.addListener (this);
}

ParameterConnectionManager::~ParameterConnectionManager()
{
    // The tree refers to its listener by plain pointer, so the registration has to end before this
    // object does.
    connections.removeListener (this);
}

juce::String ParameterConnectionManager::addConnection (int layerIndex, const juce::String& parameterID,
                                                        const juce::String& moduleInstanceID,
                                                        const juce::String& componentID)
{
    // Without a module, layer 2 and parameter "cutoff" give "layer_2_global_cutoff".
    // ControlValueRouter looks for the "layer_" prefix before it searches the connections, so the
    // two must stay in step.
    const auto id = "layer_" + juce::String (layerIndex) + "_"
                    + (moduleInstanceID.isNotEmpty() ? moduleInstanceID : juce::String ("global"))
                    + "_" + parameterID;

    // Every property is written before the node joins the list, so the listener stays quiet.
    juce::ValueTree node (IDs::Connection);
    node.setProperty (IDs::guiComponentID, componentID, nullptr);
    node.setProperty (IDs::parameterID, parameterID, nullptr);
    node.setProperty (IDs::layerIndex, layerIndex, nullptr);
    node.setProperty (IDs::layerID, juce::String (layerIndex), nullptr);
    node.setProperty (IDs::moduleInstanceID, moduleInstanceID, nullptr);
    node.setProperty (IDs::connectionID, id, nullptr);
    node.setProperty (IDs::connectionActive, true, nullptr);

    for (int i = 0; i < connections.getNumChildren(); ++i)
    {
        if (connections.getChild (i).getProperty (IDs::connectionID).toString() == id)
        {
            // Removing a child shifts the indices after it, so the loop stops here instead of
            // counting on.
            connections.removeChild (i, nullptr);
            break;
        }
    }

    connections.appendChild (node, nullptr);
    return id;
}

ConnectionInfo ParameterConnectionManager::getConnection (const juce::String& connectionID) const
{
    for (const auto& child : connections)
    {
        // A node without `connectionActive` reads as false and is skipped like an inactive one.
        if (child.getProperty (IDs::connectionID).toString() != connectionID
            || ! static_cast<bool> (child.getProperty (IDs::connectionActive)))
            continue;

        ConnectionInfo info;
        info.guiComponentID = child.getProperty (IDs::guiComponentID).toString();
        info.parameterID = child.getProperty (IDs::parameterID).toString();
        info.layerID = child.getProperty (IDs::layerID).toString();
        info.moduleInstanceID = child.getProperty (IDs::moduleInstanceID).toString();
        info.connectionActive = true;
        return info;
    }

    // ControlValueRouter::resolveConnection() recognises this record by its empty parameter ID.
    return {};
}

// The tree passes on changes in its child nodes too, so one listener on the root covers each
// connection.
void ParameterConnectionManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if ((property == IDs::connectionActive || property == IDs::parameterID) && onConnectionChanged)
        onConnectionChanged();
}
