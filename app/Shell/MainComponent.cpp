// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/MainComponent.h"

#include "Shell/Project/ProjectOpenTrace.h"
#include "Shell/Settings/SettingsPanel.h"
#include "Shell/Startup/DefaultGuiTemplate.h"
#include "Shell/Startup/StartupLog.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"

#include "VelmoraBinaryData.h"

namespace
{
    /** Properties the hub itself writes while the user looks around; they change nothing the
        project file is about, so they do not mark it unsaved. */
    bool isBookkeeping (const juce::Identifier& property)
    {
        return property == IDs::selectedComp;
    }
}

/** A MIDI message on its way from the MIDI thread to the message thread. */
class MainComponent::IncomingMessageCallback final : public juce::CallbackMessage
{
public:
    // Holds its own copy of the message, because the reference passed to the MIDI callback is not
    // valid once that callback returns.
    IncomingMessageCallback (MainComponent* hub, const juce::MidiMessage& m) : owner (hub), message (m) {}

    void messageCallback() override
    {
        // The safe pointer turns null if the hub is deleted between posting and delivery. The text
        // is built only when a monitor has set its callback.
        if (owner != nullptr && owner->onMidiMessageDescription)
            owner->onMidiMessageDescription (message.getDescription());
    }

private:
    juce::Component::SafePointer<MainComponent> owner;
    juce::MidiMessage message;
};

//==============================================================================
MainComponent::MainComponent (juce::ValueTree projectState, juce::Component* mainWindow, ShellServices shellServices)
    : services (std::move (shellServices)),
      state (std::move (projectState)),
      parameters (mainWindow)
{
    // Moving the chooser out leaves `services.fileChooser` null, so later code must use the
    // `fileChooser` member.
    fileChooser = services.fileChooser != nullptr ? std::move (services.fileChooser) : FileChooserService::createNative();

    // 1. Look-and-feel, tooltips and the default typeface.
    setLookAndFeel (&lookAndFeel);
    // Windows that are not children of the hub, such as dialogs, take their look from this
    // default. It points at a member, so the destructor has to undo it.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
    lookAndFeel.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (VelmoraBinaryData::RobotoRegular_ttf,
                                                                                      (size_t) VelmoraBinaryData::RobotoRegular_ttfSize));

    // 2-4. The audio device, the engine host and the MIDI inputs.
    openAudioDevice();

    // 5.
    writeStartupLog ("createDefaultPreset begin");
    // Needs the engine host that openAudioDevice() made, and comes before the tree listener is
    // attached, so the added preset does not mark the project unsaved.
    createDefaultPreset();
    writeStartupLog ("createDefaultPreset done");

    // 6.
    loadDefaultTemplate();

    // 7. The project edited last replaces the start-up project. The expansions are found first,
    // so a project that records an expansion keeps it; the engine follows at once, so the pages
    // built below edit the project the title names.
    createProjectServices();
    locateExpansions();

    // On success the engine is loaded here, but the search for missing samples waits for a timer
    // tick, which cannot come before this constructor has returned to the message loop. If a full
    // reload is requested by then, it makes the search itself and the pending one is dropped.
    if (projectFiles->autoLoadRecentProject())
    {
        audioModuleManager->loadInstrument (state.getChildWithName (IDs::INSTRUMENT));
        startupCheckPending = true;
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
        // The factory may return null, so each use of the designer checks for it. The designer
        // works on the instrument parameters inside the engine host and must therefore be
        // destroyed before the host.
        guiDesigner = services.makeGuiDesigner (state, audioModuleManager->getInstrumentParameters(), keyboardState);

        if (guiDesigner != nullptr)
        {
            guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
            addChildComponent (guiDesigner->getComponent());
        }
    }

    // 12.
    if (services.makePlayground)
    {
        playground = services.makePlayground();

        if (playground != nullptr)
        {
            addChildComponent (playground->getComponent());
            // The playground gets a plain pointer and does not own the host; the destructor sets
            // it back to null before the host goes.
            playground->setEngineHost (audioModuleManager.get());
        }
    }

    // 13-14.
    if (services.makeExpansionsPage)
    {
        expansionBrowser = services.makeExpansionsPage (expansionManager, audioModuleManager->getInstrumentParameters());

        if (expansionBrowser != nullptr)
        {
            // `expansionSelection` already exists here, made by createProjectServices(), and
            // outlives the browser, which the destructor releases first.
            expansionBrowser->onExpansionChosen = [this] (Expansion* chosen) { expansionSelection->applyExpansionSelection (chosen); };
            expansionsContainer.addAndMakeVisible (expansionBrowser->getComponent());
        }
    }

    // The container is the page that setPage() shows or hides, and the browser inside it stays
    // visible. Without a browser the page still exists, but is empty.
    addChildComponent (expansionsContainer);

    // The on-screen keyboard along the bottom of the window.
    keyboard = std::make_unique<MidiKeyboard> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*keyboard);

    // 30.
    writeStartupLog ("addChildComponent(editors) begin");
    // Added hidden, like the other pages; setPage() alone decides which one is seen.
    addChildComponent (*settingsPanel);
    writeStartupLog ("addChildComponent(editors) done");

    // 31.
    writeStartupLog ("setPage begin");
    // The home page has no component of its own, so this hides all the others.
    setPage (homePage);
    writeStartupLog ("setPage done");

    // 32.
    listenedState = state;
    // Listeners belong to one ValueTree handle, not to the shared data, so the hub keeps a handle
    // just for listening. Attaching it this late keeps the changes made during start-up from
    // counting as edits.
    listenedState.addListener (this);
    writeStartupLog ("state.addListener done");
    setSize (initialWidth, initialHeight);
    // At 30 ticks a second, a requested reload starts within about 33 ms while the message thread
    // is free.
    startTimerHz (30);

    // 33. The program starts dark.
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    // Registered before the switch below, so themeChanged() can already run inside this
    // constructor.
    AppTheme::get().addListener (this);

    if (! AppTheme::get().isDark())
        AppTheme::get().setDark (true);

    lastThemeDark = AppTheme::get().isDark();

    writeStartupLog ("MainComponent::MainComponent end");
}

