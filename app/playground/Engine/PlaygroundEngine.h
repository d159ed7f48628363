// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RetiredObjects.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** The audio engine of the Playground page. Block by block it renders one of three sources
    into the device's outputs:
      0 the open project's instrument, through the shell's engine host (`Instrument`);
      1 a test source: a hosted plug-in, or a sample played on every note;
      2 the device's input passed straight through.
    It takes MIDI from MIDI inputs, from the hub (`addHostMidi`) and from test notes, and can
    capture up to five minutes of what it outputs.

    Owned by the Playground page. The hub forwards its device's start and stop to it and,
    while the page is shown, each block; tests call the callbacks themselves.

    Threads
    - Message thread: construction, loading, the mode, the instrument, test notes, starting and
      stopping a capture and its delivery (`onCaptureFinished`, `onCaptureAudio`).
      `audioDeviceAboutToStart` and `audioDeviceStopped` run while no block does (the framework
      calls them from the thread that starts or stops the device).
    - Audio thread: `audioDeviceIOCallbackWithContext` and `addHostMidi`. They neither
      allocate nor lock (apart from the MIDI collector's own lock) nor call out.
    - Any thread: `handleIncomingMidiMessage`.

    A replaced test source or instrument is published first and freed on the message thread
    once the blocks that may still use it have ended; a capture's end is only flagged on the
    audio thread, and a timer hands the captured audio over on the message thread.
*/
class PlaygroundEngine final : public juce::AudioIODeviceCallback,
                               public juce::MidiInputCallback,
                               private juce::Timer
{
public:
    enum Mode : int { instrumentMode = 0, testSourceMode = 1, inputMode = 2 };

    /** What the tester shows a loaded source as: 1 "FX", anything else "Instrument". */
    enum LoadedType : int { instrumentType = 0, fxType = 1 };

    static constexpr int captureSeconds = 60 * 5;
    static constexpr double initialSampleRate = 44100.0;
    static constexpr int initialBlockSize = 512;

    //==============================================================================
    /** What mode 0 renders: the shell's engine host, or a fake in tests. */
    class Instrument
    {
    public:
        virtual ~Instrument() = default;

        /** Audio thread. Renders into `numOutputs` (1 or 2) channels, which it clears first;
            the inputs are the device's (null and 0 when there are none). */
        virtual void renderInstrument (const float* const* inputs, int numInputs, float* const* outputs,
                                       int numOutputs, int numSamples, juce::MidiBuffer& midi) noexcept = 0;
    };

    /** Turns a plug-in file into a processor. Message thread. */
    class PluginLoader
    {
    public:
        struct Loaded
        {
            std::unique_ptr<juce::AudioProcessor> processor;   ///< null when the load failed
            juce::String name;                                 ///< the plug-in's own name
            bool isInstrument = false;
        };

        virtual ~PluginLoader() = default;

        /** Loads the plug-in the description's file holds; on failure the result has no
            processor and `error` says why. */
        virtual Loaded load (const juce::PluginDescription& description, double sampleRate, int blockSize,
                             juce::String& error) = 0;

        /** The framework's VST3 hosting, the one plug-in format this program hosts. */
        static std::unique_ptr<PluginLoader> createDefault();
    };

    //==============================================================================
    PlaygroundEngine();
    ~PlaygroundEngine() override;

    std::function<void()> onStateChanged;      ///< after a plug-in or a sample was loaded
    std::function<void()> onCaptureFinished;   ///< after a capture ended, before onCaptureAudio
    std::function<void (const juce::AudioBuffer<float>&)> onCaptureAudio;

    // juce::AudioIODeviceCallback
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

    /** Starts the engine as a device start would (tests, and hosts without a device object). */
    void prepare (double sampleRate, int blockSize);

    // juce::MidiInputCallback
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    /** Audio thread, just before a block: MIDI of the hub's for that block (its inputs and the
        on-screen keyboard), played with the block's own. */
    void addHostMidi (const juce::MidiBuffer& midi) noexcept;

    /** Test notes (note 0..127, velocity 0..1, channel 1..16), queued for the next block. */
    void sendNoteOn (int noteNumber, float velocity, int midiChannel);
    void sendNoteOff (int noteNumber, int midiChannel);

    //==============================================================================
    /** Hosts the plug-in file the description names and makes it the test source (mode 1).
        Name and type are the plug-in's own. On failure nothing changes. */
    juce::Result loadPlugin (const juce::PluginDescription& description);

    /** Makes a "SamplePlugin" tree's sample (property "sampleFile") the test source (mode 1):
        it plays the sample on every note, at its own pitch on note 60. A file no format reads
        changes nothing. */
    juce::Result loadSamplePlugin (const juce::ValueTree& samplePlugin, const juce::String& name, int type);

    /** Goes back to the project's instrument (mode 0) under a name and type, dropping the test
        source: the program's export hands its instrument over this way. */
    void useInstrument (const juce::String& name, int type);

    void setPluginLoader (std::unique_ptr<PluginLoader> loader);

    /** The instrument mode 0 renders (not owned; null detaches). Returns once no block uses
        the previous one, which the caller may then delete. */
    void setInstrument (Instrument* newInstrument);
    Instrument* getInstrument() const noexcept { return instrument.load(); }

    void setMode (int newMode) noexcept { mode.store (juce::jlimit (0, 2, newMode)); }
    int getMode() const noexcept { return mode.load(); }

    bool hasProcessor() const noexcept { return ownedSource != nullptr; }
    juce::AudioProcessor* getProcessor() const noexcept;
    const juce::String& getLoadedName() const noexcept { return loadedName; }
    int getLoadedType() const noexcept { return loadedType; }
    const juce::ValueTree& getSampleState() const noexcept { return sampleState; }

    /** True when a test note has something to play: a test source, or a named instrument. */
    bool canPlayTestNote() const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The MIDI of the last block rendered. Read it only between blocks. */
    const juce::MidiBuffer& getBlockMidi() const noexcept { return blockMidi; }

    //==============================================================================
    /** Starts capturing the output from its first sample (nothing while one runs). A capture
        that ended and was not handed over yet is handed over first. */
    void startCapture();

    /** Ends the running capture and hands over what it holds; false when none was running. */
    bool stopCapture();

    bool isCapturing() const noexcept { return capturing.load(); }

    /** Delivers a capture that ended by itself, at once instead of on the next timer tick. */
    void deliverEndedCapture();

    int getCaptureLength() const noexcept { return captureBuffer.getNumSamples(); }
    int getCaptureChannels() const noexcept { return captureBuffer.getNumChannels(); }
    const juce::AudioBuffer<float>& getCapturedAudio() const noexcept { return capturedAudio; }
    double getCaptureSampleRate() const noexcept { return captureSampleRate; }

private:
    class TestSource;

    /** Room for the events of a block, reserved up front so that no MIDI buffer (the engine's
        or a test source's) grows on the audio thread. */
    static constexpr int midiBytesPerBlock = 16384;

    void timerCallback() override;

    void renderSource (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept;
    void writeCapture (float* const* outputs, int numOutputs, int numSamples) noexcept;
    void finishCapture() noexcept;
    void deliverCapture();
    void sizeCaptureBuffer (double rate);

    void installSource (std::unique_ptr<TestSource> source);
    bool waitForBlocksInProgress (int timeoutMs = 2000) const;
    void queue (const juce::MidiMessage& message);

    double sampleRate = initialSampleRate;
    int blockSize = initialBlockSize;
    bool deviceRunning = false;
    std::atomic<int> mode { instrumentMode };
    std::atomic<Instrument*> instrument { nullptr };

    std::unique_ptr<PluginLoader> pluginLoader;
    std::unique_ptr<TestSource> ownedSource;            // message thread
    std::atomic<TestSource*> publishedSource { nullptr }; // what the audio thread renders
    Velmora::RetiredObjects<TestSource> retiredSources;
    juce::String loadedName;
    int loadedType = instrumentType;
    juce::ValueTree sampleState;

    juce::MidiBuffer blockMidi, hostMidi;
    juce::MidiMessageCollector collector;
    juce::CriticalSection midiLock;

    // Counted at the start and end of every block, so the message thread can tell when the
    // blocks that may have seen an old object are over.
    std::atomic<juce::uint64> blocksStarted { 0 }, blocksEnded { 0 };

    std::atomic<bool> capturing { false }, captureEnded { false };
    juce::AudioBuffer<float> captureBuffer;
    int writePosition = 0;     // audio thread while capturing, else message thread
    int capturedLength = 0;    // set by whoever ends the capture, before captureEnded
    juce::AudioBuffer<float> capturedAudio;
    double captureSampleRate = initialSampleRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaygroundEngine)
};
