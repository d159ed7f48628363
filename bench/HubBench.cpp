// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the desktop program's audio callback: the hub on a device without hardware renders the
// start-up project with one looped 44.1 kHz stereo sample (and its synth switched on), chords of
// eight keys played from the on-screen keyboard state, in each of the four render modes. Each
// mode's hub callback is timed against the engine host alone (its block function called directly)
// and against the sampler engine alone on the same project, per 512-sample block of thread CPU
// time (best of three runs). The program's files go to a temporary HOME.
#include "BenchSupport.h"
#include "App/TestAudioDevice.h"
#include "shell/Engine/AudioModuleManager.h"
#include "shell/MainComponent.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VUndoManager.h"
#include "Utils/FolderListing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

using BenchSupport::threadCpuSeconds;

namespace
{
    constexpr double sampleRate = TestAudioDevice::sampleRate;
    constexpr int blockSize = TestAudioDevice::blockSize;
    constexpr int numBlocks = 3000; // about 35 s of audio
    constexpr int chordEvery = 40, chordLength = 30;

    juce::ValueTree makeProject (const juce::File& sampleFile)
    {
        auto state = createGreenDefaultAppState();
        auto preset = state.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
        preset.getChildWithName (IDs::LAYER).appendChild (BenchSupport::loopedTwoToneSample (sampleFile, sampleRate), nullptr);
        preset.setProperty (IDs::synthMode, 1, nullptr);
        preset.setProperty (IDs::numVoices, 16, nullptr);
        preset.setProperty (IDs::synthEnabled, true, nullptr);
        return state;
    }

    /** Thread CPU seconds of `renderBlock` over the pattern; `key` plays or releases a note
        between blocks (outside the timing). */
    double timeBlocks (const std::function<void()>& renderBlock, const std::function<void (int note, bool on)>& key)
    {
        double total = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto chord = b / chordEvery;

            for (int k = 0; k < 8; ++k)
            {
                const auto note = 48 + (chord % 12) + 3 * k;

                if (b % chordEvery == 0)
                    key (note, true);
                else if (b % chordEvery == chordLength)
                    key (note, false);
            }

            const auto before = threadCpuSeconds();
            renderBlock();
            total += threadCpuSeconds() - before;
        }

        return total;
    }

    template <typename Run>
    double bestOfThree (Run&& run)
    {
        double best = 0.0;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto seconds = run();
            best = attempt == 0 ? seconds : juce::jmin (best, seconds);
        }

        return best * 1.0e6 / numBlocks; // microseconds per block
    }

    /** Lets the engines' timers and the wrappers' updates run before timing starts. */
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    juce::MidiMessage keyMessage (int note, bool on)
    {
        return on ? juce::MidiMessage::noteOn (1, note, 0.8f) : juce::MidiMessage::noteOff (1, note);
    }

    void useTemporaryHome (const juce::File& home)
    {
        for (const auto& [name, sub] : { std::pair<const char*, const char*> { "HOME", "" }, { "XDG_CONFIG_HOME", ".config" },
                                         { "XDG_DATA_HOME", ".local/share" }, { "XDG_STATE_HOME", ".local/state" } })
            ::setenv (name, home.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }
}

int main()
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmora_hub_bench_" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    useTemporaryHome (home);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        VUndoManager::setHistoryEnabled (true);
        FontLibrary::addRef();

        const auto project = makeProject (BenchSupport::writeTwoToneSample (home, sampleRate));
        const char* modeNames[] = { "0 Sampler", "1 Synth", "2 Hybrid", "3 Effects" };

        // The sampler engine alone on the same project.
        const auto samplerAlone = bestOfThree ([&]
        {
            SamplerProcessor sampler (project.getChildWithName (IDs::INSTRUMENT).createCopy());
            sampler.prepareSampler (sampleRate, blockSize, 2, 2);
            settle();
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            return timeBlocks ([&] { sampler.processBlock (buffer, midi); midi.clear(); },
                               [&] (int note, bool on) { midi.addEvent (keyMessage (note, on), 0); });
        });

        std::printf ("Hub audio callback, %d-sample blocks at %.0f Hz, chords of 8 keys, %d blocks (best of 3)\n",
                     blockSize, sampleRate, numBlocks);
        std::printf ("sampler engine alone: %.1f us per block\n", samplerAlone);

        for (int mode = 0; mode < 4; ++mode)
        {
            const auto engineAlone = bestOfThree ([&]
            {
                AudioModuleManager engine (project.getChildWithName (IDs::INSTRUMENT).createCopy(), nullptr);
                engine.prepare (sampleRate, blockSize);
                engine.setRenderMode (mode);
                settle();
                juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
                for (int i = 0; i < blockSize; ++i)
                    input.setSample (0, i, 0.25f * std::sin ((float) i * 0.1f));
                input.copyFrom (1, 0, input, 0, 0, blockSize);
                juce::MidiBuffer midi;
                midi.ensureSize (4096);

                return timeBlocks ([&] { engine.processBlock (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(), 2,
                                                              blockSize, midi);
                                         midi.clear(); },
                                   [&] (int note, bool on) { midi.addEvent (keyMessage (note, on), 0); });
            });

            const auto hub = bestOfThree ([&]
            {
                ShellServices services;
                services.prepareDeviceManager = [] (juce::AudioDeviceManager& manager) { TestAudioDeviceType::install (manager); };
                MainComponent main (project.createCopy(), nullptr, std::move (services));
                auto* device = TestAudioDeviceType::select (main.getDeviceManager());
                main.getEngineHost()->setRenderMode (mode);
                for (int i = 0; i < blockSize; ++i)
                    device->input.setSample (0, i, 0.25f * std::sin ((float) i * 0.1f));
                device->input.copyFrom (1, 0, device->input, 0, 0, blockSize);
                device->renderBlock();
                settle();

                return timeBlocks ([&] { device->renderBlock(); },
                                   [&] (int note, bool on) { on ? main.getKeyboardState().noteOn (1, note, 0.8f)
                                                                : main.getKeyboardState().noteOff (1, note, 0.0f); });
            });

            std::printf ("%-10s hub %.1f us, engine host alone %.1f us (hub adds %+.1f %%), vs sampler alone %+.1f %%\n",
                         modeNames[mode], hub, engineAlone, (hub / engineAlone - 1.0) * 100.0, (hub / samplerAlone - 1.0) * 100.0);
        }

        FontLibrary::removeRef();
    }

    Velmora::Platform::deleteRecursively (home);
    return 0;
}