// Takes the hub down in dependency order: first the sources of callbacks, then the pages, then the
// engine host the pages refer to, and last the look-and-feel pointers.
MainComponent::~MainComponent()
{
    AppTheme::get().removeListener (this);
    stopTimer();
    listenedState.removeListener (this);

    // A dialog still open is deleted before the check that hands it out.
    if (missingSampleCheck != nullptr)
        if (auto* dialog = missingSampleCheck->getDialogWindow())
            delete dialog;

    missingSampleCheck = nullptr;

    if (audioModuleManager != nullptr)
        audioModuleManager->getInstrumentParameters().removeListener (this);

    // createStateXml() gives null when the device setup was never changed from the default; the
    // settings file is then left as it is. openAudioDevice() reads the same file at the next
    // start.
    if (auto xml = deviceManager.createStateXml())
        xml->writeTo (FileUtil::getAudioSettingsFile());

    // After these calls neither the audio thread nor the MIDI thread can enter the hub, so the
    // members below can be released. Taking the audio callback off a running device also calls
    // audioDeviceStopped(), while the engine host is still there to receive it.
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();

    if (playground != nullptr)
        playground->setEngineHost (nullptr);

    // Released by hand because members are destroyed in reverse order of declaration:
    // `audioModuleManager` is declared after `guiDesigner`, so it would otherwise go first and
    // leave the designer with references into a dead host.
    playground = nullptr;
    expansionBrowser = nullptr;
    guiDesigner = nullptr;
    settingsPanel = nullptr;
    keyboard = nullptr;
    audioModuleManager = nullptr;
    exportManager = nullptr;

    // The Component base outlives the `lookAndFeel` member, so it must not keep a pointer to it.
    // The default is reset only if it is still this one; a default set by other code stays.
    setLookAndFeel (nullptr);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    tooltipWindow = nullptr;
}

//==============================================================================
void MainComponent::openAudioDevice()
{
    // Runs before the device manager is initialised, so the caller can set it up before any device
    // is opened.
    if (services.prepareDeviceManager)
        services.prepareDeviceManager (deviceManager);

    // A missing or unreadable file gives null, and initialise() then opens the default device with
    // up to two inputs and two outputs.
    const auto settingsXml = juce::parseXML (FileUtil::getAudioSettingsFile());
    // A saved device that cannot be opened falls back to the default one; errors are not shown.
    deviceManager.initialise (2, 2, settingsXml.get(), true, {}, nullptr);

    // The engine host comes before the audio callback is added, because adding it to an open
    // device calls audioDeviceAboutToStart() at once, and that passes the device on to the host.
    audioModuleManager = std::make_unique<AudioModuleManager> (state.getChildWithName (IDs::INSTRUMENT), &keyboardState);
    audioModuleManager->getInstrumentParameters().addListener (this);
    deviceManager.addAudioCallback (this);

    // Every input present now is enabled; the hub listens once, for all enabled inputs, so a
    // message reaches the engine exactly once whichever devices are open.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    deviceManager.addMidiInputDeviceCallback ({}, this);
}

