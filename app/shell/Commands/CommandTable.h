// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The desktop program's command identifiers. The values are what the menus and key mappings
    store, so they never change; 53 and 54 are unused. */
namespace CommandIDs
{
    enum : int
    {
        load = 1, save, saveAs, saveTemplate, newBlankProject, newProject, newFromTemplate, openRecent,
        closeProject, exportVlmra, exportToSingleFormatMacOS, exportToSingleFormatWindows,
        exportToMultipleFormatsMacOS, importAudio, importMIDI, importSample, importFont, exportAudio,
        exportMIDI, quit, undo, redo, cut, copy, paste, deleteItem, selectAll, duplicate,
        nudgeUp, nudgeDown, nudgeLeft, nudgeRight, zoomIn, zoomOut, zoomToFit, zoomToSelection,
        showBrowser, showMixer, showTransport, showInspector, fullscreen,
        addAudioTrack, addMIDITrack, addFolderTrack, addAutomationTrack, deleteTrack, duplicateTrack,
        openMappingEditor, openGUIDesigner, openAudioSettings, openPlayground, about,
        showDebugInfo = 55, addLayer, clearGUI, duplicateGUIAsset, deleteAllSamples, importEULA,
        setThemeLight, setThemeDark
    };
}

/** The fixed description of the program's commands: names, categories and default keys.

    The hub is the command target and asks this table what to report; the ticked state of the
    two theme commands is the only part that depends on the program's state. */
namespace CommandTable
{
    /** Every command the hub handles, in the order the command manager lists them. */
    juce::Array<juce::CommandID> getAllCommands();

    /** Fills the info from the table (flags 0) and ticks the theme command that matches
        `darkThemeOn`; an undescribed id leaves the info untouched. */
    void fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info, bool darkThemeOn);

    /** The page a command shows or acts through (1 GUI Designer, 2 Sample Editor, 6 Playground),
        so the hub can disable it while the program lacks that page; -1 for every other command. */
    int pageNeededBy (juce::CommandID id) noexcept;
}
