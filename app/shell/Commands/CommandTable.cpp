// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/CommandTable.h"

namespace
{
    // One row of the command table. The texts are string literals, so the pointers stay valid for
    // the whole run and rows can be handed out by address.
    struct CommandDescription
    {
        juce::CommandID id;
        const char* category;
        const char* shortName;
        const char* description;
        int keyCode;      // 0: no default key
        // Read only when `keyCode` is not 0; a row without a default key leaves it at 0.
        int modifiers;
    };

    // `commandModifier` is the Command key on macOS and Ctrl elsewhere, so one row serves each
    // platform.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    // Finds the row of a command by a linear search, or returns null when the id has none.
    // `getAllCommands()` also lists ids without a row, such as `exportToMultipleFormatsMacOS`, so
    // a caller must test the result.
    const CommandDescription* findDescription (juce::CommandID id)
    {
        using namespace CommandIDs;

        // Built once and kept for the whole run, which lets the search return a pointer into it.
        // Rows are matched by id, so their order does not affect the order in which commands are
        // listed; that is set in `getAllCommands()`. A new command needs a row here and an id that
        // one of the ranges there covers.
        static const CommandDescription descriptions[] = {
            { load,            "Menu", "Load Velmora Project",  "Load Existing Project",          'l', ctrl },
            { save,            "Menu", "Save Velmora Project",  "Save Current Project",           's', ctrl },
            { saveAs,          "Menu", "Save As",               "Save Project As",                's', ctrlShift },
            { saveTemplate,    "Menu", "Save Template",         "Save as Template",               0, 0 },
            { newBlankProject, "Menu", "New Blank Project",     "Create New Blank Project",       'n', ctrlShift },
            { newProject,      "Menu", "New Velmora Project",   "New Project",                    'n', ctrl },
            { newFromTemplate, "Menu", "New From Template",     "Create Project From Template",   0, 0 },
            { openRecent,      "Menu", "Open Recent",           "Open Recent Project",            0, 0 },
            { closeProject,    "Menu", "Close Project",         "Close Current Project",          'w', ctrl },
            { exportVlmra,     "Menu", "Export Velmora plug-In", "Export Plug-In",                'e', ctrl },
            { importAudio,     "Menu", "Import Audio",          "Import Audio File",              0, 0 },
            { importMIDI,      "Menu", "Import MIDI",           "Import MIDI File",               0, 0 },
            { importSample,    "Menu", "Import Sample",         "Import Sample",                  'i', ctrl },
            { importFont,      "Menu", "Import Font",           "Import Font",                    0, 0 },
            { exportAudio,     "Menu", "Export Audio",          "Export Audio File",              0, 0 },
            { exportMIDI,      "Menu", "Export MIDI",           "Export MIDI File",               0, 0 },
            { quit,            "Menu", "Quit",                  "Quit Application",               0, 0 },
            { undo,            "Menu", "Undo",                  "Undo last change",               'z', ctrl },
            { redo,            "Menu", "Redo",                  "Redo last change",               'z', ctrlShift },
            { cut,             "Edit", "Cut",                   "Cut selected components",        'x', ctrl },
            { copy,            "Edit", "Copy",                  "Copy selected components",       'c', ctrl },
            { paste,           "Edit", "Paste",                 "Paste components",               'v', ctrl },
            { deleteItem,      "Edit", "Delete",                "Delete selected components",     juce::KeyPress::deleteKey, 0 },
            { selectAll,       "Edit", "Select All",            "Select all components",          'a', ctrl },
            { duplicate,       "Edit", "Duplicate",             "Duplicate selected component",   'd', ctrl },
            { nudgeUp,         "Edit", "Nudge Up",              "Move component up",              0, 0 },
            { nudgeDown,       "Edit", "Nudge Down",            "Move component down",            0, 0 },
            { nudgeLeft,       "Edit", "Nudge Left",            "Move component left",            0, 0 },
            { nudgeRight,      "Edit", "Nudge Right",           "Move component right",           0, 0 },
            { zoomIn,          "View", "Zoom In",               "Zoom into the canvas",           '=', ctrl },
            { zoomOut,         "View", "Zoom Out",              "Zoom out of the canvas",         '-', ctrl },
            { zoomToFit,       "View", "Zoom to Fit",           "Fit canvas to screen",           '0', ctrl },
            { zoomToSelection, "View", "Zoom to Selection",     "Zoom to selected component",     0, 0 },
            { showBrowser,     "View", "Show Browser",          "Toggle asset browser panel",     0, 0 },
            { showMixer,       "View", "Show Mixer",            "Toggle mixer panel",             0, 0 },
            { showTransport,   "View", "Show Transport",        "Toggle transport controls",      0, 0 },
            { showInspector,   "View", "Show Inspector",        "Toggle properties panel",        0, 0 },
            { fullscreen,      "View", "Fullscreen",            "Toggle fullscreen mode",         0, 0 },
            { addAudioTrack,   "Track", "Add Audio Track",      "",                               0, 0 },
            { addMIDITrack,    "Track", "Add MIDI Track",       "",                               0, 0 },
            { addFolderTrack,  "Track", "Add Folder Track",     "",                               0, 0 },
            { addAutomationTrack, "Track", "Add Automation Track", "",                            0, 0 },
            { deleteTrack,     "Track", "Delete Track",         "",                               0, 0 },
            { duplicateTrack,  "Track", "Duplicate Track",      "",                               0, 0 },
            { openMappingEditor, "Menu", "Open Mapping Editor", "Open Mapping Editor",            '1', ctrl },
            { openGUIDesigner, "Menu", "Open FX Editor",        "Open FX Editor",                 '2', ctrl },
            { openAudioSettings, "Menu", "Open Audio Settings", "Open Audio Setting",             '3', ctrl },
            { openPlayground,  "Menu", "Open Playground",       "Open Playground DAW",            '4', ctrl },
            { about,           "Menu", "About",                 "About",                          0, 0 },
            { showDebugInfo,   "Menu", "Show Debug Info",       "Show debug information",         'd', ctrlShift },
            { addLayer,        "Menu", "Add Sample Layer",      "Add Sample Layer",               'g', ctrl },
            { clearGUI,        "Menu", "Clear GUI",             "Clear GUI",                      0, 0 },
            { duplicateGUIAsset, "Menu", "Duplicate GUI Asset", "Duplicate GUI Asset",            'd', ctrl },
            { deleteAllSamples, "Menu", "Delete all samples",   "Delete samples from all layers", 0, 0 },
            { importEULA,      "Menu", "Import EULA",           "Import EULA",                    0, 0 },
            { setThemeLight,   "Menu", "Light Theme",           "Switch to light theme",          0, 0 },
            { setThemeDark,    "Menu", "Dark Theme",            "Switch to dark theme",           0, 0 },
        };

        for (const auto& description : descriptions)
            if (description.id == id)
                return &description;

        return nullptr;
    }