// Joins the project files and the expansion selection through callbacks into the hub. One hook
// uses `expansionSelection`, which is created after it is set, so no hook may fire before this
// method ends.
void MainComponent::createProjectServices()
{
    projectFiles = std::make_unique<ProjectFiles> (state, parameters, this);
    projectFiles->setChooserLauncher ([this] (const ProjectFiles::FileChoice& choice, ProjectFiles::ChooserResult result)
                                      {
                                          // Both branches hand over the result callback; the
                                          // caller gets its answer through it and not from this
                                          // call.
                                          if (choice.forSaving)
                                              fileChooser->chooseFileToSave (choice.title, choice.initialLocation, choice.patterns, std::move (result));
                                          else
                                              fileChooser->chooseFileToOpen (choice.title, choice.initialLocation, choice.patterns, std::move (result));
                                      });

    projectFiles->hooks.projectReplaced = [this]
    {
        // The listener moves to the new tree at once, while the engine waits for the next timer
        // tick. `reloadNow` below skips that wait and reloads within the call.
        projectTreeReplaced();
        needsMissingSampleCheck = true;
        loadProjectFlag = true;
    };
    projectFiles->hooks.reloadNow = [this] { reloadSampler(); };
    projectFiles->hooks.restoreExpansion = [this] { expansionSelection->restoreExpansionFromProject(); };

    expansionSelection = std::make_unique<ExpansionSelection> (state, expansionManager);
    expansionSelection->projectChanged = [this] { parameters.projectDataChanged(); };
    expansionSelection->reloadNow = [this] { reloadSampler(); };
}

void MainComponent::projectTreeReplaced()
{
    // New and Open replace the tree object itself; the unsaved-changes marking follows it.
    if (listenedState.isValid() && listenedState != state)
    {
        // Inequality compares the shared tree object, not its contents, so an identical-looking
        // project still counts as replaced. The listener comes off the old tree first, so edits
        // there no longer mark this project.
        listenedState.removeListener (this);
        listenedState = state;
        listenedState.addListener (this);
    }
}

void MainComponent::createDefaultPreset()
{
    auto& instrument = audioModuleManager->getInstrumentParameters();

    if (instrument.getCurrentPreset() != nullptr)
        return;

    // A project without a playable preset gets one ("Default Layer" included) in its own
    // tree, so the engine and the project never part.
    instrument.addPreset();
    // Selects by the last index: with no presets before, the count is now 1 and index 0 is chosen;
    // with two presets but none current, index 2 is.
    instrument.selectPreset (instrument.getNumPresets() - 1);
}

void MainComponent::loadDefaultTemplate()
{
    // The two checks below differ on purpose of result: exists() is also true for a folder of that
    // name, which prevents writing, and existsAsFile() then prevents loading. The second check
    // also covers a template that could not be written.
    const auto folder = FileUtil::getTemplatesDirectory();

    if (! folder.getChildFile (DefaultGuiTemplate::fileName).exists())
    {
        writeStartupLog ("Creating Default.vlmraTemplate with basic components");
        DefaultGuiTemplate::writeIfMissing (folder);
    }

    if (folder.getChildFile (DefaultGuiTemplate::fileName).existsAsFile())
    {
        writeStartupLog ("Loading Default.vlmraTemplate into state");

        if (DefaultGuiTemplate::loadInto (state, folder))
            writeStartupLog ("Default template loaded successfully");
    }
}

// Searches upwards, so a nearer folder wins over a farther one, and "Expansions" over
// "Assets/Expansions" in the same folder. For a program file in /opt/app/bin it looks in
// /opt/app/bin, /opt/app and /opt, then stops, as the next parent is the root.
juce::File MainComponent::findExpansionsRootNear (const juce::File& start)
{
    auto folder = start.isDirectory() ? start : start.getParentDirectory();

    for (int i = 0; i < 7; ++i)
    {
        for (const auto* name : { "Expansions", "Assets/Expansions" })
            if (const auto candidate = folder.getChildFile (name); candidate.isDirectory())
                return candidate;

        const auto parent = folder.getParentDirectory();

        if (parent == folder || parent.getParentDirectory() == parent)
            break; // the next folder up is the file-system root, which is not searched

        folder = parent;
    }

    return {};
}

void MainComponent::locateExpansions()
{
    auto root = findExpansionsRootNear (Velmora::Platform::getExecutableFile());

    // An invalid result is no directory either, so a failed search ends in the user's own
    // expansions folder.
    if (! root.isDirectory())
        root = FileUtil::getUserExpansionsFolder ("Velmora", {});

    expansionManager.setExpansionsFolder (root);
}

