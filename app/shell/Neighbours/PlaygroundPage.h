// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioModuleManager;
class ChooserFolders;

/** What the hub needs of the Playground test page: its component (page 6), and its engine,
    which renders the open project by calling the engine host's block function from its own
    audio callback. Message thread only, unless said otherwise. */
class PlaygroundPage
{
public:
    virtual ~PlaygroundPage() = default;

    virtual juce::Component& getComponent() = 0;

    /** The engine host the page's engine renders through (not owned; null to detach). */
    virtual void setEngineHost (AudioModuleManager* engineHost) = 0;

    /** The page's engine as a callback of the program's audio device, or null. The hub hands
        it every start and stop of its device and, while the page is shown, each block in place
        of its own engine path. */
    virtual juce::AudioIODeviceCallback* getAudioCallback() { return nullptr; }

    /** Audio thread, just before a block the hub hands over: that block's MIDI from the hub
        (its MIDI inputs and the on-screen keyboard). */
    virtual void addHostMidi (const juce::MidiBuffer&) noexcept {}

    /** Where the page's file chooser starts (the folder of the last load); not owned, may be
        null (then it starts in the home folder). */
    virtual void setChooserFolders (ChooserFolders*) {}

    /** The export's "Export to Playground": the exported project (a copy), plug-in name and
        type (0 instrument, 1 FX), to be tried on the page. */
    virtual void showExportedInstrument (const juce::ValueTree& /*project*/, const juce::String& /*pluginName*/,
                                         int /*pluginType*/) {}
};
