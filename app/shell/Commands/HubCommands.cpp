// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/HubCommands.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Commands/FXTemplates.h"
#include "shell/Engine/AudioModuleManager.h"
#include "shell/MainComponent.h"
#include "shell/Startup/StartupLog.h"

#include "mapping/Editor/MappingEditor.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/LayerParameters.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/VUndoManager.h"

namespace
{
    /** Ids of menu items that are no command; far above the command ids. */
    constexpr int firstActionItemId = 0x10000;
}

// The hub owns this object, so the reference stays valid for its whole life. Work that runs later
// (menu actions, file choosers, dialogs, timers) captures a SafePointer to the hub instead of
// `this`, because the hub may be gone by then.
HubCommands::HubCommands (MainComponent& owner) : hub (owner) {}

HubCommands::~HubCommands() = default;

// Tests from the outside in: a designer, a canvas on it, a visible component and a page that shows
// it. perform() leans on the canvas test: when this returns true, its own `canvas` pointer is not
// null and is used without a further check.
bool HubCommands::isDesignShown() const
{
    auto* designer = hub.getGuiDesigner();
    return designer != nullptr && designer->getCanvas() != nullptr && designer->getComponent().isVisible()
        && hub.isDesignerShownPage();
}

//==============================================================================
bool HubCommands::perform (juce::CommandID id)
{
    using namespace CommandIDs;

    writeStartupLog ("perform() called");

    // Disabled while the page it needs is missing; reached only by a direct call.
    if (const auto page = CommandTable::pageNeededBy (id); page >= 0 && ! hub.isPageAvailable (page))
        return true;

    // Looked up anew for each command, as any of the four can be null. A command whose object is
    // missing does nothing, yet still counts as handled.
    auto* designer = hub.getGuiDesigner();
    auto* canvas = designer != nullptr ? designer->getCanvas() : nullptr;
    auto* engine = hub.getEngineHost();
    auto* preset = engine != nullptr ? engine->getInstrumentParameters().getCurrentPreset() : nullptr;

    // Leaving the switch by `break` means the id is known, not that something happened; only the
    // default case reports false.
    switch (id)
    {
        case load:            hub.loadProject(); break;
        case save:            hub.saveProject(); break;
        case saveAs:          hub.saveProjectAs(); break;
        case saveTemplate:    hub.saveProjectAsTemplate(); break;
        case newBlankProject:
        case newProject:      hub.newProject(); break;
        case newFromTemplate: hub.newProjectFromTemplate(); break;
        case closeProject:    hub.closeProject(); break;
        case exportVlmra:     hub.launchExportDialog(); break;
        case importSample:    openSampleImport(); break;
        case importFont:
            chooseFileFor ("Import a .otf or .ttf font file", ChooserFolders::fonts, "*.otf;*.ttf;", &ProjectFiles::importFont);
            break;

        // Quitting takes the same path as the window's own close button, so whatever closing the
        // window does also happens here. If the hub does not sit in a DocumentWindow, the cast
        // gives null and nothing happens.
        case quit:
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (hub.getTopLevelComponent()))
                window->closeButtonPressed();
            break;

        case undo: VUndoManager::undoLast(); break;
        case redo: VUndoManager::redoLast(); break;

        // The copy must come first: after the deletion there would be no selection left to copy.
        case cut:
            if (isDesignShown())
            {
                canvas->copySelectedComponents();
                canvas->deleteSelectedComponents();
            }
            break;

        // Copying leaves the design as it is, so a canvas is enough and the design need not be on
        // screen, unlike for the edits around it.
        case copy:
            if (canvas != nullptr)
                canvas->copySelectedComponents();
            break;

        case paste:      if (isDesignShown()) canvas->pasteComponents (20, 20); break;
        case deleteItem: if (isDesignShown()) canvas->deleteSelectedComponents(); break;
        case selectAll:  if (isDesignShown()) canvas->selectAll(); break;

        // Both ids run the same code; the Edit menu offers only duplicateGUIAsset.
        case duplicate:
        case duplicateGUIAsset:
            if (designer != nullptr)
                designer->duplicateSelectedComponent();
            break;

        case zoomIn:    if (designer != nullptr) designer->zoomBy (1.1f); break;
        // The factor is 1 / 1.1, the reciprocal of the one for zooming in (1.1 x 0.9090909 is 1
        // within float accuracy). Change the two together, or a step in followed by a step out no
        // longer cancels.
        case zoomOut:   if (designer != nullptr) designer->zoomBy (0.9090909f); break;
        case zoomToFit: if (designer != nullptr) designer->zoomToFit(); break;

        // Toggles the panel, and only if at least one of the two browsers exists to be shown in
        // it.
        case showBrowser:
            if (hub.assetBrowser != nullptr || hub.sampleBrowser != nullptr)
                hub.setLeftPanelHidden (! hub.leftPanelHidden);
            break;

        case showInspector:
            if (hub.rightDockPanel != nullptr)
                hub.setRightDockHidden (! hub.rightDockHidden);
            break;

        // The peer is the native window the hub is shown in; it is null while the hub is on no
        // window, and then there is nothing to switch.
        case fullscreen:
            if (auto* peer = hub.getPeer())
                peer->setFullScreen (! peer->isFullScreen());
            break;

        case openMappingEditor: hub.setPage (MainComponent::sampleEditorPage); break;
        case openGUIDesigner:   hub.setPage (MainComponent::guiDesignerPage); break;
        case openAudioSettings: hub.setPage (MainComponent::settingsPage); break;
        case openPlayground:    hub.setPage (MainComponent::playgroundPage); break;
        case about:             launchAbout(); break;

        // The braces give `text` a scope of its own: without them the later case labels would jump
        // over its initialisation, which does not compile. The hub fills the string by reference,
        // and the message box returns at once without waiting for the answer.
        case showDebugInfo:
        {
            juce::String text;
            hub.showDebugInfo (text);
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Debug Information", text, "OK", &hub);
            break;
        }

        case addLayer:
            if (preset != nullptr)
                preset->addLayer();
            break;

        // Only asks; the design is cleared by the callback in launchClearGUIMessage() once OK is
        // chosen.
        case clearGUI: launchClearGUIMessage(); break;

        // Goes through the layers of the current preset and empties each; the loop takes no layer
        // away, so the count it runs against stays the same.
        case deleteAllSamples:
            if (preset != nullptr)
                for (int i = 0; i < preset->getLayerParametersSize(); ++i)
                    if (auto* layer = preset->getLayerParameters (i))
                        layer->removeAllSamples();
            break;

        case importEULA:
            chooseFileFor ("Import EULA as text file", ChooserFolders::licences, "*.txt; *.rtf; *.md", &ProjectFiles::importEula);
            break;

        case setThemeLight: AppTheme::get().setDark (false); break;
        case setThemeDark:  AppTheme::get().setDark (true); break;

        // The Edit menu's nudges do nothing; the design canvas moves its selection by the
        // cursor keys itself.
        case nudgeUp: case nudgeDown: case nudgeLeft: case nudgeRight:
        // Known ids without work of their own here: they end in the true below, unlike the ids of
        // the default case. Recent projects are opened by the File menu's action items, not
        // through openRecent.
        case openRecent: case importAudio: case importMIDI: case exportAudio: case exportMIDI:
        case zoomToSelection:
        case showMixer: case showTransport: case addAudioTrack: case addMIDITrack: case addFolderTrack:
        case addAutomationTrack: case deleteTrack: case duplicateTrack:
            break;

        default:
            return false;   // the three undescribed export ids and anything unknown
    }

    return true;
}