//==============================================================================
void MainComponent::setPage (int page)
{
    // Stored before resized(), which lays out only the current page. A hidden page keeps its old
    // bounds, so a window resized meanwhile reaches it through the resized() call below. A number
    // without a page hides them all.
    currentPage = page;

    for (int p = homePage; p <= settingsPage; ++p)
        if (auto* component = pageComponent (p))
            component->setVisible (p == page);

    resized();
}

// Returns a pointer the caller does not own, null for pages without a component or with an
// optional one that was not made. Callers must check it.
juce::Component* MainComponent::pageComponent (int page)
{
    switch (page)
    {
        case guiDesignerPage: return guiDesigner != nullptr ? &guiDesigner->getComponent() : nullptr;
        case expansionsPage:  return &expansionsContainer;
        case playgroundPage:  return playground != nullptr ? &playground->getComponent() : nullptr;
        case settingsPage:    return settingsPanel.get();
        default:              return nullptr;
    }
}

ExportService* MainComponent::getExportService()
{
    // If the factory returns null, nothing is remembered and the next call asks it again.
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
    // Notifications that leave the theme as it was are dropped, so they cause no repaint.
    if (AppTheme::get().isDark() == lastThemeDark)
        return;

    lastThemeDark = AppTheme::get().isDark();
    backgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

    if (guiDesigner != nullptr)
        guiDesigner->getComponent().repaint();

    repaint();
}

void MainComponent::resized()
{
    auto area = getLocalBounds();

    // The keyboard strip is cut off first: at 1500 x 900 it takes the lowest 80 pixels and leaves
    // 1500 x 820 for the page.
    if (keyboard != nullptr)
        keyboard->setBounds (area.removeFromBottom (keyboardHeight));

    if (auto* page = pageComponent (currentPage))
        page->setBounds (area);

    // Must follow the page layout above, because it fills the container with the size just given
    // to it.
    if (expansionBrowser != nullptr)
        expansionBrowser->getComponent().setBounds (expansionsContainer.getLocalBounds());
}

//==============================================================================
void MainComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // What the engine writes back while it loads the project (sample lengths, repaired ranges)
    // is no edit of the user's.
    if (! isBookkeeping (property) && ! isReloading)
        parameters.projectDataChanged();
}

void MainComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)         { projectStructureChanged(); }
void MainComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)  { projectStructureChanged(); }
void MainComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)          { projectStructureChanged(); }

// Tells the designer the current preset again, since the child added, removed or moved may have
// changed which one that is.
void MainComponent::projectStructureChanged()
{
    parameters.projectDataChanged();

    if (guiDesigner != nullptr && audioModuleManager != nullptr)
        guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
}

void MainComponent::timerCallback()
{
    auto expected = true;

    // Tests and clears the flag in one step, before the work starts. Several requests between two
    // ticks become one reload, and a request made during the reload stays set for the next tick.
    if (loadProjectFlag.compare_exchange_strong (expected, false))
    {
        startupCheckPending = false;
        reloadSampler();
    }
    else if (std::exchange (startupCheckPending, false))
    {
        // The exchange has already cleared the flag, so this check runs once and not on each tick.
        checkForMissingSamples();
    }
}

void MainComponent::reloadSampler()
{
    if (audioModuleManager == nullptr)
        return;

    // While set, property changes do not mark the project unsaved and preset announcements are
    // ignored. The setter restores the earlier value on leaving, so a nested call does not end the
    // outer reload's protection.
    const juce::ScopedValueSetter<bool> reloading (isReloading, true);
    writeProjectOpenTrace ("reloadSampler begin");

    // Looked up afresh each time, because the whole tree may have been replaced. Without a valid
    // instrument the engine keeps what it had, but the steps below still run.
    const auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    writeProjectOpenTrace ("reloadSampler got instrument state valid=" + juce::String (instrument.isValid() ? "true" : "false"));

    // The sampler and the effects engine both follow the new instrument.
    if (instrument.isValid())
        audioModuleManager->loadInstrument (instrument);

    writeProjectOpenTrace ("reloadSampler loadPreset done");
    writeProjectOpenTrace ("reloadSampler reloadSamples done");

    auto* preset = audioModuleManager->getInstrumentParameters().getCurrentPreset();
    writeProjectOpenTrace ("reloadSampler current preset valid=" + juce::String (preset != nullptr ? "true" : "false"));

    checkForMissingSamples();
    writeProjectOpenTrace ("reloadSampler checkForMissingSamples done");

    const auto rememberedPage = currentPage;
    rebuildGuiDesigner();

    const auto gui = state.getChildWithName (IDs::GUI);
    // A project with GUI content opens on the designer: coming from the settings page (8) it moves
    // to page 1. With an empty or absent GUI child, or no designer, it returns to page 8.
    const auto page = guiDesigner != nullptr && gui.getNumChildren() > 0 ? (int) guiDesignerPage : rememberedPage;

    // Also needed when the page number is unchanged, because a rebuilt designer is added hidden
    // and without bounds.
    setPage (page);
    writeProjectOpenTrace ("reloadSampler setPage done");
    resized();
    writeProjectOpenTrace ("reloadSampler resized done");
    writeProjectOpenTrace ("reloadSampler end");
}

