// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainComponent.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Commands/DebugInfo.h"
#include "shell/Commands/HubCommands.h"
#include "shell/Commands/MainMenuModel.h"
#include "shell/Design/AlignmentActions.h"
#include "shell/Engine/AudioModuleManager.h"

#include "canvas/Toolbar/AlignmentToolbar.h"
#include "shell/Home/HomePage.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Layout/AppTopBar.h"
#include "shell/Layout/LeftPanelResizeBar.h"
#include "shell/Marketplace/Marketplace.h"

#include "shell/Project/ProjectOpenTrace.h"
#include "shell/Resolving/MissingSampleCheck.h"
#include "shell/Settings/SettingsPanel.h"
#include "shell/Startup/DefaultGuiTemplate.h"
#include "shell/Startup/StartupLog.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/Keyboard/MidiKeyboard.h"
#include "mapping/SampleBrowser/SampleBrowser.h"
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "mapping/SampleEditor/SampleEditorHost.h"
#include "editors/Connections/ControlValueRouter.h"
#include "editors/Dock/RightDockPanel.h"
#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include "VelmoraBinaryData.h"

namespace
{
    /** Properties the hub itself writes while the user looks around; they change nothing the
        project file is about, so they do not mark it unsaved. */
    bool isBookkeeping (const juce::Identifier& property)
    {
        // valueTreePropertyChanged asks this for each property change; a match leaves the
        // project's changed mark alone.
        return property == IDs::selectedComp;
    }
}

/** A MIDI message on its way from the MIDI thread to the message thread. */
class MainComponent::IncomingMessageCallback final : public juce::CallbackMessage
{
public:
    IncomingMessageCallback (MainComponent* hub, const juce::MidiMessage& m) : owner (hub), message (m) {}

    void messageCallback() override
    {
        // The hub may be deleted between the posting of the message and its delivery. The pointer
        // is null by then and the message is dropped.
        if (owner != nullptr)
            owner->showIncomingMidi (message.getDescription());
    }

private:
    juce::Component::SafePointer<MainComponent> owner;
    juce::MidiMessage message;
};

//==============================================================================
MainComponent::MainComponent (juce::ValueTree projectState, juce::Component* mainWindow, ShellServices shellServices)
    : services (std::move (shellServices)),
      state (std::move (projectState)),
      parameters (mainWindow, [] (const juce::String& message) { writeStartupLog (message); })
{
    // A chooser supplied with the services is moved out of them; otherwise the native one is made.
    // The project services and browsers built later are handed this one object or call it, so it
    // has to exist first.
    fileChooser = services.fileChooser != nullptr ? std::move (services.fileChooser) : FileChooserService::createNative();

    // 1. Look-and-feel, tooltips and the default typeface.
    setLookAndFeel (&lookAndFeel);
    // setLookAndFeel covers the hub and its children; the default covers windows that are not its
    // children, such as menus and dialogs. The destructor takes both back.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
    // Default sans-serif text now uses this embedded typeface, which
    // CustomLookAndFeel::getTypefaceForFont gets back from the framework's own lookup.
    lookAndFeel.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (VelmoraBinaryData::RobotoRegular_ttf,
                                                                                      (size_t) VelmoraBinaryData::RobotoRegular_ttfSize));

    // 2-4. The audio device, the engine host and the MIDI inputs.
    openAudioDevice();

    // 5.
    writeStartupLog ("createDefaultPreset begin");
    // Needs the engine made by openAudioDevice, and comes before the designer is built so that the
    // designer can be handed a current preset.
    createDefaultPreset();
    writeStartupLog ("createDefaultPreset done");

    // 6.
    loadDefaultTemplate();

    // 7. The project edited last replaces the start-up project. The expansions are found first,
    // so a project that records an expansion keeps it; the engine follows at once, so the pages
    // built below edit the project the title names.
    createProjectServices();
    locateExpansions();

    if (projectFiles->autoLoadRecentProject())
    {
        // The engine was made on the start-up project's instrument, so it must be pointed at the
        // one just loaded.
        audioModuleManager->loadInstrument (state.getChildWithName (IDs::INSTRUMENT));
        // The search for missing samples waits for the first tick, which cannot come before this
        // constructor has returned to the message loop.
        startupCheckPending = true;
        scheduleTick();
    }
    else
    {
        expansionSelection->restoreExpansionFromProject();
    }

    // 8.
    settingsPanel = std::make_unique<SettingsPanel> (deviceManager);

    // 9.
    if (services.makeGuiDesigner)
    {
        // The maker may return null. The hub then runs without a designer, and isPageAvailable
        // reports its page as absent.
        guiDesigner = services.makeGuiDesigner (state, audioModuleManager->getInstrumentParameters(), keyboardState);

        if (guiDesigner != nullptr)
        {
            guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
            addChildComponent (guiDesigner->getComponent());
        }
    }

    // 10-11. The mapping, FX and synth editor pages, and the canvas's callbacks.
    rebuildMappingEditor();
    // Runs after the designer is in place, because the editor pages are made over it;
    // rebuildGuiDesigner keeps the same order.
    rebuildEditorPages();
    wireGUIViewCallbacks();

    // 12.
    if (services.makePlayground)
    {
        playground = services.makePlayground();

        if (playground != nullptr)
        {
            addChildComponent (playground->getComponent());
            // The playground keeps using this engine until the destructor hands it null.
            playground->setEngineHost (audioModuleManager.get());
            playground->setChooserFolders (&chooserFolders);

            // The page's engine follows the program's device from now on; it is running already.
            playgroundForAudio = playground.get();
            // Kept beside the page pointer so that the audio callback can render without asking
            // the page for it. setPage lets the playground take over only when this is not null.
            playgroundAudio = playground->getAudioCallback();

            // The device was started in openAudioDevice, before playgroundAudio was set, so the
            // hub's own audioDeviceAboutToStart could not pass the call on. Without this one the
            // playground would render without knowing the sample rate.
            if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && playgroundAudio != nullptr)
                playgroundAudio->audioDeviceAboutToStart (device);
        }
    }

    // 13-14.
    if (services.makeExpansionsPage)
    {
        expansionBrowser = services.makeExpansionsPage (expansionManager, audioModuleManager->getInstrumentParameters());

        if (expansionBrowser != nullptr)
        {
            expansionBrowser->onExpansionChosen = [this] (Expansion* chosen) { expansionSelection->applyExpansionSelection (chosen); };
            // The browser is visible inside its container from the start; showing or hiding the
            // page is done on the container, which pageComponent returns.
            expansionsContainer.addAndMakeVisible (expansionBrowser->getComponent());
        }
    }

    addChildComponent (expansionsContainer);

    // 15-16. The right dock.
    createRightDock (true);

    // 17. "Props" brings a hidden dock back.
    showPropertiesButton.setButtonText ("Props");
    writeStartupLog ("showPropertiesButton setButtonText done");
    showPropertiesButton.onClick = [this] { setRightDockHidden (false); };
    writeStartupLog ("showPropertiesButton onClick set");
    addChildComponent (showPropertiesButton);
    writeStartupLog ("addChildComponent(showPropertiesButton) done");

    // 18. The designer's toolbar, shown above the designer page.
    writeStartupLog ("AlignmentToolbar ctor begin");
    alignmentToolbar = std::make_unique<AlignmentToolbar>();
    writeStartupLog ("AlignmentToolbar ctor done");
    // The action crosses to the hub as a plain int, the form handleAlignmentAction passes on.
    alignmentToolbar->onAction = [this] (AlignmentToolbar::ActionType action) { handleAlignmentAction ((int) action); };
    writeStartupLog ("AlignmentToolbar onAction set");
    addChildComponent (*alignmentToolbar);
    writeStartupLog ("addChildComponent(alignmentToolbar) done");

    // 19. The template strip at the foot of the designer page.
    createTemplateDrawer();

    // The on-screen keyboard along the bottom of the window.
    keyboard = std::make_unique<MidiKeyboard> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*keyboard);

    // 11-12. The home page and the marketplace.
    rebuildHomePage();
    marketplace = std::make_unique<Marketplace>();
    addChildComponent (*marketplace);

    // 20-29.
    createCommandsAndMenus();
    // Comes after the pages, since the navigation is told in here which of them exist.
    createNavigationAndSidePanel();

    // 30.
    writeStartupLog ("addChildComponent(editors) begin");
    addChildComponent (*settingsPanel);
    writeStartupLog ("addChildComponent(editors) done");

    // 31.
    writeStartupLog ("setPage begin");
    // Run once everything it shows, hides or lays out has been made. It also sets the visibility
    // of the children that were added hidden above.
    setPage (homePage);
    writeStartupLog ("setPage done");

    // 32.
    listenedState = state;
    listenedState.addListener (this);
    writeStartupLog ("state.addListener done");
    setSize (initialWidth, initialHeight);

    // Covers a reload asked for during construction as well as the pending check; a timer that
    // already runs is left alone.
    if (startupCheckPending || loadProjectFlag)
        scheduleTick();

    // Always granted on the desktop; a refusal is shown to the user.
    juce::RuntimePermissions::request (juce::RuntimePermissions::readExternalStorage,
                                       [hub = juce::Component::SafePointer<MainComponent> (this)] (bool granted)
                                       {
                                           // The answer may arrive after this constructor and even
                                           // after the hub's end, hence the checked pointer.
                                           if (hub != nullptr)
                                               hub->onStoragePermissionResult (granted);
                                       });

    // 33. The program starts dark.
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    AppTheme::get().addListener (this);

    if (! AppTheme::get().isDark())
        AppTheme::get().setDark (true);

    // Read after the switch, so themeChanged only acts when the theme later differs from the one
    // shown now.
    lastThemeDark = AppTheme::get().isDark();

    writeStartupLog ("MainComponent::MainComponent end");
}