void HubCommands::openSampleImport()
{
    // Checked before the page changes, so that without an engine or a current preset the user is
    // not moved to another page for nothing.
    auto* engine = hub.getEngineHost();

    if (engine == nullptr || engine->getInstrumentParameters().getCurrentPreset() == nullptr)
        return;

    // The sample file chooser belongs to the Sample Editor page, which is shown first.
    if (hub.getCurrentPage() != MainComponent::sampleEditorPage)
        hub.setPage (MainComponent::sampleEditorPage);

    // Asked for only after the page switch and still checked, as the editor may be missing.
    if (auto* page = hub.getMappingEditor())
        page->launchSampleFileChooser();
}

// Returns at once; the choice arrives later in the callback. `purpose` is captured as a bare
// pointer, so it must point to text that outlives the chooser, such as a constant, and never into
// a temporary string. `action` is a member function of ProjectFiles, called on the object the hub
// holds at the time of the answer.
void HubCommands::chooseFileFor (const juce::String& title, const char* purpose, const juce::String& patterns,
                                 void (ProjectFiles::*action) (const juce::File&))
{
    juce::Component::SafePointer<MainComponent> safeHub (&hub);
    const auto start = hub.getChooserFolders().startFolder (purpose, ChooserFolders::homeFolder());

    hub.getFileChooser().chooseFileToOpen (title, start, patterns, [safeHub, purpose, action] (const juce::File& chosen)
                                           {
                                               // A default File is the answer of a cancelled
                                               // chooser: neither the remembered folder nor the
                                               // project changes then.
                                               if (safeHub == nullptr || chosen == juce::File())
                                                   return;

                                               // The folder is remembered before the action runs,
                                               // so it is kept whatever becomes of the import.
                                               safeHub->getChooserFolders().remember (purpose, chosen);
                                               (safeHub->getProjectFiles().*action) (chosen);
                                           });
}

