// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Shell/FakeNeighbours.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Layout/AppNavigation.h"

#include "Parameters/FileUtil.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/VelmoraAppParameters.h"

#include <gtest/gtest.h>

namespace CommandsTests
{
using namespace Velmora::Testing;

namespace
{
    // Lists one level of the menu, with "-" for a separator. Submenus are not entered, so a
    // submenu such as "Import" counts as a single text.
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

        return texts;
    }

    // Searches the submenus too and returns the first item with that text, or nullptr. The pointer
    // leads into the menu passed in, so that menu has to stay alive while the item is used:
    // callers keep it in a local, or finish with the item within the same expression.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }

    PresetParameters& currentPreset (MainComponent& hub)
    {
        return *hub.getEngineHost()->getInstrumentParameters().getCurrentPreset();
    }

    // Calls the hub's own perform directly, without the command manager or its key mappings. The
    // result says whether the hub took the command, not whether anything changed.
    bool perform (MainComponent& hub, juce::CommandID id)
    {
        return hub.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    }
}

TEST (ShellCommands, TheCommandTableListsDescribesAndPerformsEveryCommand)
{
    ShellRig rig;
    auto& hub = rig.hub();

    juce::Array<juce::CommandID> ids;
    hub.getAllCommands (ids);

    // Array comparison is by order as well as content: 14 to 17 come after 18 and 19, and 53 and
    // 54 are not listed, which makes 13 + 6 + 33 + 8 = 60 ids.
    juce::Array<juce::CommandID> expected;
    for (int id = 1; id <= 13; ++id) expected.add (id);
    expected.addArray ({ 18, 19, 14, 15, 16, 17 });
    for (int id = 20; id <= 52; ++id) expected.add (id);
    for (int id = 55; id <= 62; ++id) expected.add (id);
    EXPECT_EQ (ids, expected);

    // Names and default keys. The key is "" for none.
    struct Row { juce::CommandID id; const char* shortName; const char* category; const char* key; };
    // A selection of the listed commands, not the whole list. The key texts are those where JUCE's
    // command modifier is Ctrl.
    const Row rows[] = {
        { 1, "Load Velmora Project", "Menu", "ctrl + L" },   { 2, "Save Velmora Project", "Menu", "ctrl + S" },
        { 3, "Save As", "Menu", "ctrl + shift + S" },        { 4, "Save Template", "Menu", "" },
        { 5, "New Blank Project", "Menu", "ctrl + shift + N" }, { 6, "New Velmora Project", "Menu", "ctrl + N" },
        { 7, "New From Template", "Menu", "" },              { 8, "Open Recent", "Menu", "" },
        { 9, "Close Project", "Menu", "ctrl + W" },          { 10, "Export Velmora plug-In", "Menu", "ctrl + E" },
        { 14, "Import Audio", "Menu", "" },                  { 16, "Import Sample", "Menu", "ctrl + I" },
        { 20, "Quit", "Menu", "" },                          { 21, "Undo", "Menu", "ctrl + Z" },
        { 22, "Redo", "Menu", "ctrl + shift + Z" },          { 23, "Cut", "Edit", "ctrl + X" },
        { 24, "Copy", "Edit", "ctrl + C" },                  { 25, "Paste", "Edit", "ctrl + V" },
        { 26, "Delete", "Edit", "delete" },                  { 27, "Select All", "Edit", "ctrl + A" },
        { 28, "Duplicate", "Edit", "ctrl + D" },             { 29, "Nudge Up", "Edit", "" },
        { 33, "Zoom In", "View", "ctrl + =" },               { 34, "Zoom Out", "View", "ctrl + -" },
        { 35, "Zoom to Fit", "View", "ctrl + 0" },           { 37, "Show Browser", "View", "" },
        { 42, "Add Audio Track", "Track", "" },              { 48, "Open Mapping Editor", "Menu", "ctrl + 1" },
        { 49, "Open FX Editor", "Menu", "ctrl + 2" },        { 50, "Open Audio Settings", "Menu", "ctrl + 3" },
        { 51, "Open Playground", "Menu", "ctrl + 4" },       { 52, "About", "Menu", "" },
        { 55, "Show Debug Info", "Menu", "ctrl + shift + D" }, { 56, "Add Sample Layer", "Menu", "ctrl + G" },
        { 57, "Clear GUI", "Menu", "" },                     { 58, "Duplicate GUI Asset", "Menu", "ctrl + D" },
        { 59, "Delete all samples", "Menu", "" },            { 60, "Import EULA", "Menu", "" },
        { 61, "Light Theme", "Menu", "" },                   { 62, "Dark Theme", "Menu", "" },
    };

    for (const auto& row : rows)
    {
        // A new info starts with no flags, no name and no keys, so what is checked below was put
        // there by getCommandInfo.
        juce::ApplicationCommandInfo info (row.id);
        hub.getCommandInfo (row.id, info);
        EXPECT_EQ (info.shortName, juce::String (row.shortName)) << row.id;
        EXPECT_EQ (info.categoryName, juce::String (row.category)) << row.id;
        // This rig has no GUI designer and no playground: what leads to them is disabled.
        const auto needsMissingPage = row.id == 49 || row.id == 51 || row.id == 57;
        // The tick is masked out because it depends on the theme in use; the remaining flags must
        // be exactly "disabled" or nothing.
        EXPECT_EQ (info.flags & ~juce::ApplicationCommandInfo::isTicked,
                   needsMissingPage ? juce::ApplicationCommandInfo::isDisabled : 0) << row.id;
        // Redo also answers Ctrl+Y, after its default key (the one the menu shows).
        EXPECT_EQ (info.defaultKeypresses.size(), juce::String (row.key).isEmpty() ? 0 : row.id == 22 ? 2 : 1) << row.id;

        if (row.id == 22)
        {
            // The order matters: index 0 holds Ctrl+Shift+Z, which is compared with the row's text
            // below, and Ctrl+Y is the extra one.
            EXPECT_EQ (info.defaultKeypresses[1], juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0));
        }

        if (! info.defaultKeypresses.isEmpty())
        {
            // Compared in lower case, so the way JUCE capitalises key names does not matter.
            EXPECT_EQ (info.defaultKeypresses[0].getTextDescription().toLowerCase(), juce::String (row.key).toLowerCase()) << row.id;
        }
    }

    // The registered key mappings reach the commands.
    EXPECT_EQ (hub.getCommandManager().getKeyMappings()->findCommandForKeyPress (juce::KeyPress ('g', juce::ModifierKeys::commandModifier, 0)),
               56);

    // The three undescribed ids leave the info alone and are not performed; everything else is.
    for (juce::CommandID id : { 11, 12, 13 })
    {
        // These ids are in the list from getAllCommands all the same, so a listed id need not have
        // a name.
        juce::ApplicationCommandInfo info (id);
        hub.getCommandInfo (id, info);
        EXPECT_TRUE (info.shortName.isEmpty()) << id;
    }

    // Only commands without a dialog or a page change, so the rig stays as it is.
    for (juce::CommandID id : { 8, 11, 12, 13, 14, 15, 18, 19, 21, 22, 29, 36, 38, 42, 47, 53, 54, 63, 999 })
        EXPECT_EQ (perform (hub, id), ! (id == 11 || id == 12 || id == 13 || id == 53 || id == 54 || id > 62)) << id;

    // The theme commands switch the theme and tick the matching item.
    for (const auto dark : { false, true })
    {
        // Light comes first and dark second, so the process-wide theme ends dark, as other tests
        // expect to find it.
        EXPECT_TRUE (perform (hub, dark ? CommandIDs::setThemeDark : CommandIDs::setThemeLight));
        EXPECT_EQ (AppTheme::get().isDark(), dark);

        juce::ApplicationCommandInfo light (CommandIDs::setThemeLight), darkInfo (CommandIDs::setThemeDark);
        hub.getCommandInfo (CommandIDs::setThemeLight, light);
        hub.getCommandInfo (CommandIDs::setThemeDark, darkInfo);
        // Both infos are asked for after each switch: the tick has to leave one item as well as
        // arrive at the other.
        EXPECT_EQ ((light.flags & juce::ApplicationCommandInfo::isTicked) != 0, ! dark);
        EXPECT_EQ ((darkInfo.flags & juce::ApplicationCommandInfo::isTicked) != 0, dark);
    }
}