MainComponent::~MainComponent()
{
    // The theme, the timer and the project tree are detached first, so none of them can call into
    // a hub that is partly taken apart.
    AppTheme::get().removeListener (this);
    stopTimer();
    listenedState.removeListener (this);

    // The dialog is a window of its own and is deleted by hand, before the check it belongs to.
    if (missingSampleCheck != nullptr)
        if (auto* dialog = missingSampleCheck->getDialogWindow())
            delete dialog;

    missingSampleCheck = nullptr;

    if (audioModuleManager != nullptr)
        audioModuleManager->getInstrumentParameters().removeListener (this);

    // Read back through the checked reader at the next start: written only when it reads.
    if (auto xml = deviceManager.createStateXml())
        if (const auto written = SafeXml::writeFile (*xml, FileUtil::getAudioSettingsFile(), Velmora::FileSizeLimits::audioSetup); written.failed())
            writeStartupLog ("The audio device setup was not saved. " + written.getErrorMessage());

    // MIDI and audio end before anything below is destroyed. The audio callback uses the engine
    // and the playground through plain pointers, so neither may go while blocks are still being
    // rendered.
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();

    // The playground holds the engine host given to it in the constructor; it lets go of it before
    // both are destroyed.
    if (playground != nullptr)
        playground->setEngineHost (nullptr);

    // The side panel drops the content it shows before the editors and browsers below are
    // destroyed.
    if (assetBrowser != nullptr)
        assetBrowser->setContent (nullptr);

    // The FX and synth editors were made over the designer, and the layer panel works on its
    // canvas, so all three go before it.
    fxEditor = nullptr;
    synthEditor = nullptr;
    commands = nullptr;
    navigation = nullptr;
    topBar = nullptr;
    removeMappingEditor();
    playground = nullptr;
    expansionBrowser = nullptr;
    layerManager = nullptr;
    guiDesigner = nullptr;
    settingsPanel = nullptr;
    keyboard = nullptr;
    rightDockPanel = nullptr;
    sampleEditorHost = nullptr;

    if (assetBrowser != nullptr)
        assetBrowser->setContent (nullptr);

    sampleBrowser = nullptr;
    // Goes after the designer and the expansions page, which were both built with a reference to
    // its instrument parameters.
    audioModuleManager = nullptr;
    exportManager = nullptr;

    setLookAndFeel (nullptr);

    // The look-and-feel is a member and dies with the hub, so the framework must not keep it as
    // default. Another default installed since then is left in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    tooltipWindow = nullptr;

    // In reverse order of making: the bar points to the model, and the model refers to the command
    // manager, which is destroyed last.
    menuBar = nullptr;
    menuModel = nullptr;

    if (commandManager != nullptr)
    {
        // The key mappings belong to the command manager, so both listeners come off before it is
        // destroyed. The window outlives the hub and would otherwise call a dead object.
        removeKeyListener (commandManager->getKeyMappings());

        if (keyMappingWindow != nullptr)
            keyMappingWindow->removeKeyListener (commandManager->getKeyMappings());
    }

    commandManager = nullptr;
}

//==============================================================================
void MainComponent::openAudioDevice()
{
    // Runs before initialise, so that what it sets up on the device manager is there when the
    // device is opened.
    if (services.prepareDeviceManager)
        services.prepareDeviceManager (deviceManager);

    const auto settingsXml = SafeXml::parseFile (FileUtil::getAudioSettingsFile(), Velmora::FileSizeLimits::settings).element;
    // A saved device that cannot be opened falls back to the default one; errors are not shown.
    deviceManager.initialise (2, 2, settingsXml.get(), true, {}, nullptr);

    // The engine exists before the audio callback is added, because adding it to a running device
    // calls audioDeviceAboutToStart at once, and that call has to reach the engine.
    audioModuleManager = std::make_unique<AudioModuleManager> (state.getChildWithName (IDs::INSTRUMENT), &keyboardState);
    audioModuleManager->getInstrumentParameters().addListener (this);
    deviceManager.addAudioCallback (this);

    // Every input present now is enabled; the hub listens once, for all enabled inputs, so a
    // message reaches the engine exactly once whichever devices are open.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    deviceManager.addMidiInputDeviceCallback ({}, this);
}

