// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/TestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Velmora::Testing
{
    /** The template modules built by this build tree. */
    juce::File builtInstrumentModule();
    juce::File builtEffectModule();

    /** X.vst3 for a module at X.vst3/Contents/<arch>/X.so. */
    juce::File bundleOfModule (const juce::File& module);

    /** Copies the bundle of `builtModule` to `folder/<name>.vst3`, renaming the module to
        `<name>.so` the way the export does. When `identityRecord` is not empty it is written to
        Contents/Resources/PluginInfo.dat. Returns the new bundle. */
    juce::File copyBundle (const juce::File& builtModule, const juce::File& folder,
                           const juce::String& name, const std::vector<std::uint8_t>& identityRecord = {});

    /** An in-process VST3 host built on the framework's own VST3 hosting, as a real host
        loads the templates. Use it on the test's (message) thread. */
    class PluginHost
    {
    public:
        PluginHost();

        /** The plug-in classes the bundle offers, as a host's scan lists them. */
        juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle);

        /** Loads the first class of the bundle and prepares it; null with `error` set on failure. */
        std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, juce::String& error,
                                                         double sampleRate = 48000.0, int blockSize = 512);

        /** Renders `numBlocks` blocks; `midi` goes into the first block. Returns all output. */
        static juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numBlocks,
                                                const juce::MidiBuffer& midi = {}, int blockSize = 512);

        static juce::MemoryBlock getState (juce::AudioPluginInstance& plugin);
        static void setState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

        /** Runs the message loop for a while, so editors and timers do their work. */
        static void pumpMessages (int milliseconds);

    private:
        juce::AudioPluginFormatManager formats;
    };

    /** Opens a plug-in's editor in a desktop window (under Xvfb in CI) and keeps it for the
        life of the object.

        Test processes run in parallel on one X server without a window manager, so every
        window opens at the same place; pixels read back from a window that another one covers
        are the other's. Editor windows are therefore shown one at a time, across processes. */
    class EditorWindow
    {
    public:
        explicit EditorWindow (juce::AudioPluginInstance& plugin);
        ~EditorWindow();

        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

        /** What the editor shows right now. */
        juce::Image snapshot();

    private:
        ScopedDisplayLock displayLock;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}