TEST (ShellCommands, LayerAndSampleCommandsActOnTheCurrentPresetAndImportSampleNeedsOne)
{
    ShellRig rig;
    auto& hub = rig.hub();
    auto& preset = currentPreset (hub);
    const auto layersBefore = preset.getNumLayers();

    EXPECT_TRUE (perform (hub, CommandIDs::addLayer));
    EXPECT_EQ (preset.getNumLayers(), layersBefore + 1);

    auto* layer = preset.getLayerParameters (0);
    ASSERT_NE (layer, nullptr);
    // JUCE only picks an unused name here and makes no file. The test needs an entry in the layer,
    // not audio that can be read.
    auto sampleFile = juce::File::createTempFile (".wav");
    layer->addSample (sampleFile, 60, 0, 127);
    pump (50);
    EXPECT_TRUE (perform (hub, CommandIDs::deleteAllSamples));
    EXPECT_EQ (layer->getNumSamples(), 0);

    // Undo with nothing to undo changes nothing.
    VUndoManager::get()->clearUndoHistory();
    // A ValueTree is a handle to shared data, so a plain copy would follow every change.
    // createCopy makes an independent tree to compare with.
    const auto before = hub.getState().createCopy();
    EXPECT_TRUE (perform (hub, CommandIDs::undo));
    EXPECT_TRUE (hub.getState().isEquivalentTo (before));

    EXPECT_TRUE (perform (hub, CommandIDs::importSample));
    // The page has changed as soon as the command returns, before the file chooser gets any
    // answer.
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::sampleEditorPage);
}