void MainComponent::createProjectServices()
{
    projectFiles = std::make_unique<ProjectFiles> (state, parameters, this);
    projectFiles->setChooserLauncher ([this] (const ProjectFiles::FileChoice& choice, ProjectFiles::ChooserResult result)
                                      {
                                          if (choice.forSaving)
                                              fileChooser->chooseFileToSave (choice.title, choice.initialLocation, choice.patterns, std::move (result));
                                          else
                                              fileChooser->chooseFileToOpen (choice.title, choice.initialLocation, choice.patterns, std::move (result));
                                      });

    projectFiles->hooks.projectReplaced = [this]
    {
        // The listener is moved to the new tree at once, but the reload only requested: it runs on
        // the next tick, after the loader that called this has returned.
        projectTreeReplaced();
        requestProjectReload();
    };
    // Unlike projectReplaced, this reloads before the call returns.
    projectFiles->hooks.reloadNow = [this] { reloadSampler(); };
    projectFiles->hooks.treeToWrite = [this] (const juce::ValueTree& project)
    {
        // While the face is tried, a save writes what leaving test mode would leave.
        return guiDesigner != nullptr ? guiDesigner->withTrialValuesGivenBack (project) : project;
    };
    projectFiles->hooks.restoreExpansion = [this] { expansionSelection->restoreExpansionFromProject(); };
    saveChanges = std::make_unique<SaveChangesQuestion> (*projectFiles, parameters, this);

    expansionSelection = std::make_unique<ExpansionSelection> (state, expansionManager);
    expansionSelection->projectChanged = [this] { parameters.projectDataChanged(); };
    expansionSelection->reloadNow = [this] { reloadSampler(); };
}

juce::ValueTree MainComponent::getStateAsSaved() const
{
    // Uses the same hook as saving, so an export sees the project as a save would write it,
    // without the values being tried in test mode.
    return projectFiles->hooks.treeToWrite (state);
}

void MainComponent::projectTreeReplaced()
{
    // New and Open replace the tree object itself; the unsaved-changes marking follows it.
    if (listenedState.isValid() && listenedState != state)
    {
        // Has to come before the assignment, which drops the only handle the listener is
        // registered on. The comparison above asks whether both refer to the same tree, not
        // whether their contents are equal.
        listenedState.removeListener (this);
        listenedState = state;
        listenedState.addListener (this);
    }
}

void MainComponent::createDefaultPreset()
{
    auto& instrument = audioModuleManager->getInstrumentParameters();

    // A project that brings a current preset is left untouched.
    if (instrument.getCurrentPreset() != nullptr)
        return;

    // A project without a playable preset gets one ("Default Layer" included) in its own
    // tree, so the engine and the project never part.
    instrument.addPreset();
    // The preset just added is the last one: in a project that had none, the count is 1 and index
    // 0 is selected.
    instrument.selectPreset (instrument.getNumPresets() - 1);
}

void MainComponent::loadDefaultTemplate()
{
    const auto folder = FileUtil::getTemplatesDirectory();

    if (! folder.getChildFile (DefaultGuiTemplate::fileName).exists())
    {
        writeStartupLog ("Creating Default.vlmraTemplate with basic components");
        DefaultGuiTemplate::writeIfMissing (folder);
    }

    // Tested again after the attempt to write. If writing failed, or a folder has that name, there
    // is no file to load and the start-up project stays as it is.
    if (folder.getChildFile (DefaultGuiTemplate::fileName).existsAsFile())
    {
        writeStartupLog ("Loading Default.vlmraTemplate into state");

        if (DefaultGuiTemplate::loadInto (state, folder))
            writeStartupLog ("Default template loaded successfully");
    }
}

void MainComponent::locateExpansions()
{
    expansionManager.setExpansionsFolder (FileUtil::getProgramExpansionsFolder());
}

//==============================================================================
void MainComponent::setPage (int page)
{
    // Set first, because the helpers called below and resized all read the page from here.
    currentPage = page;

    // Whoever shows the page (the bar, a menu, a key, a project load), the bar lights it.
    if (navigation != nullptr)
        navigation->showPage (page);

    // While the Playground is shown its engine renders the device's blocks in place of the hub.
    playgroundActive = page == playgroundPage && playgroundAudio != nullptr;

    // Every page with a component of its own is hidden and then just one shown, so it does not
    // matter which page was open before. The loop relies on the page numbers running without gaps
    // from homePage to settingsPage.
    for (int p = homePage; p <= settingsPage; ++p)
        if (auto* component = pageComponent (p))
            component->setVisible (false);

    // Told that it is not shown, even if it is about to be shown again further down for one of the
    // three pages that use it.
    if (guiDesigner != nullptr)
        guiDesigner->setPageShown (false);

    if (alignmentToolbar != nullptr)
        alignmentToolbar->setVisible (false);

    if (templateDrawer != nullptr)
        templateDrawer->getComponent().setVisible (page == guiDesignerPage);

    // The right dock belongs to the editor pages and the playground; the side panel to the
    // editor pages. The FX Editor opens with its side panel hidden, the sample and synth
    // editors with theirs shown; the GUI Designer keeps the user's choice.
    rightDockAllowed = page == guiDesignerPage || page == sampleEditorPage || page == fxEditorPage
                    || page == synthEditorPage || page == playgroundPage;
    // Must follow rightDockAllowed, which it combines with the user's hidden flag.
    applyDockVisibility();

    // Takes the editor pages as one range, so they have to stay next to each other in the page
    // numbering.
    leftPanelAllowed = page >= guiDesignerPage && page <= synthEditorPage;

    // These pages overwrite the flag each time they are shown, so hiding or showing the panel
    // there lasts until the next setPage for one of them.
    if (page == fxEditorPage)
        leftPanelHidden = true;
    else if (page == sampleEditorPage || page == synthEditorPage)
        leftPanelHidden = false;

    applySidePanelVisibility();

    if (assetBrowser != nullptr)
    {
        // The notice is touched only when it has to change, so moving between two pages without it
        // causes no call.
        if ((page == synthEditorPage) != assetBrowser->hasBetaNotice())
            assetBrowser->setBetaNotice (page == synthEditorPage);

        assetBrowser->setContent (sidePanelContent (page));
    }

    static const char* const titles[] = { "", "GUI Designer", "Sample Editor", "FX Editor", "Synth Editor",
                                          "Expansions", "Playground", "Marketplace", "Settings" };
    // The titles are indexed by page number and must keep its order. A number outside the table
    // gives an empty title, and an empty title, as on the home page, hides the label.
    pageTitle.setText (juce::isPositiveAndBelow (page, (int) std::size (titles)) ? titles[page] : "", juce::dontSendNotification);
    pageTitle.setVisible (pageTitle.getText().isNotEmpty());

    if (page == sampleEditorPage)
        prepareMappingPage();

    // Null for the FX and synth editors, which have no component of their own in pageComponent;
    // they appear through the designer and showEditorCentre below.
    if (auto* component = pageComponent (page))
        component->setVisible (true);

    if (guiDesigner != nullptr && isDesignerShownPage())
    {
        // The designer may have been given another parent in the meantime, and only a child of the
        // hub can be laid out by resized.
        if (guiDesigner->getComponent().getParentComponent() != this)
            addChildComponent (guiDesigner->getComponent());

        guiDesigner->getComponent().setVisible (true);
        guiDesigner->setPageShown (true);
        guiDesigner->setOwnInspectorShown (false);
    }

    showEditorCentre();
    showPageInDock (page);
    // Comes last, since the layout asks the side panel, the dock and the buttons whether they are
    // visible, which has just been decided above.
    resized();
}

