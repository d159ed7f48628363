// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Playground.h"

#include "shell/Engine/SamplePreviewManager.h"
#include "shell/Services/ChooserFolders.h"

#include "playground/Engine/EngineHostInstrument.h"
#include "playground/Engine/PlaygroundEngine.h"
#include "playground/Tester/PluginFileChooser.h"
#include "playground/Tester/PluginPanel.h"
#include "playground/Views/ArrangementView.h"
#include "playground/Views/HeaderBar.h"
#include "playground/Views/InstrumentRack.h"
#include "playground/Views/MixerPanel.h"
#include "playground/Views/ProjectSidebar.h"
#include "playground/Views/TransportBar.h"

#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace
{
    // Builds the Playground page and wires its views to an audio engine it owns. Loading takes a
    // file from the chooser's callback, sorts it by extension and hands it to the engine; the
    // outcome appears as status text in the tester panel. Test Audio queues a note-on and leaves
    // the matching note-off to a timer. The page also owns the adapter through which the engine
    // renders the shell's engine host, so setEngineHost and the destructor both make the engine
    // let go of an adapter before freeing it.
    const juce::String pluginExtensions (".vst3;.vst;.dll;.component");
    const juce::String sampleExtensions (".wav;.aiff;.mp3;.flac");

    bool hasExtensionIn (const juce::File& file, const juce::String& extensions)
    {
        // Matching ignores case, so "Kick.WAV" counts as a sample. A name without an extension is
        // turned down before the list is searched.
        return file.getFileExtension().isNotEmpty() && file.hasFileExtension (extensions);
    }

    // The plug-in loader compares this name with its own format's name. A .dll or .component
    // becomes "Unknown", for which the loader has a separate refusal text.
    juce::String formatNameFor (const juce::File& file)
    {
        if (file.hasFileExtension (".vst3")) return "VST3";
        if (file.hasFileExtension (".vst"))  return "VST";
        return "Unknown";
    }
}

/** Sends the test note's note-off half a second after "Test Audio". A member of the page, so
    it can never fire once the page is gone. */
class Playground::NoteOffTimer final : public juce::Timer
{
public:
    explicit NoteOffTimer (Playground& p) : page (p) {}

    void timerCallback() override
    {
        // A timer repeats until stopped; this makes it fire once per test note.
        stopTimer();
        page.sendPendingNoteOff();
        page.tester->setStatus ("Test note sent");
    }

private:
    Playground& page;
};

//==============================================================================
Playground::Playground (std::unique_ptr<FileChooserService> chooser)
    : fileChooser (chooser != nullptr ? std::move (chooser) : std::make_unique<PluginFileChooser>())
{
    // The page's own look borrows the typeface that the application's default look resolves, so
    // text here matches the rest of the program.
    pageLookAndFeel.setDefaultSansSerifTypeface (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font()));
    setLookAndFeel (&pageLookAndFeel);

    header = std::make_unique<HeaderBar>();
    transport = std::make_unique<TransportBar>();
    sidebar = std::make_unique<ProjectSidebar>();
    rack = std::make_unique<InstrumentRack>();
    arrangement = std::make_unique<ArrangementView>();
    mixer = std::make_unique<MixerPanel>();
    tester = std::make_unique<PluginPanel>();

    engine = std::make_unique<PlaygroundEngine>();
    preview = std::make_unique<SamplePreviewManager>();
    // The timer keeps a reference to the page and uses its tester and engine, so both are made
    // before it.
    noteOffTimer = std::make_unique<NoteOffTimer> (*this);

    engine->onStateChanged = [this] { refreshTester(); };

    for (auto* view : std::initializer_list<juce::Component*> { header.get(), transport.get(), sidebar.get(), rack.get(),
                                                                 tester.get(), arrangement.get(), mixer.get() })
        addAndMakeVisible (view);

    arrangement->getAddTrackButton().onClick = [this] { addTrack(); };
    transport->getPlayButton().onClick = [this] { playPressed(); };
    transport->getStopButton().onClick = [this] { stopPressed(); };
    sidebar->onProjectSelected = [this] (const juce::String& name)
    {
        header->getTitleLabel().setText (name, juce::dontSendNotification);
    };
    tester->getLoadButton().onClick = [this] { openLoadChooser(); };
    tester->getTestButton().onClick = [this] { testAudio(); };
    tester->getLoopButton().onClick = [this]
    {
        tester->setInfo (tester->getLoopButton().getToggleState() ? "Loop enabled for preview" : "Loop disabled");
    };

    // An opaque component must cover its whole area, which paint does by filling it. A paint that
    // leaves gaps would need this turned off.
    setOpaque (true);
}