TEST (ShellCommands, FileCommandsAskForTheirFilesAndQuitAsksTheWindowToClose)
{
    ShellRig rig;
    auto& hub = rig.hub();
    auto* chooser = rig.fileChooser;

    struct Case { juce::CommandID id; const char* title; const char* patterns; };
    const Case cases[] = {
        { CommandIDs::newFromTemplate, "Choose a GUI template to start from...", "*.vlmraTemplate" },
        { CommandIDs::importFont, "Import a .otf or .ttf font file", "*.otf;*.ttf;" },
        { CommandIDs::importEULA, "Import EULA as text file", "*.txt; *.rtf; *.md" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (perform (hub, c.id));
        // An ASSERT, since the fields below mean something only when this command has opened a
        // chooser. Each round answers its chooser, so a pending one here is not left over from the
        // round before.
        ASSERT_TRUE (chooser->isPending()) << c.id;
        EXPECT_EQ (chooser->title, juce::String (c.title)) << c.id;
        EXPECT_EQ (chooser->patterns, juce::String (c.patterns)) << c.id;
        // Templates live in the templates folder; fonts and licence texts are looked for where
        // the last one was found, at first in the home folder (not the working folder).
        EXPECT_EQ (chooser->initialFile, c.id == CommandIDs::newFromTemplate ? FileUtil::getTemplatesDirectory()
                                                                             : ChooserFolders::homeFolder()) << c.id;

        // A cancelled chooser changes nothing.
        const auto before = hub.getState().createCopy();
        // An empty File is how a cancelled chooser answers.
        chooser->answer ({});
        EXPECT_TRUE (hub.getState().isEquivalentTo (before)) << c.id;
    }

    // Load and Save (of a project never saved) go to the project files' choosers.
    for (auto id : { CommandIDs::load, CommandIDs::save, CommandIDs::saveAs })
    {
        EXPECT_TRUE (perform (hub, id));
        EXPECT_TRUE (chooser->isPending()) << id;
        // Answered before the next command, so that each of the three has to open a chooser of its
        // own.
        chooser->answer ({});
    }

    // None of the file commands above may have asked for the window to close, so the 1 below comes
    // from Quit alone. The rig counts the requests.
    EXPECT_EQ (rig.closeRequests, 0);
    EXPECT_TRUE (perform (hub, CommandIDs::quit));
    EXPECT_EQ (rig.closeRequests, 1);
}

TEST (ShellCommands, PageCommandsAndTheViewMenuShowTheirPages)
{
    // Declared before the rig, whose services it makes, so it is destroyed after the rig.
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();

    // Ctrl+2 and the Window menu's "Open FX Editor" show the GUI Designer; the View menu's the FX Editor.
    const std::pair<juce::CommandID, int> commands[] = { { 48, 2 }, { 49, 1 }, { 50, 8 } };

    for (const auto& [id, page] : commands)
    {
        // Each pair is a command id and the page it must show: 48 leads to page 2, 49 to page 1
        // and 50 to page 8.
        EXPECT_TRUE (perform (hub, id));
        EXPECT_EQ (hub.getCurrentPage(), page) << id;
    }

    const auto view = hub.getMenuForIndex ("View");
    EXPECT_EQ (itemTexts (view), juce::StringArray ({ "Open GUI Designer", "Open Sample Editor", "Open FX Editor",
                                                      "Open Synth Editor", "Open Expansions", "Open Playground", "Open Settings" }));

    const std::pair<const char*, int> viewItems[] = { { "Open FX Editor", 3 }, { "Open Settings", 8 }, { "Open GUI Designer", 1 },
                                                      { "Open Playground", 6 } };

    for (const auto& [text, page] : viewItems)
    {
        // Kept in a local because the item found below points into it, and its action is still to
        // be called.
        const auto menu = hub.getMenuForIndex ("View");
        auto* item = findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        EXPECT_GT (item->itemID, 0) << "an item without an id cannot be chosen";
        // Runs what choosing the item would run, without opening the menu on screen.
        item->action();
        EXPECT_EQ (hub.getCurrentPage(), page) << text;
        // The menu is built again after the page change: the one above was made earlier, and its
        // ticks show the page of that moment.
        EXPECT_TRUE (findItem (hub.getMenuForIndex ("View"), text)->isTicked) << text;
    }
}

TEST (ShellCommands, TheMenusHoldTheirCommandsAndFollowTheProgram)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();

    EXPECT_EQ (hub.getMenuBar()->getModel()->getMenuBarNames(),
               juce::StringArray ({ "File", "Edit", "View", "Track", "Window", "Help" }));
    EXPECT_EQ (itemTexts (hub.getMenuForIndex ("Track")), juce::StringArray ({ "Add Sample Layer", "Delete all samples" }));
    EXPECT_EQ (itemTexts (hub.getMenuForIndex ("Help")), juce::StringArray ({ "About", "-", "Show Debug Info" }));
    EXPECT_EQ (itemTexts (hub.getMenuForIndex ("Window")), juce::StringArray ({ "Open FX Editor", "Open Audio Settings", "Open Playground", "-", "Theme" }));
    // A name that is no menu gives an empty menu.
    EXPECT_TRUE (itemTexts (hub.getMenuForIndex ("Other")).isEmpty());

    // No "Open Recent..." while the recent list is empty; one item per entry once it is not.
    const juce::StringArray fileWithoutRecent { "New Velmora Project", "New Blank Project", "New From Template", "Load Velmora Project",
                                                "Close Project", "-", "Save Velmora Project", "Save As", "Save Template", "-",
                                                "Import", "Export", "-", "FX Templates", "-", "Quit" };
    // The exact list below depends on an empty recent list, so the test stops here if something
    // has been remembered already.
    ASSERT_TRUE (hub.getAppParameters().getRecentlyOpened().isEmpty());
    EXPECT_EQ (itemTexts (hub.getMenuForIndex ("File")), fileWithoutRecent);

    TempFolder folder;
    const auto project = folder.getFile().getChildFile ("Organ.vlmra");
    project.create();
    // Reporting a saved project is what puts it among the recent ones. The File menu is then
    // fetched again, since the earlier one was built without it.
    hub.getAppParameters().projectSaved (project);
    const auto file = hub.getMenuForIndex ("File");
    EXPECT_TRUE (itemTexts (file).contains ("Open Recent..."));
    ASSERT_NE (findItem (file, "Organ.vlmra"), nullptr);

    const auto templates = findItem (file, "FX Templates");
    // An ASSERT, as the next line goes through this item to its submenu.
    ASSERT_NE (templates, nullptr);
    EXPECT_EQ (itemTexts (*templates->subMenu), juce::StringArray ({ "Simple Reverb", "Simple Delay", "Chorus Flanger", "Compressor",
                                                                     "3-Band EQ", "Distortion", "Phaser", "Tremolo", "Bit Crusher", "Gate" }));

    // "Align / Order" is greyed out everywhere but on the GUI Designer page.
    for (int page = 0; page <= 8; ++page)
    {
        // Page 1, the GUI Designer, is the only one of the nine where both checks expect true. The
        // menu is fetched anew on each page because the enabled state is set when it is built.
        hub.setPage (page);
        const auto edit = hub.getMenuForIndex ("Edit");
        auto* align = findItem (edit, "Align / Order");
        ASSERT_NE (align, nullptr);
        EXPECT_EQ (align->isEnabled, page == MainComponent::guiDesignerPage) << page;
        // The item inside the submenu is checked as well as its parent, so greying out the parent
        // alone is not enough.
        EXPECT_EQ (findItem (edit, "Align Left")->isEnabled, page == MainComponent::guiDesignerPage) << page;
    }
}