//==============================================================================
void HubCommands::showModal (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
{
    // Takes ownership and destroys the window of an earlier call, so at most one exists at a time.
    // `window` must not be null, as it is used right away.
    alertWindow = std::move (window);
    alertWindow->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    alertWindow->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));

    // The callback can run after this window has been replaced or destroyed along with its owner.
    // The safe pointer is null in that case, where a raw one would dangle.
    juce::Component::SafePointer<juce::AlertWindow> shown (alertWindow.get());
    // The last argument of enterModalState, false, keeps JUCE from deleting the window when it is
    // dismissed. `alertWindow` owns it, and a second deletion would follow otherwise.
    alertWindow->enterModalState (true, juce::ModalCallbackFunction::create ([shown, onResult] (int result)
                                                                               {
                                                                                   // The dismissed window lives on in `alertWindow`, so
                                                                                   // it has to be hidden by hand. This comes before
                                                                                   // `onResult`, so the answer is acted on with the
                                                                                   // question already off the screen, even if it opens
                                                                                   // the next dialog.
                                                                                   if (shown != nullptr)
                                                                                       shown->setVisible (false);

                                                                                   // Empty for a dialog whose answer does not matter,
                                                                                   // such as the about box; calling an empty
                                                                                   // std::function would throw.
                                                                                   if (onResult)
                                                                                       onResult (result);
                                                                               }),
                                  false);
}

void HubCommands::launchAbout()
{
    auto window = std::make_unique<juce::AlertWindow> ("Velmora", "by Thornquill", juce::MessageBoxIconType::InfoIcon, &hub);
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    showModal (std::move (window), {});
}

void HubCommands::launchClearGUIMessage()
{
    // The buttons return 1 for OK and 0 for Cancel. A modal state that ends without a button also
    // gives 0, so the callback clears on 1 alone and every other ending leaves the design
    // untouched.
    auto window = std::make_unique<juce::AlertWindow> ("Clear current GUI design?", "", juce::MessageBoxIconType::QuestionIcon, &hub);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<MainComponent> safeHub (&hub);
    showModal (std::move (window), [safeHub] (int result)
               {
                   // The hub has asked: the page clears at once, without a second question.
                   if (result == 1 && safeHub != nullptr)
                       if (auto* designer = safeHub->getGuiDesigner())
                           designer->clearDesign();
               });
}

//==============================================================================
void HubCommands::loadFXTemplate (const juce::String& name)
{
    // The template's controls are added through the designer, so without its page nothing is
    // started: neither the project name nor the page changes.
    if (! hub.isPageAvailable (MainComponent::guiDesignerPage))
        return;

    // Set without an undo manager, so Undo does not bring the former name back. A template called
    // "Echo" would name the project "Echo FX".
    hub.getState().setProperty (IDs::projectName, name + " FX", nullptr);
    hub.setPage (MainComponent::fxEditorPage);

    juce::Component::SafePointer<MainComponent> safeHub (&hub);
    // The controls follow 100 ms after the page switch, from the message loop, not within this
    // call. The hub may be deleted in between, hence the safe pointer, and `name` is copied
    // because the caller's string may be gone.
    juce::Timer::callAfterDelay (100, [safeHub, name]
                                 {
                                     if (safeHub != nullptr)
                                         safeHub->addFXTemplateControls (name);
                                 });
}