Playground::~Playground()
{
    // The timer goes first because its callback reaches into the engine and the tester.
    noteOffTimer = nullptr;
    fileChooser = nullptr;
    preview = nullptr;

    // Once this returns, no block renders through the adapter, so it can be freed below after the
    // engine.
    if (engine != nullptr)
        engine->setInstrument (nullptr);

    engine = nullptr;
    engineHostInstrument = nullptr;
    onPlay = nullptr;
    onStop = nullptr;
    // Components keep a plain pointer to their look, so it is cleared before the pageLookAndFeel
    // member is destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
void Playground::setEngineHost (AudioModuleManager* engineHost)
{
    // A null host gives a null adapter, which detaches the engine. The new adapter is kept in a
    // local so that the old one stays alive during the switch.
    auto next = engineHost != nullptr ? std::make_unique<EngineHostInstrument> (*engineHost) : nullptr;
    engine->setInstrument (next.get());

    // The engine no longer renders through the old adapter once setInstrument returns.
    engineHostInstrument = std::move (next);
}

juce::AudioIODeviceCallback* Playground::getAudioCallback()
{
    // The page keeps ownership, so the device or hub must stop using this pointer before the page
    // is destroyed.
    return engine.get();
}

void Playground::addHostMidi (const juce::MidiBuffer& midi) noexcept
{
    engine->addHostMidi (midi);
}

// Just the name and type are used. The engine drops any test source and returns to mode 0.
void Playground::showExportedInstrument (const juce::ValueTree&, const juce::String& pluginName, int pluginType)
{
    // The exported instrument is the open project, which the engine host already renders.
    engine->useInstrument (pluginName, pluginType);
    tester->setStatus ("Loaded: " + pluginName);
}

//==============================================================================
void Playground::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0e1117));
}

// Strips are cut from the edges in order, and the arrangement takes what remains. On a 1200 by 800
// page, header and transport leave 692 in height, the mixer strip leaves 472 and the margin 452;
// with both side columns cut off, the arrangement is 660 by 452.
void Playground::resized()
{
    auto area = getLocalBounds();
    header->setBounds (area.removeFromTop (52));
    transport->setBounds (area.removeFromTop (56));
    mixer->setBounds (area.removeFromBottom (220).reduced (10, 6));

    auto rest = area.reduced (10);
    tester->setBounds (rest.removeFromRight (260).reduced (10));

    auto column = rest.removeFromLeft (260);
    // The rack gets what the sidebar's minimum leaves over, at most 220 and at least its own
    // minimum. The inner jmin lowers that floor to the column's height, so the rack never asks for
    // more than a short column has.
    const auto rackHeight = juce::jlimit (juce::jmin (rackMinimumHeight, column.getHeight()), 220, column.getHeight() - sidebarMinimumHeight);
    rack->setBounds (column.removeFromBottom (rackHeight).reduced (4));
    sidebar->setBounds (column.reduced (4));

    arrangement->setBounds (rest);
}

//==============================================================================
void Playground::refreshTester()
{
    // A name alone is enough, since useInstrument names the project's instrument while dropping
    // the test source.
    if (engine->hasProcessor() || engine->getLoadedName().isNotEmpty())
    {
        tester->setStatus ("Plugin: " + engine->getLoadedName());
        tester->setInfo ("Type: " + juce::String (engine->getLoadedType() == PlaygroundEngine::fxType ? "FX" : "Instrument"));
    }
    else
    {
        tester->setStatus ("No plugin loaded");
        tester->setInfo ("Load a Velmora plugin and test it");
    }
}

void Playground::openLoadChooser()
{
    tester->setStatus ("Opening file browser...");

    // Where the last load was chosen; at first this account's VST3 folder, where hosts find its
    // plug-ins and a published one goes (hidden, the chooser would never list it), or the home
    // folder where there is none.
    const auto plugins = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3);
    const auto firstStart = Velmora::Platform::isFolder (plugins) ? plugins : ChooserFolders::homeFolder();
    // Without a folder store, every opening starts at the default folder.
    const auto start = chooserFolders != nullptr ? chooserFolders->startFolder (ChooserFolders::plugins, firstStart) : firstStart;

    // The callback may come after the page has been deleted; the safe pointer then reads as null,
    // where a captured this would dangle.
    juce::Component::SafePointer<Playground> safeThis (this);
    fileChooser->chooseFileToOpen ("Load Plugin or Sample", start,
                                   "*.vst3;*.vst;*.dll;*.component;*.wav;*.aiff;*.mp3;*.flac",
                                   [safeThis] (const juce::File& chosen)
                                   {
                                       if (safeThis == nullptr)
                                           return;

                                       // A plug-in bundle is a folder: the folder it lies in is remembered.
                                       if (safeThis->chooserFolders != nullptr && chosen != juce::File())
                                           safeThis->chooserFolders->remember (ChooserFolders::plugins, chosen.getParentDirectory());

                                       // An empty file is passed on too, so that the status
                                       // changes from "Opening file browser..." to "No file
                                       // selected".
                                       safeThis->loadChosenFile (chosen);
                                   });
}