    /** Further keys of a command, after its default key (the menu shows the default one). */
    struct AlternativeKey
    {
        juce::CommandID id;
        int keyCode;
        int modifiers;
    };

    // A command may have several rows here, since `fillCommandInfo()` goes through the whole array
    // and adds each match.
    constexpr AlternativeKey alternativeKeys[] = {
        { CommandIDs::redo, 'y', ctrl },     // as in most programs, beside Ctrl+Shift+Z
    };
}

// Builds the list from three numeric ranges and one handwritten group, 60 ids in all. The order of
// the blocks is the order of the result, and no id occurs twice.
juce::Array<juce::CommandID> CommandTable::getAllCommands()
{
    juce::Array<juce::CommandID> ids;

    // Ids 1 to 13 run from `load` to `exportToMultipleFormatsMacOS`. The loop relies on the enum's
    // numbering, so an entry inserted among them would shift what it covers.
    for (int id = 1; id <= 13; ++id)
        ids.add (id);

    // Ids 14 to 19 are written out because their order here is not numeric: the two exports, 18
    // and 19, come before the imports, 14 to 17.
    ids.addArray ({ CommandIDs::exportAudio, CommandIDs::exportMIDI, CommandIDs::importAudio, CommandIDs::importMIDI,
                    CommandIDs::importSample, CommandIDs::importFont });

    // Ids 20 to 52 without a gap. The range stops at `about` because 53 and 54 name no command.
    for (int id = CommandIDs::quit; id <= CommandIDs::about; ++id)
        ids.add (id);

    // Ids 55 to 62. A command added after `setThemeDark` is left out until this upper bound moves.
    for (int id = CommandIDs::showDebugInfo; id <= CommandIDs::setThemeDark; ++id)
        ids.add (id);

    return ids;
}

// Looks up the row, copies its texts, then sets the tick and the keys. The theme comes in as an
// argument, so nothing is remembered between calls and the caller has to ask again after a theme
// change.
void CommandTable::fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info, bool darkThemeOn)
{
    const auto* description = findDescription (id);

    // Leaves before the first write to `info`, so whatever the caller had put there stays.
    if (description == nullptr)
        return;

    // This must come before the tick is set: `setInfo()` replaces all flags with the 0 given here,
    // and the tick is one of those flags.
    info.setInfo (description->shortName, description->description, description->category, 0);

    // The two theme commands get opposite ticks, so exactly one is ticked: with `darkThemeOn`
    // true, "Dark Theme" is and "Light Theme" is not. The category is wrapped in a `juce::String`
    // further down to compare its text; `==` on two `const char*` would compare addresses.
    if (id == CommandIDs::setThemeLight)
        info.setTicked (! darkThemeOn);
    else if (id == CommandIDs::setThemeDark)
        info.setTicked (darkThemeOn);
    else if (juce::String (description->category) == "Menu")
        info.setTicked (false);

    // A key code of 0 adds no key, as for "Save Template". "Delete" has a key code but modifiers
    // of 0, so it answers to the bare key.
    if (description->keyCode != 0)
        info.addDefaultKeypress (description->keyCode, juce::ModifierKeys (description->modifiers));

    // Added after the default key, which thereby stays first in the list. For `redo` the result is
    // Z with command and shift, then Y with command.
    for (const auto& key : alternativeKeys)
        if (key.id == id)
            info.addDefaultKeypress (key.keyCode, juce::ModifierKeys (key.modifiers));
}

int CommandTable::pageNeededBy (juce::CommandID id) noexcept
{
    constexpr int guiDesignerPage = 1, sampleEditorPage = 2, playgroundPage = 6;

    // Several commands may share a page: `openGUIDesigner` and `clearGUI` both give 1. A new
    // command that depends on a page needs a case here, or it falls through to -1 and counts as
    // needing none.
    switch (id)
    {
        case CommandIDs::openGUIDesigner:   return guiDesignerPage;   // "Open FX Editor" shows the designer
        case CommandIDs::clearGUI:          return guiDesignerPage;
        case CommandIDs::openMappingEditor: return sampleEditorPage;
        case CommandIDs::openPlayground:    return playgroundPage;
        // Also the answer for a number that is no command at all, so -1 does not prove that an id
        // is valid.
        default:                            return -1;
    }
}