void MainComponent::rebuildGuiDesigner()
{
    if (! services.makeGuiDesigner)
        return;

    // The designer was made on the old tree; a new one is made on the project now open, and the
    // old one goes once its replacement is in place.
    auto replacement = services.makeGuiDesigner (state, audioModuleManager->getInstrumentParameters(), keyboardState);

    // Taken out of the hub before the move below destroys it. If the factory returned null, no
    // designer is left and its page shows nothing.
    if (guiDesigner != nullptr)
        removeChildComponent (&guiDesigner->getComponent());

    guiDesigner = std::move (replacement);

    if (guiDesigner == nullptr)
        return;

    addChildComponent (guiDesigner->getComponent());
    writeProjectOpenTrace ("reloadSampler guiDesigner rebuilt");
    guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());
    writeProjectOpenTrace ("reloadSampler guiDesigner preset applied");
}

bool MainComponent::checkForMissingSamples()
{
    if (! needsMissingSampleCheck || audioModuleManager == nullptr)
        return false;

    // Only a project that was opened from a file has a folder to search near.
    const auto projectFolder = parameters.hasProjectToAutoLoad() ? parameters.getLastEditedFile().getParentDirectory()
                                                                 : juce::File();

    // A check still running belongs to the previous project: replacing it stops it.
    if (missingSampleCheck != nullptr)
        if (auto* dialog = missingSampleCheck->getDialogWindow())
            delete dialog;

    missingSampleCheck = std::make_unique<MissingSampleCheck>();
    return missingSampleCheck->run (audioModuleManager->getSampler(), state, projectFolder);
}

void MainComponent::presetSelected (int)
{
    // During a reload the designer may still be the one made on the old tree; rebuildGuiDesigner()
    // gives the new one its preset. Otherwise the index is not used, and the current preset is
    // asked for instead.
    if (audioModuleManager == nullptr || isReloading)
        return;

    if (guiDesigner != nullptr)
        guiDesigner->setCurrentPreset (audioModuleManager->getInstrumentParameters().getCurrentPreset());

    repaint();
}

//==============================================================================
void MainComponent::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    // Gathers the block's MIDI before any sound is made: queued device messages first, then the
    // keyboard state marks their notes and adds those played on screen. The engine so gets both
    // kinds in one buffer. Clearing keeps the buffer's storage.
    incomingMidi.clear();
    midiCollector.removeNextBlockOfMessages (incomingMidi, numSamples);
    keyboardState.processNextMidiBuffer (incomingMidi, 0, numSamples, true);

    // Device buffers may hold old data, so without an engine they are zeroed. The pointer of an
    // inactive channel can be null.
    if (audioModuleManager != nullptr)
        audioModuleManager->processBlock (inputs, numInputs, outputs, numOutputs, numSamples, incomingMidi);
    else
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);

    // Comes last, so the preview works on outputs that the engine has filled or the loop has
    // cleared.
    previewManager.renderPreview (outputs, numOutputs, numSamples);
}

void MainComponent::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The collector turns arrival times into sample positions and needs the device's rate first,
    // again after each device change.
    midiCollector.reset (device->getCurrentSampleRate());
    // Reserves storage before the stream starts, so that ordinary blocks do not allocate on the
    // audio thread.
    incomingMidi.ensureSize (16384);

    // One registration for every enabled input: a second one per device would deliver each
    // message twice.
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.addMidiInputDeviceCallback ({}, this);

    if (audioModuleManager != nullptr)
        audioModuleManager->audioDeviceAboutToStart (device);

    previewManager.audioDeviceAboutToStart (device);
}

void MainComponent::audioDeviceStopped()
{
    if (audioModuleManager != nullptr)
        audioModuleManager->audioDeviceStopped();

    previewManager.audioDeviceStopped();
}

// Sends each message two ways: through the collector to the next audio block, and as a posted
// callback to the message thread for the monitor. The posted object belongs to the message queue,
// which frees it after delivery.
void MainComponent::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    midiCollector.addMessageToQueue (message);
    (new IncomingMessageCallback (this, message))->post();
}