TEST (ShellCommands, ADefaultKeyTypedInTheWindowRunsItsCommandOnce)
{
    ShellRig rig;
    auto& hub = rig.hub();
    auto& preset = currentPreset (hub);
    const auto layersBefore = preset.getNumLayers();

    // The window's native peer: a key handed to it takes the way of a typed one, through the
    // focused component and up its parents, which calling perform would skip.
    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('g', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    // Exactly one more layer: a key handled in two places on its way up would add two.
    EXPECT_EQ (preset.getNumLayers(), layersBefore + 1);

    // With a page's control focused the key still reaches the hub.
    hub.setPage (MainComponent::settingsPage);
    // JUCE gives the keyboard focus only to a component that is showing, so the button is made
    // visible first.
    hub.getShowAssetBrowserButton().setVisible (true);
    hub.getShowAssetBrowserButton().grabKeyboardFocus();
    // The argument false asks about the button itself, not its children. Without the focus there,
    // the second key press would only repeat the first check.
    ASSERT_TRUE (hub.getShowAssetBrowserButton().hasKeyboardFocus (false));
    peer->handleKeyPress (juce::KeyPress ('g', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    // Counted from the start of the test: one layer from each of the two key presses.
    EXPECT_EQ (preset.getNumLayers(), layersBefore + 2);
}

TEST (ShellCommands, ACommandChosenFromTheMenuBarRunsOnce)
{
    ShellRig rig;
    auto& hub = rig.hub();
    auto& preset = currentPreset (hub);
    const auto layersBefore = preset.getNumLayers();

    auto* menuBar = hub.getMenuBar();
    ASSERT_NE (menuBar, nullptr);
    // Counted from 0 in File, Edit, View, Track.
    menuBar->showMenu (3);   // Track
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    auto* menu = juce::Component::getCurrentlyModalComponent();
    // Down moves to the first item, "Add Sample Layer", and Return chooses it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Waits for any change in the count, not for the right one, so a command that ran twice is
    // caught by the exact check below.
    EXPECT_TRUE (pumpUntil ([&] { return preset.getNumLayers() != layersBefore; }));
    // Gives a second run, if one were queued, the time to happen before the count is compared.
    pump (200);
    EXPECT_EQ (preset.getNumLayers(), layersBefore + 1);
}

TEST (ShellCommands, CanvasEditsActOnlyWhileTheDesignIsShown)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    ASSERT_NE (neighbours.designer, nullptr);
    auto& canvas = neighbours.designer->canvas;

    const juce::CommandID edits[] = { CommandIDs::cut, CommandIDs::paste, CommandIDs::deleteItem, CommandIDs::selectAll };

    // On pages without the design nothing reaches the canvas: nothing hidden is changed.
    for (const auto page : { 0, 2, 5, 7, 8 })
    {
        // The commands below still return true on these pages: the hub takes them and does nothing
        // to the canvas.
        hub.setPage (page);

        for (auto id : edits)
            EXPECT_TRUE (perform (hub, id));
    }

    EXPECT_TRUE (canvas.calls.isEmpty()) << canvas.calls.joinIntoString (", ");

    hub.setPage (MainComponent::guiDesignerPage);

    for (auto id : edits)
        EXPECT_TRUE (perform (hub, id));

    // Four commands make five calls, because Cut is a copy followed by a delete: cut gives "copy"
    // and "delete", paste gives "paste 20,20", then come "delete" and "selectAll".
    EXPECT_EQ (canvas.calls, juce::StringArray ({ "copy", "delete", "paste 20,20", "delete", "selectAll" }));

    // Duplicate and the zoom commands go to the designer.
    neighbours.designer->calls.clear();

    for (auto id : { CommandIDs::duplicate, CommandIDs::duplicateGUIAsset, CommandIDs::zoomIn, CommandIDs::zoomOut, CommandIDs::zoomToFit })
        EXPECT_TRUE (perform (hub, id));

    // Both duplicate commands end in the same call. The zoom factors undo each other: 0.9091 is 1
    // / 1.1 to four places, so zooming in and out returns to the same size.
    EXPECT_EQ (neighbours.designer->calls,
               juce::StringArray ({ "duplicate", "duplicate", "zoomBy 1.1000", "zoomBy 0.9091", "zoomToFit" }));
}

TEST (ShellCommands, AnFXTemplateNamesTheProjectShowsTheFXEditorAndAddsItsControlsLater)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    auto* designer = neighbours.designer;
    ASSERT_NE (designer, nullptr);
    // Drops whatever was recorded while the rig was being built, so that the list starts with the
    // template.
    designer->calls.clear();

    hub.loadFXTemplate ("Compressor");
    EXPECT_EQ (hub.getState()[IDs::projectName].toString(), "Compressor FX");
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::fxEditorPage);
    // No messages have been pumped since the call, so a delayed step cannot have run yet; controls
    // found here would have been added at once.
    EXPECT_TRUE (designer->calls.isEmpty()) << "the controls follow after 100 ms";

    const juce::StringArray compressor { "label 250,20 COMPRESSOR",
                                         "knob 50,80 Compressor Threshold / Thresh", "knob 130,80 Compressor Ratio / Ratio",
                                         "knob 230,80 Compressor Attack / Attack", "knob 310,80 Compressor Release / Release",
                                         "knob 410,80 Compressor Makeup / Makeup", "fader 500,60 Gain / Output" };
    // Waits for seven calls, the title label, five knobs and the output fader, then compares them
    // in order. A shorter list would end the test here.
    ASSERT_TRUE (pumpUntil ([&] { return designer->calls.size() >= compressor.size(); }));
    EXPECT_EQ (designer->calls, compressor);

    // Choosing it again adds the controls again; the one template with a button places it
    // between the knobs and the fader; an unknown name adds nothing.
    designer->calls.clear();
    hub.addFXTemplateControls ("Compressor");
    // Checked without pumping: called directly, addFXTemplateControls adds the controls before it
    // returns, and the delay belongs to loadFXTemplate.
    EXPECT_EQ (designer->calls, compressor);

    designer->calls.clear();
    hub.addFXTemplateControls ("Distortion");
    // The button's x of 200 lies between the knob's 100 and the fader's 320, and its call also
    // comes between theirs.
    EXPECT_EQ (designer->calls, juce::StringArray ({ "label 200,20 DISTORTION", "knob 100,80 Drive / Drive",
                                                     "button 200,90 Drive On/Off / Enable", "fader 320,60 Gain / Output" }));

    designer->calls.clear();
    hub.addFXTemplateControls ("Flanger Deluxe");
    EXPECT_TRUE (designer->calls.isEmpty());
}

