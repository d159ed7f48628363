// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shell/Engine/AudioModuleManager.h"
#include "Shell/Engine/SamplePreviewManager.h"
#include "Shell/Expansions/ExpansionSelection.h"
#include "Shell/LookAndFeel/CustomLookAndFeel.h"
#include "Shell/Project/ProjectFiles.h"
#include "Shell/Resolving/MissingSampleCheck.h"
#include "Shell/ShellServices.h"
#include "Shell/Theme/AppTheme.h"

#include "Mapping/Keyboard/MidiKeyboard.h"

#include "Parameters/Expansion.h"
#include "Parameters/VelmoraAppParameters.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class SettingsPanel;

/** The content of the main window and the hub of the desktop program.

    It owns the open project's tree handle, the audio device manager, the engine host, the
    sample preview, the on-screen keyboard state, the program settings and every page, builds
    them once in a fixed order (each step in the start-up log), and is the one audio callback
    of the device and the one callback of the MIDI inputs. Pages never own each other; whatever
    crosses pages goes through here.

    Unsaved changes: any change anywhere in the project tree (a property, a child added,
    removed or moved) marks the project unsaved and puts "*" in the window title, except the
    hub's own bookkeeping (the designer's selection).

    Threads: message thread, except the audio callback (audio thread, allocation- and
    I/O-free) and `handleIncomingMidiMessage` (MIDI thread: queues the message and posts it).
*/
class MainComponent final : public juce::Component,
                            private juce::ValueTree::Listener,
                            private juce::Timer,
                            private ThemeChangeListener,
                            private InstrumentParameters::Listener,
                            private juce::AudioIODeviceCallback,
                            public juce::MidiInputCallback
{
public:
    enum Page : int
    {
        homePage = 0, guiDesignerPage = 1, sampleEditorPage = 2, fxEditorPage = 3, synthEditorPage = 4,
        expansionsPage = 5, playgroundPage = 6, marketplacePage = 7, settingsPage = 8
    };

    static constexpr int initialWidth = 1500, initialHeight = 900;
    static constexpr int keyboardHeight = 80;

    /** `mainWindow` (may be null) gets the title kept by the program settings. */
    MainComponent (juce::ValueTree state, juce::Component* mainWindow, ShellServices services = {});
    ~MainComponent() override;

    juce::ValueTree& getState() noexcept { return state; }
    VelmoraAppParameters& getAppParameters() noexcept { return parameters; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    AudioModuleManager* getEngineHost() noexcept { return audioModuleManager.get(); }
    SamplePreviewManager& getPreviewManager() noexcept { return previewManager; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    FileChooserService& getFileChooser() noexcept { return *fileChooser; }
    SettingsPanel* getSettingsPanel() noexcept { return settingsPanel.get(); }
    GuiDesignerPage* getGuiDesigner() noexcept { return guiDesigner.get(); }
    ExpansionManager& getExpansionManager() noexcept { return expansionManager; }
    MidiKeyboard* getKeyboardComponent() noexcept { return keyboard.get(); }
    juce::LookAndFeel& getProgramLookAndFeel() noexcept { return lookAndFeel; }

    /** Shows the page with that number (pages not built yet show nothing). */
    void setPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    void playSamplePreview (const juce::File& file) { previewManager.playFile (file); }
    void stopSamplePreview() { previewManager.stop(); }

    /** Marks that the project tree was replaced; the next timer tick reloads the engine. */
    void requestProjectReload() noexcept { loadProjectFlag = true; }

    /** Points the engine host (sampler and effects engine) and the pages at the project's
        current INSTRUMENT, rebuilding the pages made on the old tree, checks a newly opened
        project for missing samples, and traces each step to the project-open trace. Preset
        selections announced meanwhile are ignored. */
    void reloadSampler();

    /** The project operations; each load replaces the tree, and the next timer tick reloads. */
    void newProject()                               { projectFiles->newProject(); }
    void closeProject()                             { projectFiles->closeProject(); }
    void loadProject()                              { projectFiles->loadProject(); }
    void loadProjectFromFile (const juce::File& f)  { projectFiles->loadProjectFromFile (f); }
    void saveProject()                              { projectFiles->saveProject(); }
    void saveProjectAs()                            { projectFiles->saveProjectAs(); }
    void saveProjectAsTemplate()                    { projectFiles->saveProjectAsTemplate(); }

    ProjectFiles& getProjectFiles() noexcept               { return *projectFiles; }
    ExpansionSelection& getExpansionSelection() noexcept   { return *expansionSelection; }
    MissingSampleCheck* getMissingSampleCheck() noexcept   { return missingSampleCheck.get(); }
    bool isReloadPending() const noexcept                  { return loadProjectFlag.load(); }

    /** The export manager, made on first use; null when the program has no export. */
    ExportService* getExportService();

    /** Where the expansions are looked for: the first of `start` and up to six of its parents
        holding "Expansions" or "Assets/Expansions"; invalid when none does. */
    static juce::File findExpansionsRootNear (const juce::File& start);

    /** Set by the sample list's MIDI monitor; receives each incoming message's description. */
    std::function<void (const juce::String&)> onMidiMessageDescription;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    class IncomingMessageCallback;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void projectStructureChanged();

    void timerCallback() override;
    void themeChanged() override;
    void presetSelected (int index) override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    void openAudioDevice();
    void createProjectServices();
    void projectTreeReplaced();
    void rebuildGuiDesigner();
    bool checkForMissingSamples();
    void createDefaultPreset();
    void loadDefaultTemplate();
    void locateExpansions();
    juce::Component* pageComponent (int page);

    ShellServices services;
    std::unique_ptr<FileChooserService> fileChooser;
    juce::CustomLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    juce::ValueTree state;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<ExportService> exportManager;
    std::unique_ptr<SettingsPanel> settingsPanel;
    juce::MidiMessageCollector midiCollector;
    juce::MidiBuffer incomingMidi;
    std::unique_ptr<GuiDesignerPage> guiDesigner;
    std::unique_ptr<PlaygroundPage> playground;
    std::unique_ptr<ExpansionsPage> expansionBrowser;
    juce::Component expansionsContainer;
    ExpansionManager expansionManager;
    std::unique_ptr<AudioModuleManager> audioModuleManager;
    SamplePreviewManager previewManager;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<MidiKeyboard> keyboard;
    VelmoraAppParameters parameters;

    juce::ValueTree listenedState;   ///< the tree this hub listens to (the project, until replaced)
    std::unique_ptr<ProjectFiles> projectFiles;
    std::unique_ptr<ExpansionSelection> expansionSelection;
    std::unique_ptr<MissingSampleCheck> missingSampleCheck;
    bool needsMissingSampleCheck = true;
    bool startupCheckPending = false;

    int currentPage = homePage;
    juce::Colour backgroundColour;
    bool lastThemeDark = true;
    std::atomic<bool> loadProjectFlag { false };
    bool isReloading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
