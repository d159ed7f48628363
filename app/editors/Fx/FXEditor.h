// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Connections/ParameterConnectionManager.h"

#include "shell/Neighbours/CenterCanvas.h"
#include "shell/Neighbours/ModuleBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class GuiDesignerPage;
class InstrumentParameters;

/** The FX editor page: the settings panel "FX Settings" showing the rows of one effect module
    of the current preset (compressor, limiter, drive and distortion, filter, equalizer,
    chorus, phaser, delay, reverb, visual EQ, master) or of one selected control.

    The designer's module browser and centre canvas feed the panel through their callbacks;
    the page wires them but shows only the panel. The page follows the design's selected
    element (`selectedComp`), shows the module section of a newly selected preset, and keeps
    its own connection list for its link rows.

    Built by the hub with the project's instrument parameters and the designer (may be null),
    rebuilt with every project load. Message thread only.
*/
class FXEditor : public juce::Component,
                 public juce::ValueTree::Listener
{
public:
    /** One entry of the module browser. */
    struct ModuleEntry
    {
        const char* category;
        const char* displayName;
        const char* moduleType;
    };

    /** The browser's entries, in the order they are added. */
    static const std::vector<ModuleEntry>& getModuleEntries();

    FXEditor (InstrumentParameters& instrument, GuiDesignerPage* designer);
    ~FXEditor() override;

    /** One open section for the module type ("COMP" gives "COMPRESSOR"); another type, or no
        current preset, leaves the panel empty. */
    void showModuleProperties (const juce::String& moduleType);

    /** The rows of a placed canvas component over a detached node of its bounds. */
    void showPlacedComponentProperties (const CenterCanvas::PlacedComponent& placed);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The module tree and the centre canvas (each replacing any before, null for none), with
        the module entries added and the callbacks wired. The designer's are set at
        construction; the hub gives its own when the designer offers none. */
    void setModuleBrowser (std::unique_ptr<ModuleBrowser> browser);
    void setCenterCanvas (std::unique_ptr<CenterCanvas> canvas);

    juce::PropertyPanel& getSettingsPanel() noexcept { return settingsPanel; }
    ModuleBrowser* getModuleBrowser() noexcept { return moduleBrowser.get(); }
    CenterCanvas* getCanvas() noexcept { return canvas.get(); }

    ParameterConnectionManager connectionManager;
    bool connectMode = false;
    juce::String pendingComponentID;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    InstrumentParameters& instrument;
    GuiDesignerPage* designer;
    juce::ValueTree instrumentTree, guiTree;
    juce::String shownModuleType;   // the module section shown, empty while element rows are
    std::unique_ptr<ModuleBrowser> moduleBrowser;
    std::unique_ptr<CenterCanvas> canvas;
    juce::PropertyPanel settingsPanel { "FX Settings" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditor)
};