TEST (ShellCommands, TheDebugTextDescribesTheSystemWithAndWithoutAnAudioDevice)
{
    ShellRig rig;
    auto& hub = rig.hub();

    juce::String text;
    // The report goes into the caller's string, so its text can be checked without a box on
    // screen.
    hub.showDebugInfo (text);
    EXPECT_TRUE (text.startsWith ("=== AUDIO SYSTEM ===\n"));
    EXPECT_TRUE (text.contains ("Sample Rate: 44100 Hz\n"));
    EXPECT_TRUE (text.contains ("Buffer Size: 512 samples\n"));
    EXPECT_TRUE (text.contains ("=== MIDI SYSTEM ===\nMIDI Inputs Available:\n"));
    EXPECT_TRUE (text.contains ("Active Module: Sampler\n"));
    EXPECT_TRUE (text.contains ("Current Preset: "));
    EXPECT_TRUE (text.contains ("  Layer 0: "));
    EXPECT_TRUE (text.endsWith ("=== SOFTWARE KEYBOARD ===\nMIDI Keyboard State Notes: Active\n"));

    // The same hub then has to describe itself with no device to ask for a rate or a buffer size.
    hub.getDeviceManager().closeAudioDevice();
    ASSERT_EQ (hub.getDeviceManager().getCurrentAudioDevice(), nullptr);

    // Emptied so that the "Sample Rate" line of the first report cannot be mistaken for one in the
    // second.
    text.clear();
    hub.showDebugInfo (text);
    EXPECT_TRUE (text.contains ("No audio device is open\n"));
    EXPECT_FALSE (text.contains ("Sample Rate"));
    EXPECT_TRUE (text.contains ("=== AUDIO MODULE MANAGER ===\n"));

    // Through the command, the box opens without a device.
    EXPECT_TRUE (perform (hub, CommandIDs::showDebugInfo));
    pump (50);
}

