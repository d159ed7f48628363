// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChooserFolders;

/** What the export asks of the hub it exports from: the open project as it is and as a save
    would write it, the Playground an exported plug-in can be sent to, where the export's file
    choosers start, and the component its windows are centred on.

    The hub (MainComponent) implements it and hands it to the export service, which passes it on
    to the export window and the export form. Those may outlive the hub: they watch
    `getExportWindowParent()` and use the host only while that component lives (the host must
    live at least as long as it). Message thread only.
*/
class ExportHost
{
public:
    virtual ~ExportHost() = default;

    /** The open project's tree (the hub's own handle, not a copy). */
    virtual juce::ValueTree& getState() noexcept = 0;

    /** The project as a save or an export takes it: while the face is tried in test mode, what
        leaving test mode would leave (a copy); otherwise the project itself. */
    virtual juce::ValueTree getStateAsSaved() const = 0;

    /** The export's "Export to Playground": hands the exported project, plug-in name and type
        (0 instrument, 1 FX) to the Playground page and shows it (nothing without the page). */
    virtual void sendToPlayground (const juce::ValueTree& project, const juce::String& pluginName, int pluginType) = 0;

    /** Where each kind of file chooser starts (the folder it was last answered in). */
    virtual ChooserFolders& getChooserFolders() noexcept = 0;

    /** The component the export's windows are centred on, which lives as long as the host. */
    virtual juce::Component& getExportWindowParent() noexcept = 0;
};
