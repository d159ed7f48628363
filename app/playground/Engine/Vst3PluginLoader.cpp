// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Engine/PlaygroundEngine.h"

namespace
{
    /** Hosts VST3 plug-ins through the framework's VST3 hosting: a bundle (or module file) is
        scanned for its classes, and the first one is instantiated. Other formats are refused
        with a reason, since no other format can be hosted here. */
    class Vst3PluginLoader final : public PlaygroundEngine::PluginLoader
    {
    public:
        Loaded load (const juce::PluginDescription& description, double sampleRate, int blockSize,
                     juce::String& error) override
        {
            const juce::File file (description.fileOrIdentifier);

            if (description.pluginFormatName != format.getName())
            {
                error = (description.pluginFormatName == "Unknown" ? juce::String ("this kind of plug-in file")
                                                                   : description.pluginFormatName + " plug-ins")
                        + " cannot be hosted; only VST3 plug-ins can";
                return {};
            }

            if (! file.exists())
            {
                error = file.getFullPathName() + " does not exist";
                return {};
            }

            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, file.getFullPathName());

            if (found.isEmpty())
            {
                error = "no VST3 plug-in found in " + file.getFileName();
                return {};
            }

            auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

            if (instance == nullptr)
            {
                if (error.isEmpty())
                    error = file.getFileName() + " could not be instantiated";

                return {};
            }

            Loaded loaded;
            loaded.name = found.getFirst()->name;
            loaded.isInstrument = found.getFirst()->isInstrument;
            loaded.processor = std::move (instance);
            return loaded;
        }

    private:
        juce::VST3PluginFormat format;
    };
}

std::unique_ptr<PlaygroundEngine::PluginLoader> PlaygroundEngine::PluginLoader::createDefault()
{
    return std::make_unique<Vst3PluginLoader>();
}
