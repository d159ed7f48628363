// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures of the export tests: a small instrument project with generated samples, and a look
// at the chunks of a written container.
#pragma once

#include "export/BundleTemplateLocator.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "Parameters/Dadaduzo.h"
#include "Parameters/DadaduzoChunks.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/AsNobody.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** Two presets ("Low" with one sample, "High" with two in one layer), three generated
        24-bit WAV files of different pitch and channel count, and a face with a tabbed
        container holding one knob and a knob outside it. */
    struct ExportProject
    {
        static constexpr double sampleRate = 48000.0;

        juce::ValueTree project;
        juce::Array<juce::File> samples;

        explicit ExportProject (const juce::File& folder, int numSamplesPerFile = 24000)
        {
            project = createProjectState (createBlankGUIState());
            auto instrument = project.getChildWithName (IDs::INSTRUMENT);
            auto low = instrument.getChildWithName (IDs::PRESET);
            low.setProperty (IDs::presetName, "Low", nullptr);

            auto high = createPresetState ("High");
            high.appendChild (createLayerState (0, "Layer 0"), nullptr);
            instrument.appendChild (high, nullptr);

            const struct { const char* name; double hz; int channels; int root; juce::ValueTree preset; } files[] = {
                { "Low Sine.wav",  220.0, 1, 48, low },
                { "Mid.1.wav",     440.0, 2, 60, high },
                { "Mid.2.wav",     880.0, 2, 72, high },
            };

            int index = 0;

            for (const auto& f : files)
            {
                const auto file = folder.getChildFile (f.name);
                writeAudioFile (file, makeSine (f.hz, sampleRate, numSamplesPerFile, f.channels), sampleRate, 24);
                samples.add (file);

                auto sample = createSampleState (index++, file, f.root, f.root - 6, f.root + 5, 0, 127);
                sample.setProperty (IDs::sampleLength, numSamplesPerFile, nullptr);
                sample.setProperty (IDs::sampleEnd, (double) numSamplesPerFile, nullptr);
                sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
                sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
                f.preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
            }

            for (auto preset : instrument)
                if (preset.hasType (IDs::PRESET))
                {
                    preset.setProperty (IDs::attack, 0.0, nullptr);
                    preset.setProperty (IDs::sustain, 1.0, nullptr);
                    preset.setProperty (IDs::limiterOnOff, 0, nullptr);
                }

            auto gui = project.getChildWithName (IDs::GUI);
            auto tabs = createTabbedContainerState (0, 1, 0, 0, 400, 300);
            tabs.setProperty (IDs::activeTabIndex, 1, nullptr);
            gui.appendChild (tabs, nullptr);

            for (const auto& [x, y] : { std::pair { 50, 60 }, std::pair { 600, 500 } })
            {
                auto knob = createKnobState (0, 2, x, y, 800, 600);
                knob.setProperty (IDs::x, x, nullptr);
                knob.setProperty (IDs::y, y, nullptr);
                knob.setProperty (IDs::w, 40, nullptr);
                knob.setProperty (IDs::h, 40, nullptr);
                gui.appendChild (knob, nullptr);
            }
        }

        /** Writes the three samples again as `numSamplesPerFile` frames of noise, which no
            encoder makes smaller: the container is then about as large as the samples (15
            bytes a frame), for an instrument of a size a test chooses. */
        void makeSamplesNoise (int numSamplesPerFile) const
        {
            juce::Random random (98);

            for (int i = 0; i < samples.size(); ++i)
                writeAudioFile (samples[i], makeSignal (i == 0 ? 1 : 2, numSamplesPerFile, [&random] (int, int) { return random.nextFloat() - 0.5f; }),
                                sampleRate, 24);
        }

        /** Fills the manager's options for an export of this project. */
        void fillOptions (ExportManager::ExportOptions& options, const juce::File& exportFolder, bool quick,
                          int pluginType = 0) const
        {
            options.projectState = project.createCopy();
            options.exportFolder = exportFolder;
            options.pluginName = quick ? "Velmora" : "Alpha";
            options.companyName = quick ? "Thornquill" : "Beta";
            options.uniqueCode = "Abcd";
            options.quickExport = quick;
            options.exportMac = false;
            options.pluginType = pluginType;
        }
    };

    /** A folder of the test's below /tmp, given `owner` (user and group) and `mode`, removed
        with the object; `folder` is invalid when it could not be made so (root only). */
    struct FolderOfAccount
    {
        FolderOfAccount (const char* prefix, uid_t owner, mode_t mode)
        {
            auto pattern = std::string ("/tmp/") + prefix + "-XXXXXX";

            if (::mkdtemp (pattern.data()) != nullptr && ::chown (pattern.c_str(), owner, owner) == 0 && ::chmod (pattern.c_str(), mode) == 0)
                folder = juce::File (pattern);
        }

        ~FolderOfAccount()
        {
            if (folder != juce::File())
                Velmora::Platform::deleteRecursively (folder);
        }

        juce::File folder;
    };

    /** The names in `folder` of items that are not nobody's (the other account's in the
        tests of two accounts). */
    inline juce::StringArray namesNotOfNobody (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& item : Velmora::Platform::listFolder (folder, juce::File::findFilesAndDirectories))
            if (struct stat info {}; ::lstat (item.getFullPathName().toRawUTF8(), &info) != 0 || info.st_uid != nobodyAccount)
                names.add (item.getFileName());

        return names;
    }

    /** The bytes of the module of the instrument template an export copies. */
    inline juce::MemoryBlock templateModuleBytes()
    {
        const auto bundle = BundleTemplateLocator::find (0, Velmora::Platform::getExecutableFile(), [] (const juce::String&) {});
        juce::MemoryBlock bytes;
        const auto modules = Velmora::Platform::listFolder (bundle.getChildFile ("Contents").getChildFile (Velmora::Platform::getBundleBinaryFolderName()),
                                                            juce::File::findFiles, "*" + Velmora::Platform::getBundleModuleExtension());

        if (modules.size() == 1)
            modules.getFirst().loadFileAsData (bytes);

        return bytes;
    }

    /** The headers of every chunk of a container, in file order. */
    inline std::vector<Dadaduzo::Chunks::Header> chunksOf (const juce::File& container)
    {
        std::vector<Dadaduzo::Chunks::Header> headers;
        juce::FileInputStream in (container);

        if (! in.openedOk())
            return headers;

        juce::int64 offset = 0;

        while (const auto header = Dadaduzo::Chunks::readHeader (in, offset, in.getTotalLength()))
        {
            headers.push_back (*header);
            offset = header->getNextOffset();
        }

        return headers;
    }

    inline int countChunks (const juce::File& container, Dadaduzo::ChunkID identifier)
    {
        int count = 0;

        for (const auto& header : chunksOf (container))
            count += header.identifier == (std::int32_t) identifier ? 1 : 0;

        return count;
    }
}