bool MainComponent::isDesignerShownPage() const noexcept
{
    return currentPage == guiDesignerPage || currentPage == fxEditorPage || currentPage == synthEditorPage;
}

// Gives null both for a page whose component has not been made and for a number without a case, so
// callers test the result.
juce::Component* MainComponent::pageComponent (int page)
{
    switch (page)
    {
        case homePage:        return home.get();
        case guiDesignerPage: return guiDesigner != nullptr ? &guiDesigner->getComponent() : nullptr;
        case sampleEditorPage: return mappingEditor.get();
        case expansionsPage:  return &expansionsContainer;
        case playgroundPage:  return playground != nullptr ? &playground->getComponent() : nullptr;
        case marketplacePage: return marketplace.get();
        case settingsPage:    return settingsPanel.get();
        default:              return nullptr;
    }
}

void MainComponent::applySidePanelVisibility()
{
    // Two conditions meet here: whether the page has a side panel at all, and whether it is hidden
    // at the moment. Pages without one keep the second flag for later.
    const auto panelShown = leftPanelAllowed && ! leftPanelHidden;

    if (assetBrowser != nullptr)
        assetBrowser->getComponent().setVisible (panelShown);

    if (resizeBar != nullptr)
        resizeBar->setVisible (panelShown && assetBrowser != nullptr);

    // Shown exactly where the page has a side panel that is hidden, so there is always a way to
    // bring it back.
    showAssetBrowserButton.setVisible (leftPanelAllowed && leftPanelHidden);

    // Without a side panel component the page's side content takes the side panel's place itself.
    if (assetBrowser == nullptr)
    {
        for (const auto page : { sampleEditorPage, synthEditorPage })
        {
            if (auto* content = sidePanelContent (page))
            {
                // The content is made a child of the hub only when it is first needed. On the
                // other page it is hidden by the line below.
                if (page == currentPage && panelShown && content->getParentComponent() != this)
                    addChildComponent (content);

                content->setVisible (panelShown && page == currentPage && content->getParentComponent() == this);
            }
        }
    }
}

void MainComponent::applyDockVisibility()
{
    if (rightDockPanel != nullptr)
        rightDockPanel->setVisible (rightDockAllowed && ! rightDockHidden);

    // The button and the dock exclude each other: on a page with a dock one of them is shown, on
    // other pages neither.
    showPropertiesButton.setVisible (rightDockAllowed && rightDockHidden);
}

void MainComponent::setLeftPanelHidden (bool hidden)
{
    leftPanelHidden = hidden;
    applySidePanelVisibility();
    resized();
}

void MainComponent::setRightDockHidden (bool hidden)
{
    rightDockHidden = hidden;
    applyDockVisibility();
    // The dock's content is set again for the current page after its visibility changed, and the
    // layout then uses the new visibility.
    showPageInDock (currentPage);
    resized();
}

void MainComponent::sendToPlayground (const juce::ValueTree& project, const juce::String& pluginName, int pluginType)
{
    if (playground == nullptr)
        return;

    // The instrument is handed over before the page opens, so the playground already has it when
    // setPage shows it.
    playground->showExportedInstrument (project, pluginName, pluginType);
    setPage (playgroundPage);
}