TEST (ShellCommands, TheAboutBoxAndTheClearQuestionAreThePendingAlertWindow)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();

    hub.launchAbout();
    auto* about = hub.getAlertWindow();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getName(), "Velmora");
    EXPECT_EQ (about->getNumButtons(), 1);
    EXPECT_EQ (about->findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff00807d));
    EXPECT_TRUE (about->isCurrentlyModal());

    // Escape on the question keeps the design; Return clears it through the designer, which
    // asks no second question.
    for (const auto& [key, cleared] : { std::pair { juce::KeyPress::escapeKey, false }, { juce::KeyPress::returnKey, true } })
    {
        // Escape goes first, while Return is the answer that clears. The calls are emptied each
        // round, so a "clearDesign" belongs to this round's key.
        neighbours.designer->calls.clear();
        EXPECT_TRUE (perform (hub, CommandIDs::clearGUI));
        auto* question = hub.getAlertWindow();
        ASSERT_NE (question, nullptr);
        // The about box was never closed, so the name shows that getAlertWindow now gives the
        // question instead.
        EXPECT_EQ (question->getName(), "Clear current GUI design?");
        EXPECT_EQ (question->getNumButtons(), 2);
        // The cast is needed because AlertWindow declares keyPressed as protected, while
        // Component's is public.
        static_cast<juce::Component*> (question)->keyPressed (juce::KeyPress (key));
        pump (50);
        // The question is still looked at after it was answered, so closing it has to hide it and
        // not delete it at once.
        EXPECT_FALSE (question->isVisible());
        EXPECT_EQ (neighbours.designer->calls.contains ("clearDesign"), cleared);
        EXPECT_FALSE (neighbours.designer->calls.contains ("clearEverything"));
    }
}