void Playground::loadChosenFile (const juce::File& file)
{
    // The test is for existence, not for a regular file, because a plug-in bundle is a folder.
    if (file == juce::File() || ! file.exists())
    {
        tester->setStatus ("No file selected");
        return;
    }

    tester->setStatus ("Loading: " + file.getFileName());

    // The plug-in list includes formats that Vst3PluginLoader refuses, so choosing a .dll shows
    // the loader's reason instead of "Unsupported file type".
    if (hasExtensionIn (file, pluginExtensions))
        loadPluginFile (file);
    else if (hasExtensionIn (file, sampleExtensions))
        loadSampleFile (file);
    else
        tester->setStatus ("Unsupported file type");

    // A plug-in can take a while to load: show the whole page again where the chooser was.
    repaint();
}

void Playground::loadPluginFile (const juce::File& file)
{
    juce::PluginDescription description;
    description.name = file.getFileNameWithoutExtension();
    description.pluginFormatName = formatNameFor (file);
    description.fileOrIdentifier = file.getFullPathName();

    // A std::exception thrown while loading ends up as status text, just like a failed result.
    try
    {
        // A failed load leaves the previous source in place. After a success the name shown is the
        // plug-in's own, which can differ from the file name.
        if (const auto result = engine->loadPlugin (description); result.failed())
            tester->setStatus ("Failed to load plugin: " + result.getErrorMessage());
        else
            tester->setStatus ("Loaded: " + engine->getLoadedName());
    }
    catch (const std::exception& e)
    {
        tester->setStatus ("Failed to load plugin: " + juce::String (e.what()));
    }
}

void Playground::loadSampleFile (const juce::File& file)
{
    juce::ValueTree samplePlugin ("SamplePlugin");
    samplePlugin.setProperty ("sampleFile", file.getFullPathName(), nullptr);
    samplePlugin.setProperty ("sampleName", file.getFileNameWithoutExtension(), nullptr);

    try
    {
        // The engine reads the path from the tree's "sampleFile" property. Type 0 makes the tester
        // show the sample as an instrument.
        if (const auto result = engine->loadSamplePlugin (samplePlugin, file.getFileNameWithoutExtension(), 0); result.failed())
            tester->setStatus ("Failed to load sample: " + result.getErrorMessage());
        else
            tester->setStatus ("Loaded sample: " + file.getFileName());
    }
    catch (const std::exception& e)
    {
        tester->setStatus ("Failed to load sample: " + juce::String (e.what()));
    }
}

void Playground::testAudio()
{
    if (! engine->canPlayTestNote())
    {
        tester->setStatus ("No plugin loaded to test");
        return;
    }

    // A second press inside the half second ends the first note before it starts the next.
    if (noteOffTimer->isTimerRunning())
        sendPendingNoteOff();

    tester->setStatus ("Testing plugin audio...");
    engine->sendNoteOn (testNoteNumber, testNoteVelocity, 1);
    // With the half-second delay, presses at 0 and 200 ms give a note-off and a new note-on at 200
    // ms, and the last note-off at 700 ms.
    noteOffTimer->startTimer (testNoteMilliseconds);
}

void Playground::sendPendingNoteOff()
{
    // Stopping the timer here keeps a note ended early by testAudio from getting a second note-off
    // later. Note number and channel must match those of the note-on.
    noteOffTimer->stopTimer();
    engine->sendNoteOff (testNoteNumber, 1);
}

//==============================================================================
juce::Colour Playground::trackColourFor (int number) noexcept
{
    static const juce::Colour cycle[] = { juce::Colours::purple, juce::Colours::cyan, juce::Colours::pink, juce::Colours::lime };
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 gives 3, lime, while 5 gives 1, cyan.
    return cycle[((number % 4) + 4) % 4];
}

void Playground::addTrack()
{
    const auto name = "Track " + juce::String (nextTrackNumber);
    const auto colour = trackColourFor (nextTrackNumber);
    // Arrangement and mixer get the same name and colour, so a track and its strip can be matched
    // by eye. The number advances after both have used it.
    arrangement->addTrack (name, colour);
    mixer->addStrip (name, colour);
    ++nextTrackNumber;
}

void Playground::playPressed()
{
    // Play is a toggle: a second press halts the view without moving the playhead from here.
    // onPlay runs after either change.
    arrangement->setPlaying (! arrangement->isPlaying());

    if (onPlay)
        onPlay();
}

void Playground::stopPressed()
{
    arrangement->setPlaying (false);
    // Stop also rewinds to the start, and does so even when nothing was playing.
    arrangement->setPlayheadPosition (0.0);

    if (onStop)
        onStop();
}