ExportService* MainComponent::getExportService()
{
    // Made at the first export and kept. If there is no maker, or it returns null, the result is
    // null and the next call tries again.
    if (exportManager == nullptr && services.makeExportService)
        exportManager = services.makeExportService();

    return exportManager.get();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::themeChanged()
{
    // A notification that leaves dark or light as it was needs nothing from the hub.
    if (AppTheme::get().isDark() == lastThemeDark)
        return;

    lastThemeDark = AppTheme::get().isDark();
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

    if (guiDesigner != nullptr)
        guiDesigner->getComponent().repaint();

    if (mappingEditor != nullptr)
        mappingEditor->repaint();

    repaint();
}

void MainComponent::resized()
{
    // Everything below cuts its share off this rectangle, so the order of the calls is the layout:
    // bands from the top, the keyboard from the bottom, then the sides, and the page gets the
    // rest.
    auto area = getLocalBounds();

    const auto placeBand = [&area] (juce::Component* band, int height)
    {
        if (band != nullptr)
        {
            band->setBounds (area.removeFromTop (height));
            band->toFront (false);
        }
    };

    // With all three bands present, the page area starts at 28 + 40 + 50 = 118. A band that has
    // not been made takes no height.
    placeBand (menuBar.get(), 28);
    placeBand (topBar.get(), 40);
    placeBand (navigation.get(), 50);

    // The on-screen keyboard runs along the bottom of every page.
    if (keyboard != nullptr)
    {
        // In a low window the keyboard gets only the height that is left; the keys are fitted once
        // the new width is set.
        keyboard->setBounds (area.removeFromBottom (juce::jmin (keyboardHeight, area.getHeight())));
        keyboard->fitKeysToWidth();
    }

    // On other pages the container is given no size, so the browser inside it, sized from it
    // below, has none either.
    expansionsContainer.setBounds (currentPage == expansionsPage ? area : juce::Rectangle<int>());

    if (expansionBrowser != nullptr)
        expansionBrowser->getComponent().setBounds (expansionsContainer.getLocalBounds());

    if (currentPage == homePage || currentPage == settingsPage || currentPage == marketplacePage
        || currentPage == expansionsPage)
    {
        if (auto* page = pageComponent (currentPage))
            page->setBounds (area);

        // These pages have no side panel, dock or title, so the rest of the layout is skipped.
        return;
    }

    // The dock takes its preferred width at the right; "Props" brings a hidden dock back.
    const auto placeDock = [this] (juce::Rectangle<int>& remaining)
    {
        // A dock wider than the space left takes all of it. A hidden one takes nothing, and the
        // page grows into its place.
        if (rightDockPanel != nullptr && rightDockPanel->isVisible())
            rightDockPanel->setBounds (remaining.removeFromRight (juce::jmin (remaining.getWidth(), rightDockPanel->preferredWidth)));
    };

    const auto placePropsButton = [this] (juce::Rectangle<int> remaining)
    {
        if (showPropertiesButton.isVisible())
        {
            // The button lies over the page instead of taking space from it. For a remaining area
            // with its right edge at 1200 and its top at 118 it sits at 1150, 152: below the 30
            // pixels of the title, and 4 short of the edge.
            showPropertiesButton.setBounds (remaining.getRight() - 50, remaining.getY() + 34, 46, 24);
            showPropertiesButton.toFront (true);
        }
    };

    if (currentPage == playgroundPage)
    {
        placeDock (area);
        placePropsButton (area);

        if (playground != nullptr)
            playground->getComponent().setBounds (area);

        return;
    }

    if (leftPanelAllowed)
    {
        if (assetBrowser != nullptr && assetBrowser->getComponent().isVisible())
        {
            // The width comes from dragging the resize bar, which gets the next 4 pixels.
            assetBrowser->getComponent().setBounds (area.removeFromLeft (leftPanelWidth));

            if (resizeBar != nullptr)
                resizeBar->setBounds (area.removeFromLeft (4));
        }
        else if (auto* content = sidePanelContent (currentPage); assetBrowser == nullptr && content != nullptr && content->isVisible())
        {
            content->setBounds (area.removeFromLeft (leftPanelWidth));
        }
        else
        {
            // With the panel hidden, a strip of 50 pixels stays reserved for the button that
            // brings it back; 4 pixels on each side leave the button 42 wide.
            const auto strip = area.removeFromLeft (50);
            showAssetBrowserButton.setBounds (strip.getX() + 4, strip.getY() + 4, juce::jmax (0, strip.getWidth() - 8),
                                              juce::jmax (0, strip.getHeight() - 8));
        }
    }

    placeDock (area);
    placePropsButton (area);

    pageTitle.setBounds (area.getX(), area.getY(), area.getWidth(), juce::jmin (30, area.getHeight()));
    pageTitle.toFront (true);
    auto content = area.withTrimmedTop (juce::jmin (30, area.getHeight()));

    if (currentPage == guiDesignerPage && guiDesigner != nullptr && alignmentToolbar != nullptr)
    {
        // setPage hides the toolbar for every page, and only this place shows it again, so it
        // appears on the designer page alone.
        alignmentToolbar->setVisible (true);
        alignmentToolbar->setBounds (content.removeFromTop (juce::jmin (36, content.getHeight())));
    }

    // The template strip runs along the foot of the designer's centre column.
    if (currentPage == guiDesignerPage && templateDrawer != nullptr)
    {
        // The strip is cut off after the toolbar and before the designer is placed, which then
        // gets what lies between them. In a low window the strip shrinks to the height left.
        const auto wanted = templateDrawer->isExpanded() ? TemplateDrawerPanel::expandedHeight : TemplateDrawerPanel::collapsedHeight;
        templateDrawer->getComponent().setBounds (content.removeFromBottom (juce::jmin (wanted, content.getHeight())));
        templateDrawer->getComponent().toFront (false);
    }

    if (isDesignerShownPage() && guiDesigner != nullptr)
    {
        guiDesigner->getComponent().setBounds (content);
        guiDesigner->setOwnInspectorShown (false);
    }

    if (currentPage == sampleEditorPage)
        layOutMappingPage (content);

    layOutEditorCentre (content);
}

//==============================================================================
void MainComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // What the engine writes back while it loads the project (sample lengths, repaired ranges)
    // is no edit of the user's, and neither is what test mode tries and gives back.
    if (! isBookkeeping (property) && ! isReloading && trialWrites == 0)
        parameters.projectDataChanged();
}

void MainComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)         { projectStructureChanged(); }
void MainComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)  { projectStructureChanged(); }
void MainComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)          { projectStructureChanged(); }

void MainComponent::projectStructureChanged()
{
    parameters.projectDataChanged();

    // The child added, removed or moved may be part of the current preset, so the designer is
    // given the preset anew.
    if (guiDesigner != nullptr && audioModuleManager != nullptr)
        guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
}

void MainComponent::requestProjectReload()
{
    // Only sets a flag and starts the timer. Several requests before the next tick therefore end
    // in a single reload.
    loadProjectFlag = true;
    scheduleTick();
}

void MainComponent::scheduleTick()
{
    // The tick only carries out what a loader asked for: at rest nothing wakes the hub.
    if (! isTimerRunning())
        startTimerHz (30);
}

void MainComponent::timerCallback()
{
    // Stopped before the work, so that a request made during it can start the timer again and get
    // a tick of its own.
    stopTimer();
    auto expected = true;

    // Tests and clears the flag in one step, before the reload starts. A request that arrives
    // during the reload sets it again and is not lost.
    if (loadProjectFlag.compare_exchange_strong (expected, false))
    {
        // reloadSampler looks for missing samples itself, so a pending start-up check would repeat
        // it.
        startupCheckPending = false;
        reloadSampler();
    }
    else if (std::exchange (startupCheckPending, false))
    {
        checkForMissingSamples();
    }
}