TEST (ShellCommands, TheAlignOrderItemsActOnTheDesignersSelectedElement)
{
    FakeNeighbours neighbours;
    ShellRig rig ({}, neighbours.makeServices());
    auto& hub = rig.hub();
    hub.setPage (MainComponent::guiDesignerPage);
    ASSERT_NE (neighbours.designer, nullptr);

    // A handle to the designer's own tree, not a copy, so what the menu item moves is seen through
    // it.
    auto design = neighbours.designer->gui;
    // With a single element, first and last would be the same place and the move could not be
    // seen.
    ASSERT_GE (design.getNumChildren(), 2);
    const auto first = design.getChild (0);
    // The selection counts from 1 here: the value 1 selects child 0, which is the element expected
    // to move.
    design.setProperty (IDs::selectedComp, 1, nullptr);

    const auto edit = hub.getMenuForIndex ("Edit");
    auto* toFront = findItem (edit, "Bring to Front");
    ASSERT_NE (toFront, nullptr);
    ASSERT_TRUE (toFront->action != nullptr);
    toFront->action();

    // Bring to Front makes the element the last child, so with three children it goes from index 0
    // to index 2.
    EXPECT_EQ (design.indexOf (first), design.getNumChildren() - 1);
    EXPECT_TRUE (neighbours.designer->canvas.calls.contains ("selectComponent"));
}

