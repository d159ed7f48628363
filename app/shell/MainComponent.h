// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Engine/AnalyserSpectrum.h"
#include "shell/Engine/SamplePreviewManager.h"
#include "shell/Expansions/ExpansionSelection.h"
#include "shell/LookAndFeel/CustomLookAndFeel.h"
#include "shell/Project/ProjectFiles.h"
#include "shell/Project/SaveChangesQuestion.h"
#include "shell/Services/ChooserFolders.h"
#include "shell/Services/DesignerHost.h"
#include "shell/Services/ExportHost.h"
#include "shell/ShellServices.h"
#include "shell/Theme/AppTheme.h"

#include "Parameters/Expansion.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/VelmoraAppParameters.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class AudioModuleManager;
class MidiKeyboard;
class MissingSampleCheck;
class SampleBrowser;
class AdvancedSampleEditor;
class MappingEditor;
class SampleEditorHost;
class RightDockPanel;
class SettingsPanel;
class AppNavigation;
class AppTopBar;
class HomePage;
class Marketplace;
class HubCommands;
class LeftPanelResizeBar;
class MainMenuModel;
class FXEditor;
class SynthEditor;
class ControlValueRouter;
class AlignmentToolbar;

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
                            public juce::ApplicationCommandTarget,
                            private juce::ValueTree::Listener,
                            private juce::Timer,
                            private ThemeChangeListener,
                            private InstrumentParameters::Listener,
                            private juce::AudioIODeviceCallback,
                            public juce::MidiInputCallback,
                            public DesignerHost,
                            public ExportHost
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

    juce::ValueTree& getState() noexcept override { return state; }

    /** The project as a save or an export takes it: while the face is tried in test mode, what
        leaving test mode would leave (a copy); otherwise the project itself. */
    juce::ValueTree getStateAsSaved() const override;
    VelmoraAppParameters& getAppParameters() noexcept { return parameters; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    AudioModuleManager* getEngineHost() noexcept { return audioModuleManager.get(); }
    SamplePreviewManager& getPreviewManager() noexcept { return previewManager; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    FileChooserService& getFileChooser() noexcept { return *fileChooser; }
    /** Where each kind of file chooser starts (the folder it was last answered in). */
    ChooserFolders& getChooserFolders() noexcept override { return chooserFolders; }
    SettingsPanel* getSettingsPanel() noexcept { return settingsPanel.get(); }
    GuiDesignerPage* getGuiDesigner() noexcept { return guiDesigner.get(); }

    /** The toolbar shown above the GUI designer page; its buttons run handleAlignmentAction. */
    AlignmentToolbar* getAlignmentToolbar() noexcept { return alignmentToolbar.get(); }
    ExpansionManager& getExpansionManager() noexcept { return expansionManager; }
    MidiKeyboard* getKeyboardComponent() noexcept { return keyboard.get(); }
    SampleBrowser* getSampleBrowser() noexcept { return sampleBrowser.get(); }
    RightDockPanel* getRightDock() noexcept { return rightDockPanel.get(); }
    MappingEditor* getMappingEditor() noexcept { return mappingEditor.get(); }
    /** The mapping page's waveform editor, or null without a page. */
    AdvancedSampleEditor* getSampleEditor() noexcept;
    juce::LookAndFeel& getProgramLookAndFeel() noexcept { return lookAndFeel; }
    FXEditor* getFXEditor() noexcept { return fxEditor.get(); }
    SynthEditor* getSynthEditor() noexcept { return synthEditor.get(); }

    /** What the designer's canvas asks of the hub: the current preset and the post-EQ
        spectrum of the engine's effects processor (null without an engine), and that test
        mode's trial writes mark nothing unsaved. */
    PresetParameters* getDesignerPreset() override;
    DesignerHost::Spectrum* getPostEQSpectrum() override;
    Velmora::DSP::VisualEQProcessor* getVisualEQProcessor() override;
    void setTrialWritesInProgress (bool inProgress) override;
    InstrumentParameters* getDesignerInstrument() override;

    /** Shows the page with that number (pages not built yet show nothing). */
    void setPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    void playSamplePreview (const juce::File& file) { previewManager.playFile (file); }
    void stopSamplePreview() { previewManager.stop(); }

    /** Marks that the project tree was replaced; the next timer tick reloads the engine. The
        30 Hz tick runs only while such a request (or the start-up check) waits. */
    void requestProjectReload();

    /** Points the engine host (sampler and effects engine) and the pages at the project's
        current INSTRUMENT, rebuilding the pages, the home page and the right dock made on the
        old tree, checks a newly opened project for missing samples, and traces each step to
        the project-open trace. Preset selections announced meanwhile are ignored. */
    void reloadSampler();

    /** The project operations; each load replaces the tree, and the next timer tick reloads.
        Those that replace the open project ask first whether to save its unsaved changes
        (`getSaveChangesQuestion`). */
    void newProject();
    void closeProject();
    void loadProject();
    void loadProjectFromFile (const juce::File& file);
    void openRecentProject (const juce::File& file);
    void newProjectFromTemplate();
    void saveProject()                              { projectFiles->saveProject(); }
    void saveProjectAs()                            { projectFiles->saveProjectAs(); }
    void saveProjectAsTemplate()                    { projectFiles->saveProjectAsTemplate(); }

    ProjectFiles& getProjectFiles() noexcept               { return *projectFiles; }
    SaveChangesQuestion& getSaveChangesQuestion() noexcept { return *saveChanges; }

    /** Whether the page with that number is built in this program: a page whose subsystem is
        missing cannot be chosen, neither from the navigation nor from the menus and keys that
        lead to it (or act through it). */
    bool isPageAvailable (int page) const noexcept;
    ExpansionSelection& getExpansionSelection() noexcept   { return *expansionSelection; }
    MissingSampleCheck* getMissingSampleCheck() noexcept   { return missingSampleCheck.get(); }
    bool isReloadPending() const noexcept                  { return loadProjectFlag.load(); }

    /** The export manager, made on first use; null when the program has no export. */
    ExportService* getExportService();

    /** Told each incoming message's description after the mapping page's MIDI monitor. */
    std::function<void (const juce::String&)> onMidiMessageDescription;

    void resized() override;
    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;

    //==============================================================================
    // Commands and menus (the command table, the menu bar and the dialogs they open).
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return *commandManager; }
    juce::MenuBarComponent* getMenuBar() noexcept { return menuBar.get(); }

    /** The menu of the bar entry `name` ("File", "Edit", "View", "Track", "Window", "Help"). */
    juce::PopupMenu getMenuForIndex (const juce::String& name);

    /** Names the project after the effect, shows the FX Editor page and, 100 ms later, adds
        the template's controls to the design. */
    void loadFXTemplate (const juce::String& name);
    void addFXTemplateControls (const juce::String& name);

    void launchAbout();
    void launchClearGUIMessage();
    void showDebugInfo (juce::String& text);

    /** The dialog the about box or the Clear GUI question is shown in, or null. */
    juce::AlertWindow* getAlertWindow() const noexcept;

    /** Opens the export settings window through the export service (nothing without one). */
    void launchExportDialog();

    /** The export's "Export to Playground": hands the exported project, plug-in name and type
        (0 instrument, 1 FX) to the Playground page and shows it (nothing without the page). */
    void sendToPlayground (const juce::ValueTree& project, const juce::String& pluginName, int pluginType) override;

    /** The export's windows are centred on the hub. */
    juce::Component& getExportWindowParent() noexcept override { return *this; }

    /** True while the Playground page is shown and its engine renders the device's blocks. */
    bool isPlaygroundRendering() const noexcept { return playgroundActive.load(); }

    /** Opens the export form (bundle to the desktop, cmake test build, installer and EULA
        builders) through the export service (nothing without one). */
    void launchExportForm();

    /** The designer toolbar's and the "Align / Order" menu's actions 1 to 13; they act through
        the designer's canvas once it offers alignment. */
    void handleAlignmentAction (int action);

    /** The element waiting in connect mode for a parameter (its number from 1, -1 for none). */
    int getPendingConnectIndex() const noexcept { return pendingConnectIndex; }
    juce::ValueTree getPendingConnectComponent() const { return pendingConnectComponent; }

    /** The framework's answer to the start-up storage permission request. */
    void onStoragePermissionResult (bool granted);

    //==============================================================================
    // Page switching and layout.
    AppNavigation* getNavigation() noexcept { return navigation.get(); }
    AppTopBar* getTopBar() noexcept { return topBar.get(); }
    HomePage* getHomePage() noexcept { return home.get(); }
    Marketplace* getMarketplace() noexcept { return marketplace.get(); }
    AssetBrowserPanel* getAssetBrowser() noexcept { return assetBrowser.get(); }
    juce::Component* getGuiAssetsBrowser() noexcept { return guiAssetsBrowser.get(); }
    TemplateDrawerPanel* getTemplateDrawer() noexcept { return templateDrawer.get(); }
    LeftPanelResizeBar* getResizeBar() noexcept { return resizeBar.get(); }
    juce::Label& getPageTitle() noexcept { return pageTitle; }
    juce::TextButton& getShowAssetBrowserButton() noexcept { return showAssetBrowserButton; }
    juce::TextButton& getShowPropertiesButton() noexcept { return showPropertiesButton; }

    int getLeftPanelWidth() const noexcept { return leftPanelWidth; }
    bool isLeftPanelHidden() const noexcept { return leftPanelHidden; }
    bool isRightDockHidden() const noexcept { return rightDockHidden; }

    /** The side panel's "Hide" / "Show" and the dock's "Props": set the flag, apply the
        visibility rule and lay out again. */
    void setLeftPanelHidden (bool hidden);
    void setRightDockHidden (bool hidden);

private:
    class IncomingMessageCallback;
    friend class HubCommands;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void projectStructureChanged();

    void timerCallback() override;
    void scheduleTick();
    void themeChanged() override;
    void presetSelected (int index) override;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    void openAudioDevice();
    /** Applies `isPageAvailable` to the navigation and tells the command manager. */
    void refreshPageAvailability();
    void createCommandsAndMenus();
    void createNavigationAndSidePanel();
    void createTemplateDrawer();
    void rebuildHomePage();
    void applySidePanelVisibility();
    void applyDockVisibility();
    bool isDesignerShownPage() const noexcept;
    void createProjectServices();
    void projectTreeReplaced();
    void rebuildGuiDesigner();
    void showTestModeOfDesigner();
    bool checkForMissingSamples();
    void createDefaultPreset();
    void loadDefaultTemplate();
    void locateExpansions();
    juce::Component* pageComponent (int page);

    // The right dock (HubDock.cpp).
    void createRightDock (bool atStartUp);
    void showPageInDock (int page);
    void rebuildLayerManager();
    void showDesignerPartsInDock();
    void showPresetInDock();
    void assignPendingConnection (const juce::Identifier& parameter);

    // The FX and synth editor pages (Wiring/EditorPages.cpp).
    void rebuildEditorPages();
    void releaseEditorPages();
    juce::Component* sidePanelContent (int page);

    // The editor pages' own centre (Wiring/EditorCentre.cpp): shown while no designer is.
    void showEditorCentre();
    void layOutEditorCentre (juce::Rectangle<int> content);

    // Designed controls and connect mode (Wiring/DesignWiring.cpp, Wiring/ConnectMode.cpp).
    enum class ControlKind { toggle, knob, fader };
    void wireGUIViewCallbacks();
    void wireRightDockPanelCallbacks();
    void onParameterToggled (const juce::String& link, float value)  { deliverControlValue (ControlKind::toggle, link, value); }
    void onKnobValueChanged (const juce::String& link, float value)  { deliverControlValue (ControlKind::knob, link, value); }
    void onFaderValueChanged (const juce::String& link, float value) { deliverControlValue (ControlKind::fader, link, value); }
    void deliverControlValue (ControlKind kind, const juce::String& link, float value);
    void onComponentSelected (const juce::String& linkID, int compIndex);
    void handleConnectModeChanged (bool armed, int mode);
    void completeLayerConnection (const juce::String& parameterID, const juce::String& layerID, const juce::String& moduleID);
    bool pickPendingElement (int elementNumber);
    void setPendingComponentIDs (const juce::String& linkText);
    void clearPendingElement();
    void disarmConnectMode();

    // The sample mapping page (HubMappingPage.cpp).
    void rebuildMappingEditor();
    void removeMappingEditor();
    void showMappingPartsInDock();
    void prepareMappingPage();
    void layOutMappingPage (juce::Rectangle<int> content);
    void showIncomingMidi (const juce::String& description);
    void samplesImportedIntoLibrary (const juce::Array<juce::File>& files);
    void dropHalfTypedPluginName();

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
    std::unique_ptr<juce::Component> layerManager;   // over guiDesigner's canvas: goes first
    std::unique_ptr<PlaygroundPage> playground;
    // Set once at construction; the audio thread reads them only while playgroundActive is set.
    PlaygroundPage* playgroundForAudio = nullptr;
    juce::AudioIODeviceCallback* playgroundAudio = nullptr;
    std::atomic<bool> playgroundActive { false };
    std::unique_ptr<ExpansionsPage> expansionBrowser;
    juce::Component expansionsContainer;
    ExpansionManager expansionManager;
    std::unique_ptr<AudioModuleManager> audioModuleManager;
    AnalyserSpectrum postEQSpectrum;
    SamplePreviewManager previewManager;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<MidiKeyboard> keyboard;
    std::unique_ptr<SampleBrowser> sampleBrowser;
    std::unique_ptr<RightDockPanel> rightDockPanel;
    std::unique_ptr<SampleEditorHost> sampleEditorHost;
    std::unique_ptr<MappingEditor> mappingEditor;
    VelmoraAppParameters parameters;
    ChooserFolders chooserFolders { parameters };

    juce::ValueTree listenedState;   ///< the tree this hub listens to (the project, until replaced)
    std::unique_ptr<ProjectFiles> projectFiles;
    std::unique_ptr<SaveChangesQuestion> saveChanges;
    std::unique_ptr<ExpansionSelection> expansionSelection;
    std::unique_ptr<MissingSampleCheck> missingSampleCheck;
    bool startupCheckPending = false;

    std::unique_ptr<HubCommands> commands;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MainMenuModel> menuModel;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    juce::Component::SafePointer<juce::Component> keyMappingWindow;   // the window that also hears the keys
    std::unique_ptr<AppNavigation> navigation;
    std::unique_ptr<AppTopBar> topBar;
    std::unique_ptr<AssetBrowserPanel> assetBrowser;
    std::unique_ptr<juce::Component> fxAssetPanel;
    std::unique_ptr<juce::Component> guiAssetsBrowser;
    std::unique_ptr<TemplateDrawerPanel> templateDrawer;
    std::unique_ptr<LeftPanelResizeBar> resizeBar;
    juce::TextButton showAssetBrowserButton { "Show" }, showPropertiesButton { "Props" };
    juce::Label pageTitle;
    std::unique_ptr<HomePage> home;
    std::unique_ptr<Marketplace> marketplace;
    std::unique_ptr<FXEditor> fxEditor;
    std::unique_ptr<SynthEditor> synthEditor;
    std::unique_ptr<ControlValueRouter> controlValues;
    std::unique_ptr<AlignmentToolbar> alignmentToolbar;
    juce::ValueTree pendingConnectComponent;
    int pendingConnectIndex = -1;
    juce::var pendingOriginalLink;   // the picked element's link before its placeholder (void: none)
    juce::Image exportScreenshot;

    int leftPanelWidth = 300;
    bool leftPanelHidden = false, leftPanelAllowed = false;
    bool rightDockHidden = false, rightDockAllowed = false;

    int currentPage = homePage;
    juce::Colour backgroundColour;
    bool lastThemeDark = true;
    std::atomic<bool> loadProjectFlag { false };
    bool isReloading = false;
    int trialWrites = 0;     // test mode is writing or giving back its trial values

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