void MainComponent::reloadSampler()
{
    if (audioModuleManager == nullptr)
        return;

    // Put back on every way out. While it is set, property changes written by the loading do not
    // mark the project as changed, and presetSelected does nothing, because the steps below
    // refresh the designer and the dock.
    const juce::ScopedValueSetter<bool> reloading (isReloading, true);
    writeProjectOpenTrace ("reloadSampler begin");

    const auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    writeProjectOpenTrace ("reloadSampler got instrument state valid=" + juce::String (instrument.isValid() ? "true" : "false"));

    // Taken down before the engine changes its instrument and rebuilt further down, so no mapping
    // editor is open on the old instrument during the switch.
    removeMappingEditor();

    // The sampler and the effects engine both follow the new instrument.
    if (instrument.isValid())
        audioModuleManager->loadInstrument (instrument);

    showPresetInDock();

    writeProjectOpenTrace ("reloadSampler loadPreset done");
    writeProjectOpenTrace ("reloadSampler reloadSamples done");

    auto* preset = audioModuleManager->getInstrumentParameters().getCurrentPreset();
    writeProjectOpenTrace ("reloadSampler current preset valid=" + juce::String (preset != nullptr ? "true" : "false"));

    checkForMissingSamples();
    writeProjectOpenTrace ("reloadSampler checkForMissingSamples done");

    // Kept because the choice of page below falls back to it when the project has no GUI to show.
    const auto rememberedPage = currentPage;
    rebuildMappingEditor();
    writeProjectOpenTrace ("reloadSampler mappingEditor rebuilt");
    // Comes before the editor pages and the callbacks: it releases those pages, and both have to
    // be made on the new designer and its canvas.
    rebuildGuiDesigner();
    showTestModeOfDesigner();
    rebuildEditorPages();
    wireGUIViewCallbacks();
    writeProjectOpenTrace ("reloadSampler gui callbacks wired");

    const auto gui = state.getChildWithName (IDs::GUI);
    // A project whose GUI tree has children opens in the designer; for an empty or absent GUI tree
    // the user stays on the page that was open.
    const auto page = guiDesigner != nullptr && gui.getNumChildren() > 0 ? (int) guiDesignerPage : rememberedPage;

    rebuildHomePage();
    writeProjectOpenTrace ("reloadSampler homepage rebuilt");

    // A new dock on the new project: its editor panels, connect mode, layer panel over the new
    // canvas and the hub's callbacks.
    createRightDock (false);
    writeProjectOpenTrace ("reloadSampler rightDockPanel rebuilt");

    // The pages made above are the hub's children already.
    writeProjectOpenTrace ("reloadSampler child components reattached");

    // The components made above were added hidden, so the page must be set again even when its
    // number has not changed.
    setPage (page);
    writeProjectOpenTrace ("reloadSampler setPage done");
    resized();
    writeProjectOpenTrace ("reloadSampler resized done");
    // A rebuild can end with a different set of pages, for example without a designer when its
    // maker returns null.
    refreshPageAvailability();
    writeProjectOpenTrace ("reloadSampler end");
}

void MainComponent::rebuildGuiDesigner()
{
    // Without a maker nothing is released or replaced here.
    if (! services.makeGuiDesigner)
        return;

    // The designer was made on the old tree; a new one is made on the project now open, and the
    // old one goes once its replacement is in place.
    auto replacement = services.makeGuiDesigner (state, audioModuleManager->getInstrumentParameters(), keyboardState);

    // The editor pages were made over the old designer and go before it.
    releaseEditorPages();

    if (guiDesigner != nullptr)
        removeChildComponent (&guiDesigner->getComponent());

    // The layer panel works on the old designer's canvas (the new dock gets one over the new).
    layerManager = nullptr;
    // The assignment destroys the old designer. By now the editor pages, the layer panel and the
    // hub's child list no longer refer to it.
    guiDesigner = std::move (replacement);

    // The old designer is gone even when the maker returned null; the hub then goes on without
    // one.
    if (guiDesigner == nullptr)
        return;

    addChildComponent (guiDesigner->getComponent());
    writeProjectOpenTrace ("reloadSampler guiDesigner rebuilt");
    guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
    writeProjectOpenTrace ("reloadSampler guiDesigner preset applied");
}

// The button is set without a notification, as onTestToggled would otherwise pass the change back
// to the designer as if the user had clicked.
void MainComponent::showTestModeOfDesigner()
{
    // The designer made for the project now open does not try its face, whatever the one
    // before it did: "Test" shows that, and its next click starts trying this project.
    if (navigation != nullptr)
        navigation->getTestButton().setToggleState (guiDesigner != nullptr && guiDesigner->isTestModeOn(),
                                                    juce::dontSendNotification);
}

bool MainComponent::checkForMissingSamples()
{
    if (audioModuleManager == nullptr)
        return false;

    // Only a project that was opened from a file has a folder to search near.
    const auto projectFolder = parameters.hasProjectToAutoLoad() ? parameters.getLastEditedFile().getParentDirectory()
                                                                 : juce::File();

    // A check still running belongs to the previous project: replacing it stops it.
    if (missingSampleCheck != nullptr)
        if (auto* dialog = missingSampleCheck->getDialogWindow())
            delete dialog;

    // A new object for every run, so no result of an earlier project is carried over.
    missingSampleCheck = std::make_unique<MissingSampleCheck>();
    return missingSampleCheck->run (audioModuleManager->getSampler(), state, projectFolder);
}

void MainComponent::presetSelected (int)
{
    if (audioModuleManager == nullptr || isReloading)
        return;

    // During a reload this is left out by the test above, because reloadSampler hands over the
    // preset itself once the new designer exists.
    if (guiDesigner != nullptr)
        guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());

    showPresetInDock();
    repaint();
}

//==============================================================================
void MainComponent::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext& context)
{
    // The buffer is a member that is emptied and filled again for each block, so its memory is
    // reused instead of allocated on the audio thread.
    incomingMidi.clear();
    midiCollector.removeNextBlockOfMessages (incomingMidi, numSamples);
    // The last argument adds the notes played on the on-screen keyboard to the buffer. In the same
    // pass the notes from the devices update the keyboard's state, which lights its keys.
    keyboardState.processNextMidiBuffer (incomingMidi, 0, numSamples, true);

    if (playgroundActive.load())
    {
        // The playground gets the block's MIDI before it renders that block. Both pointers are set
        // here, since setPage raises playgroundActive only with a playgroundAudio, and that is
        // assigned together with the page pointer.
        playgroundForAudio->addHostMidi (incomingMidi);
        playgroundAudio->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    }
    else if (audioModuleManager != nullptr)
        audioModuleManager->processBlock (inputs, numInputs, outputs, numOutputs, numSamples, incomingMidi);
    else
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);

    // Called after whichever branch filled the outputs, so previews are heard on every page.
    previewManager.renderPreview (outputs, numOutputs, numSamples);
}

void MainComponent::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The collector turns arrival times into sample positions, so it needs the device's rate
    // before the first block asks it for messages.
    midiCollector.reset (device->getCurrentSampleRate());
    // Room reserved up front, so that ordinary MIDI traffic does not make the buffer grow in the
    // audio callback.
    incomingMidi.ensureSize (16384);

    // One registration for every enabled input: a second one per device would deliver each
    // message twice.
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.addMidiInputDeviceCallback ({}, this);

    if (audioModuleManager != nullptr)
        audioModuleManager->audioDeviceAboutToStart (device);

    previewManager.audioDeviceAboutToStart (device);

    // Null when the device first starts, before the playground is made; the constructor then makes
    // this call for it.
    if (playgroundAudio != nullptr)
        playgroundAudio->audioDeviceAboutToStart (device);
}

void MainComponent::audioDeviceStopped()
{
    // The engine, the preview player and the playground are all told, whichever of them was
    // rendering, to match audioDeviceAboutToStart.
    if (audioModuleManager != nullptr)
        audioModuleManager->audioDeviceStopped();

    previewManager.audioDeviceStopped();

    if (playgroundAudio != nullptr)
        playgroundAudio->audioDeviceStopped();
}