void HubCommands::addFXTemplateControls (const juce::String& name)
{
    // The designer is looked up at this moment, not when the template was chosen; if there is
    // none, nothing is added.
    if (auto* designer = hub.getGuiDesigner())
        FXTemplates::addControls (*designer, name);
}

//==============================================================================
juce::PopupMenu HubCommands::getMenu (const juce::String& name)
{
    using namespace CommandIDs;
    // Numbering starts again for each top-level menu, and its submenus carry on with the same
    // counter, so ids are unique within one menu tree. In a File menu with three recent projects,
    // the export form gets 0x10000, the projects 0x10001 to 0x10003 and the first template
    // 0x10004.
    nextActionItemId = firstActionItemId;

    if (name == "File") return createFileMenu();
    if (name == "Edit") return createEditMenu();
    if (name == "View") return createViewMenu();

    // An unknown name falls through all the branches below and gives an empty menu.
    juce::PopupMenu menu;

    if (name == "Track")
    {
        addCommands (menu, { addLayer, deleteAllSamples });
    }
    else if (name == "Window")
    {
        addCommands (menu, { openGUIDesigner, openAudioSettings, openPlayground });
        menu.addSeparator();
        juce::PopupMenu theme;
        addCommands (theme, { setThemeLight, setThemeDark });
        menu.addSubMenu ("Theme", theme);
    }
    else if (name == "Help")
    {
        addCommands (menu, { about });
        menu.addSeparator();
        addCommands (menu, { CommandIDs::showDebugInfo });
    }

    return menu;
}

// Takes text, tick and enabled state from the command manager at the moment of building. An id
// must be registered there, since JUCE adds no item for one it does not know.
void HubCommands::addCommands (juce::PopupMenu& menu, std::initializer_list<juce::CommandID> ids)
{
    for (auto id : ids)
        menu.addCommandItem (hub.commandManager.get(), id);
}

void HubCommands::addActionItem (juce::PopupMenu& menu, const juce::String& text, bool enabled, bool ticked,
                                 std::function<void()> action)
{
    // A menu item needs an id of its own to be chosen at all; the action does the work.
    juce::PopupMenu::Item item (text);
    // Zero stands for "nothing chosen" in a JUCE menu, and a command's id would be ambiguous, so
    // the ids count up from firstActionItemId.
    item.itemID = nextActionItemId++;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.action = std::move (action);
    menu.addItem (std::move (item));
}

juce::PopupMenu HubCommands::createFileMenu()
{
    using namespace CommandIDs;
    juce::PopupMenu menu;
    addCommands (menu, { newProject, newBlankProject, newFromTemplate, load, closeProject });
    menu.addSeparator();
    addCommands (menu, { save, saveAs, saveTemplate });
    menu.addSeparator();

    juce::PopupMenu importMenu, exportMenu;
    addCommands (importMenu, { importSample, importFont });
    addCommands (exportMenu, { exportVlmra });
    addActionItem (exportMenu, "Export Plugin Form...", true, false,
                   [safeHub = juce::Component::SafePointer<MainComponent> (&hub)]
                   {
                       if (safeHub != nullptr)
                           safeHub->launchExportForm();
                   });
    menu.addSubMenu ("Import", importMenu);
    menu.addSubMenu ("Export", exportMenu);

    const auto recent = hub.getAppParameters().getRecentlyOpened();

    // With no recent projects, both the submenu and its separator are left out.
    if (! recent.isEmpty())
    {
        menu.addSeparator();
        juce::PopupMenu recentMenu;
        juce::Component::SafePointer<MainComponent> safeHub (&hub);

        for (auto* entry : recent)
        {
            // The path is copied into a File of its own, so the action does not depend on the
            // entry still existing when the item is chosen.
            const juce::File file (entry->getFilePath());
            addActionItem (recentMenu, entry->getProjectName(), true, false, [safeHub, file]
                           {
                               if (safeHub != nullptr)
                                   safeHub->openRecentProject (file);
                           });
        }

        menu.addSubMenu ("Open Recent...", recentMenu);
    }

    menu.addSeparator();
    menu.addSubMenu ("FX Templates", createFXTemplatesMenu());
    menu.addSeparator();
    addCommands (menu, { quit });
    return menu;
}

