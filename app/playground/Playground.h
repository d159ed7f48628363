// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/PlaygroundPage.h"
#include "shell/Services/FileChooserService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EngineHostInstrument;
class PlaygroundEngine;
class SamplePreviewManager;

/** Page 6, the program's test page: a small workstation screen (header, transport, project
    sidebar, instrument rack, arrangement, mixer) around the plug-in tester, with an engine of
    its own.

    The page wires its views and its engine: the tester loads a plug-in file or a sample into
    the engine as its test source and sends a test note; the transport starts and stops the
    arrangement's playhead; "+ Track" adds a track to the arrangement and the mixer; choosing a
    project in the sidebar retitles the header. The hub creates the page once, hidden, hands it
    its engine host (the open project's instrument, the engine's mode 0), forwards its audio
    device to the engine and shows the page as its Playground page.

    Message thread, apart from `addHostMidi` (audio thread).
*/
class Playground final : public juce::Component,
                         public PlaygroundPage
{
public:
    class HeaderBar;
    class TransportBar;
    class ProjectSidebar;
    class InstrumentRack;
    class ArrangementView;
    class TrackLane;
    class MixerPanel;
    class MixerStrip;
    class PluginPanel;

    static constexpr int firstTrackNumber = 5;
    static constexpr int testNoteNumber = 60;
    static constexpr float testNoteVelocity = 0.8f;
    static constexpr int testNoteMilliseconds = 500;

    /** The height the project sidebar keeps for itself (its five names included) before the
        instrument rack below it gives up any of its 220 pixels; the rack keeps its title and
        button. */
    static constexpr int sidebarMinimumHeight = 290, rackMinimumHeight = 72;

    /** The chooser "Load Plugin" asks; by default the platform's, which also takes a plug-in
        bundle (a folder). */
    explicit Playground (std::unique_ptr<FileChooserService> chooser = {});
    ~Playground() override;

    // PlaygroundPage
    juce::Component& getComponent() override { return *this; }
    void setEngineHost (AudioModuleManager* engineHost) override;
    void setChooserFolders (ChooserFolders* folders) override { chooserFolders = folders; }
    juce::AudioIODeviceCallback* getAudioCallback() override;
    void addHostMidi (const juce::MidiBuffer& midi) noexcept override;
    void showExportedInstrument (const juce::ValueTree& project, const juce::String& pluginName, int pluginType) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called after the transport's "Play" and "Stop"; empty unless a host sets them. */
    std::function<void()> onPlay, onStop;

    PlaygroundEngine& getEngine() noexcept { return *engine; }
    SamplePreviewManager& getPreviewManager() noexcept { return *preview; }

    HeaderBar& getHeader() noexcept { return *header; }
    TransportBar& getTransport() noexcept { return *transport; }
    ProjectSidebar& getSidebar() noexcept { return *sidebar; }
    InstrumentRack& getRack() noexcept { return *rack; }
    ArrangementView& getArrangement() noexcept { return *arrangement; }
    MixerPanel& getMixer() noexcept { return *mixer; }
    PluginPanel& getTester() noexcept { return *tester; }

    /** The name and colour the next "+ Track" gives: "Track " + n, the colour of n % 4. */
    int getNextTrackNumber() const noexcept { return nextTrackNumber; }
    static juce::Colour trackColourFor (int number) noexcept;

    /** What "Load Plugin" does with the chosen file (an invalid file: none chosen). */
    void loadChosenFile (const juce::File& file);

private:
    class NoteOffTimer;

    void refreshTester();
    void openLoadChooser();
    void loadPluginFile (const juce::File& file);
    void loadSampleFile (const juce::File& file);
    void testAudio();
    void sendPendingNoteOff();
    void addTrack();
    void playPressed();
    void stopPressed();

    // The page draws its own fixed colours, which the program's look-and-feel would override.
    juce::LookAndFeel_V4 pageLookAndFeel;

    std::unique_ptr<HeaderBar> header;
    std::unique_ptr<TransportBar> transport;
    std::unique_ptr<ProjectSidebar> sidebar;
    std::unique_ptr<InstrumentRack> rack;
    std::unique_ptr<ArrangementView> arrangement;
    std::unique_ptr<MixerPanel> mixer;
    std::unique_ptr<PluginPanel> tester;

    std::unique_ptr<PlaygroundEngine> engine;
    std::unique_ptr<SamplePreviewManager> preview;
    std::unique_ptr<EngineHostInstrument> engineHostInstrument;
    std::unique_ptr<FileChooserService> fileChooser;
    ChooserFolders* chooserFolders = nullptr;
    std::unique_ptr<NoteOffTimer> noteOffTimer;

    int nextTrackNumber = firstTrackNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playground)
};