void MainComponent::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Each message goes two ways: into the collector, for the audio callback to play, and as a
    // posted callback that shows its description on the message thread. The message queue owns the
    // posted object and deletes it after delivery.
    midiCollector.addMessageToQueue (message);
    (new IncomingMessageCallback (this, message))->post();
}

//==============================================================================
void MainComponent::rebuildHomePage()
{
    // Built anew after every project load, which rescans the projects folder.
    if (home != nullptr)
        removeChildComponent (home.get());

    home = std::make_unique<HomePage>();
    home->onNewProject = [this] { newProject(); };
    home->onOpenProject = [this] { loadProject(); };
    home->getContent().onProjectChosen = [this] (const juce::String& path) { loadProjectFromFile (juce::File (path)); };
    addChildComponent (*home);

    // The new page was added hidden. When the home page is the one shown, it has to be made
    // visible and laid out here, as no setPage need follow.
    if (currentPage == homePage)
    {
        home->setVisible (true);
        resized();
    }
}

void MainComponent::createCommandsAndMenus()
{
    // Made first, because the menus and the commands performed through the manager below are
    // passed on to it.
    commands = std::make_unique<HubCommands> (*this);

    writeStartupLog ("CommandManager ctor begin");
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    writeStartupLog ("CommandManager ctor done");

    writeStartupLog ("CommandManager registerAllCommandsForTarget(this) begin");
    commandManager->registerAllCommandsForTarget (this);
    writeStartupLog ("CommandManager registerAllCommandsForTarget(this) done");

    writeStartupLog ("CommandManager registerAllCommandsForTarget(guiDesigner) begin");

    // The designer's own commands are registered as well, so that their keys and menu entries are
    // known to the same manager.
    if (guiDesigner != nullptr)
        if (auto* designerTarget = guiDesigner->getCommandTarget())
            commandManager->registerAllCommandsForTarget (designerTarget);

    writeStartupLog ("CommandManager registerAllCommandsForTarget(guiDesigner) done");

    // Commands start at the hub, and getNextCommandTarget leads from there to the designer.
    commandManager->setFirstCommandTarget (this);
    addKeyListener (commandManager->getKeyMappings());
    writeStartupLog ("CommandManager key mappings done");

    writeStartupLog ("MenuBar ctor begin");
    // The model asks for a menu by name when it is needed, so each menu is built from the state of
    // that moment.
    menuModel = std::make_unique<MainMenuModel> ([this] (const juce::String& name) { return getMenuForIndex (name); },
                                                 *commandManager);
    writeStartupLog ("MenuBar ctor done");

    writeStartupLog ("setMenuBar begin");
    menuBar = std::make_unique<juce::MenuBarComponent> (menuModel.get());
    addAndMakeVisible (*menuBar);
    writeStartupLog ("setMenuBar done");
}

void MainComponent::createNavigationAndSidePanel()
{
    writeStartupLog ("AppNavigation ctor begin");
    navigation = std::make_unique<AppNavigation>();
    writeStartupLog ("AppNavigation ctor done");

    // Pages whose subsystem the program does not have yet cannot be chosen.
    refreshPageAvailability();

    navigation->onPageSelected = [this] (int page) { setPage (page); };
    // "Connect" arms the dock for the editor of the page shown.
    navigation->onConnectToggled = [this] (bool armed)
    {
        if (rightDockPanel == nullptr)
            return;

        // The mode is chosen from the page shown at the moment of the click and set before the
        // arming. On pages other than the two editors it is none.
        rightDockPanel->setConnectMode (currentPage == fxEditorPage      ? RightDockPanel::ConnectMode::fxEditor
                                        : currentPage == synthEditorPage ? RightDockPanel::ConnectMode::synthEditor
                                                                         : RightDockPanel::ConnectMode::none);
        rightDockPanel->setConnectArmed (armed);
    };
    navigation->onTestToggled = [this] (bool on)
    {
        if (guiDesigner != nullptr)
            guiDesigner->setPreviewAndTestMode (on);
    };
    writeStartupLog ("AppNavigation callbacks set");

    writeStartupLog ("addAndMakeVisible(navigation) begin");
    addAndMakeVisible (*navigation);
    writeStartupLog ("addAndMakeVisible(navigation) done");

    writeStartupLog ("AppTopBar ctor begin");
    topBar = std::make_unique<AppTopBar>();
    writeStartupLog ("AppTopBar ctor done");
    topBar->onNew = [this] { newProject(); };
    topBar->onOpen = [this] { loadProject(); };
    topBar->onSave = [this] { saveProject(); };
    topBar->onExport = [this] { launchExportDialog(); };
    topBar->onExportForm = [this] { launchExportForm(); };
    writeStartupLog ("AppTopBar callbacks set");
    addAndMakeVisible (*topBar);
    writeStartupLog ("addAndMakeVisible(topBar) done");

    writeStartupLog ("AssetBrowser ctor begin");

    if (services.makeAssetBrowser)
        assetBrowser = services.makeAssetBrowser();

    writeStartupLog ("AssetBrowser ctor done");

    if (assetBrowser != nullptr)
    {
        // The panel's own button only ever hides it; showAssetBrowserButton, set up below, brings
        // it back.
        assetBrowser->onToggleVisibility = [this] { setLeftPanelHidden (true); };
        writeStartupLog ("AssetBrowser onToggleVisibility set");
        addChildComponent (assetBrowser->getComponent());
        writeStartupLog ("addChildComponent(assetBrowser) done");
    }

    writeStartupLog ("GuiAssetsBrowser ctor begin");

    if (services.makeGuiAssetsBrowser)
        guiAssetsBrowser = services.makeGuiAssetsBrowser (fileChooser.get());

    writeStartupLog ("GuiAssetsBrowser ctor done, ptr=" + juce::String ((juce::pointer_sized_int) guiAssetsBrowser.get()));

    // The sample library panel; it previews through the hub's preview player.
    writeStartupLog ("SampleBrowser ctor begin");
    sampleBrowser = std::make_unique<SampleBrowser>();
    writeStartupLog ("SampleBrowser ctor done");
    sampleBrowser->setFileChooser (fileChooser.get());
    sampleBrowser->setChooserFolders (&chooserFolders);
    // Previews go to the player that the audio callback mixes in last, so they do not depend on
    // the page or the engine.
    sampleBrowser->onPreviewFile = [this] (const juce::File& file) { previewManager.playFile (file); };
    sampleBrowser->onStopPreview = [this] { previewManager.stop(); };
    sampleBrowser->onSamplesImported = [this] (const juce::Array<juce::File>& files) { samplesImportedIntoLibrary (files); };
    sampleBrowser->findSamplesUsing = [this] (const juce::File& entry) { return SampleLibrary::samplesUsing (state, entry); };
    writeStartupLog ("SampleBrowser onSamplesImported set");
    addChildComponent (*sampleBrowser);

    writeStartupLog ("FXAssetPanel ctor begin");

    if (services.makeFXAssetPanel)
        fxAssetPanel = services.makeFXAssetPanel ([safeHub = juce::Component::SafePointer<MainComponent> (this)] (const juce::String& name)
                                                  {
                                                      if (safeHub != nullptr)
                                                          safeHub->loadFXTemplate (name);
                                                  });

    writeStartupLog ("FXAssetPanel ctor done");

    // The bar's constructor reads the width at once through the first callback, so leftPanelWidth
    // must hold its value by now. The second one runs only during a drag.
    resizeBar = std::make_unique<LeftPanelResizeBar> ([this] { return leftPanelWidth; },
                                                      [this] (int width)
                                                      {
                                                          // Stored before the layout runs, because resized
                                                          // takes the panel's width from here.
                                                          leftPanelWidth = width;
                                                          resized();
                                                      });
    addChildComponent (*resizeBar);

    showAssetBrowserButton.onClick = [this] { setLeftPanelHidden (false); };
    writeStartupLog ("showAssetBrowserButton onClick set");
    addChildComponent (showAssetBrowserButton);
    writeStartupLog ("addChildComponent(showAssetBrowserButton) done");

    pageTitle.setFont (juce::Font (24.0f, juce::Font::bold));
    pageTitle.setJustificationType (juce::Justification::centred);
    addChildComponent (pageTitle);
    writeStartupLog ("pageTitle setup done");
}