TEST (ShellCommands, WhatLeadsToAPageNotBuiltIsDisabledByThatPagesOwnPredicate)
{
    // Without makers for them the program has no GUI Designer, Expansions or Playground page;
    // with the designer's maker it has the designer.
    for (const auto withDesigner : { false, true })
    {
        SCOPED_TRACE (withDesigner ? "with a designer" : "without a designer");
        FakeNeighbours neighbours;
        ShellRig rig ({}, neighbours.makeServices (withDesigner));
        auto& hub = rig.hub();
        // Settings can be shown with and without a designer, so a page change further down can
        // only come from the keys.
        hub.setPage (MainComponent::settingsPage);

        // Fixed expectations for the predicate itself. The table below compares with its answers,
        // so on its own it would not notice a predicate that is wrong everywhere.
        EXPECT_EQ (hub.isPageAvailable (MainComponent::guiDesignerPage), withDesigner);
        EXPECT_FALSE (hub.isPageAvailable (MainComponent::expansionsPage));
        EXPECT_FALSE (hub.isPageAvailable (MainComponent::playgroundPage));
        EXPECT_TRUE (hub.isPageAvailable (MainComponent::sampleEditorPage));

        // Takes the answer from the disabled flag of a fresh info, the same flag the command table
        // test reads.
        const auto commandActive = [&hub] (juce::CommandID id)
        {
            juce::ApplicationCommandInfo info (id);
            hub.getCommandInfo (id, info);
            return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        };

        // The check is a function, so each menu is built and each flag read when the loop reaches
        // the case.
        struct Case { const char* label; std::function<bool()> enabled; int page; };
        const Case cases[] = {
            { "Window > Open FX Editor (Ctrl+2)", [&] { return commandActive (CommandIDs::openGUIDesigner); }, MainComponent::guiDesignerPage },
            { "Open Playground (Ctrl+4)", [&] { return commandActive (CommandIDs::openPlayground); }, MainComponent::playgroundPage },
            { "Edit > Clear GUI", [&] { return commandActive (CommandIDs::clearGUI); }, MainComponent::guiDesignerPage },
            { "Open Mapping Editor (Ctrl+1)", [&] { return commandActive (CommandIDs::openMappingEditor); }, MainComponent::sampleEditorPage },
            { "View > Open GUI Designer", [&] { return findItem (hub.getMenuForIndex ("View"), "Open GUI Designer")->isEnabled; }, MainComponent::guiDesignerPage },
            { "View > Open Expansions", [&] { return findItem (hub.getMenuForIndex ("View"), "Open Expansions")->isEnabled; }, MainComponent::expansionsPage },
            { "View > Open Settings", [&] { return findItem (hub.getMenuForIndex ("View"), "Open Settings")->isEnabled; }, MainComponent::settingsPage },
            { "File > FX Templates > Compressor", [&] { return findItem (hub.getMenuForIndex ("File"), "Compressor")->isEnabled; }, MainComponent::guiDesignerPage },
            { "the GUI Designer navigation entry", [&] { return hub.getNavigation()->getButtonForPage (1)->isEnabled(); }, MainComponent::guiDesignerPage },
            { "the Expansions navigation entry", [&] { return hub.getNavigation()->getButtonForPage (5)->isEnabled(); }, MainComponent::expansionsPage },
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.enabled(), hub.isPageAvailable (c.page)) << c.label;

        // A disabled key does nothing visible: the page stays and the design is not asked.
        auto* peer = rig.window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Ctrl+2 is sent in both rounds and opens the designer where there is one. Ctrl+4 leads to
        // the playground, missing in both, so it must not move the page Ctrl+2 left.
        peer->handleKeyPress (juce::KeyPress ('2', juce::ModifierKeys::commandModifier, 0));
        peer->handleKeyPress (juce::KeyPress ('4', juce::ModifierKeys::commandModifier, 0));
        pump (50);
        EXPECT_EQ (hub.getCurrentPage(), withDesigner ? (int) MainComponent::guiDesignerPage : (int) MainComponent::settingsPage);

        const auto nameBefore = hub.getState()[IDs::projectName].toString();
        hub.loadFXTemplate ("Compressor");
        // Longer than the 100 ms after which a template's controls follow, so that step has had
        // its time before the rig is taken down.
        pump (200);
        // Without a designer the template is refused as a whole: not even the project's name
        // changes.
        EXPECT_EQ (hub.getState()[IDs::projectName].toString() != nameBefore, withDesigner);
    }
}
}