juce::PopupMenu HubCommands::createEditMenu()
{
    using namespace CommandIDs;
    juce::PopupMenu menu;
    addCommands (menu, { undo, redo });
    menu.addSeparator();
    addCommands (menu, { clearGUI, duplicateGUIAsset });
    menu.addSeparator();

    juce::PopupMenu nudge;
    addCommands (nudge, { nudgeUp, nudgeDown, nudgeLeft, nudgeRight });
    menu.addSubMenu ("Nudge", nudge);
    menu.addSeparator();

    // Stricter than isDesignShown(): the current page must be the GUI Designer itself. The same
    // flag greys out the single items and the submenu as a whole.
    const auto alignEnabled = hub.getCurrentPage() == MainComponent::guiDesignerPage && hub.getGuiDesigner() != nullptr;
    juce::PopupMenu align;
    juce::Component::SafePointer<MainComponent> safeHub (&hub);

    // This helper captures by reference because it is used only within this method. The action
    // inside it runs after the method has returned, so it takes copies.
    const auto addAlign = [&] (const char* text, int action)
    {
        addActionItem (align, text, alignEnabled, false, [safeHub, action]
                       {
                           if (safeHub != nullptr)
                               safeHub->handleAlignmentAction (action);
                       });
    };

    // The numbers are the 1-based actions that AlignmentActions::getActionName() lists, so each
    // must stay with its text. The last group is sorted for the reader and not by number: 9, 11,
    // 12, 10.
    addAlign ("Align Left", 1);
    addAlign ("Align Center Horizontally", 2);
    addAlign ("Align Right", 3);
    align.addSeparator();
    addAlign ("Align Top", 4);
    addAlign ("Align Center Vertically", 5);
    addAlign ("Align Bottom", 6);
    align.addSeparator();
    addAlign ("Distribute Horizontally", 7);
    addAlign ("Distribute Vertically", 8);
    align.addSeparator();
    addAlign ("Bring to Front", 9);
    addAlign ("Bring Forward", 11);
    addAlign ("Send Backward", 12);
    addAlign ("Send to Back", 10);

    menu.addSubMenu ("Align / Order", align, alignEnabled);
    return menu;
}

juce::PopupMenu HubCommands::createViewMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<MainComponent> safeHub (&hub);

    // Only the first entry spells out its type; the loop's list type is deduced from it, and the
    // others convert to it. The numbers are page numbers as setPage() takes them, with no entry
    // for 7. A page that is not available is greyed out, and the current one is ticked.
    for (const auto& [text, page] : { std::pair<const char*, int> { "Open GUI Designer", 1 }, { "Open Sample Editor", 2 },
                                      { "Open FX Editor", 3 }, { "Open Synth Editor", 4 }, { "Open Expansions", 5 },
                                      { "Open Playground", 6 }, { "Open Settings", 8 } })
    {
        // A plain copy for the lambda, since C++17 does not allow capturing a structured binding.
        const auto target = page;
        addActionItem (menu, text, hub.isPageAvailable (page), hub.getCurrentPage() == page, [safeHub, target]
                       {
                           if (safeHub != nullptr)
                               safeHub->setPage (target);
                       });
    }

    return menu;
}

juce::PopupMenu HubCommands::createFXTemplatesMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<MainComponent> safeHub (&hub);

    // A template's controls are added through the designer.
    const auto available = hub.isPageAvailable (MainComponent::guiDesignerPage);

    // One availability test serves all the names. Each action keeps its own copy of the name, as
    // the list exists only during the loop.
    for (const auto& name : FXTemplates::getNames())
        addActionItem (menu, name, available, false, [safeHub, name]
                       {
                           if (safeHub != nullptr)
                               safeHub->loadFXTemplate (name);
                       });

    return menu;
}