void MainComponent::createTemplateDrawer()
{
    writeStartupLog ("TemplateDrawer ctor begin");

    if (services.makeTemplateDrawer)
        templateDrawer = services.makeTemplateDrawer();

    writeStartupLog ("TemplateDrawer ctor done");

    // Without a drawer the designer page is laid out to its full height.
    if (templateDrawer == nullptr)
        return;

    templateDrawer->onExpandedChanged = [safeHub = juce::Component::SafePointer<MainComponent> (this)] (bool)
    {
        // The strip's height depends on whether it is expanded, so the whole page is laid out
        // again when that changes.
        if (safeHub != nullptr)
            safeHub->resized();
    };
    writeStartupLog ("TemplateDrawer onExpandedChanged set");

    // The drawer's maker lets the templates saved from the canvas refresh its list.
    writeStartupLog ("TemplateBrowser::onTemplatesChanged set");
    addChildComponent (templateDrawer->getComponent());
    writeStartupLog ("addChildComponent(templateDrawer) done");
}

void MainComponent::parentHierarchyChanged()
{
    // A key typed while nothing in the window has the focus goes to the window itself, not to
    // the hub, so the window hears the command keys as well. With the focus inside the hub the
    // hub hears them first and the window never sees them.
    if (commandManager == nullptr)
        return;

    auto* window = getTopLevelComponent();

    // Without a parent the hub is its own top-level component. It hears its keys already, so there
    // is no separate window to register with.
    if (window == this)
        window = nullptr;

    // Most hierarchy changes leave the window the same, and then nothing is registered again.
    if (window == keyMappingWindow.getComponent())
        return;

    // Moves the registration: the old window, if it still exists, is released before the new one
    // is remembered, so at most one window holds the key mappings.
    if (keyMappingWindow != nullptr)
        keyMappingWindow->removeKeyListener (commandManager->getKeyMappings());

    keyMappingWindow = window;

    if (window != nullptr)
        window->addKeyListener (commandManager->getKeyMappings());
}

//==============================================================================
juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget()
{
    return guiDesigner != nullptr ? guiDesigner->getCommandTarget() : nullptr;
}

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.addArray (CommandTable::getAllCommands());
}

void MainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Fills in the whole description first; the test below then only switches the command off when
    // its page is absent. A negative page means that the command needs none.
    CommandTable::fillCommandInfo (commandID, result, lastThemeDark);

    // A command that leads to, or acts through, a page the program does not have yet.
    if (const auto page = CommandTable::pageNeededBy (commandID); page >= 0 && ! isPageAvailable (page))
        result.setActive (false);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    return commands->perform (info.commandID);
}

juce::PopupMenu MainComponent::getMenuForIndex (const juce::String& name) { return commands->getMenu (name); }
void MainComponent::loadFXTemplate (const juce::String& name)            { commands->loadFXTemplate (name); }
void MainComponent::addFXTemplateControls (const juce::String& name)     { commands->addFXTemplateControls (name); }
void MainComponent::launchAbout()                                        { commands->launchAbout(); }
void MainComponent::launchClearGUIMessage()                              { commands->launchClearGUIMessage(); }
juce::AlertWindow* MainComponent::getAlertWindow() const noexcept        { return commands->getAlertWindow(); }

void MainComponent::showDebugInfo (juce::String& text)
{
    text = buildDebugInfo (deviceManager, audioModuleManager.get());
}

void MainComponent::launchExportDialog()
{
    dropHalfTypedPluginName();

    auto* exporter = getExportService();

    if (exporter == nullptr)
        return;

    // The picture of the design canvas is made anew for every export and kept until the next.
    exportScreenshot = {};

    if (guiDesigner != nullptr)
    {
        if (auto* canvas = guiDesigner->getCanvas())
        {
            // The picture has the face's own size: the canvas's, not the page's around it.
            const auto* canvasComponent = dynamic_cast<juce::Component*> (canvas);
            // A canvas that is not a component cannot be measured, so the designer page's size is
            // used in its place.
            const auto bounds = canvasComponent != nullptr ? canvasComponent->getLocalBounds()
                                                           : guiDesigner->getComponent().getLocalBounds();

            // With an empty face the picture stays the null image set above, and the export goes
            // on with that.
            if (! bounds.isEmpty())
            {
                // A face too large for a picture is drawn smaller.
                const auto longest = juce::jmax (bounds.getWidth(), bounds.getHeight());
                // The longer side decides and both sides shrink alike: a face twice as long as the
                // limit and as high as it gets a scale of 0.5, and so a picture as long as the
                // limit and half as high.
                const auto scale = longest > GuiDesignerPage::Canvas::largestPicture
                                       ? (double) GuiDesignerPage::Canvas::largestPicture / (double) longest : 1.0;
                // At least one pixel each way, since a very thin face could round to zero after
                // scaling. The image starts out transparent, so whatever the canvas does not paint
                // stays clear.
                exportScreenshot = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (bounds.getWidth() * scale)),
                                                juce::jmax (1, juce::roundToInt (bounds.getHeight() * scale)), true);
                canvas->paintToImage (exportScreenshot);
            }
        }
    }

    exporter->showSettingsWindow (*this, getStateAsSaved(), exportScreenshot);
}

void MainComponent::launchExportForm()
{
    // Nothing happens when no export service can be made.
    if (auto* exporter = getExportService())
        exporter->showExportForm (*this);
}

void MainComponent::handleAlignmentAction (int action)
{
    AlignmentActions::perform (guiDesigner.get(), action);
}
