// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a host hands back to the instrument plug-in's state restore. One processor plays a
// small instrument (a container written at start-up into a private HOME); every input goes
// through setStateInformation on the message thread and on a host thread, the deferred part is
// applied, and the state is saved again.
#include "FuzzSupport.h"

#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>

namespace
{
    VelmorAudioProcessor* processor = nullptr;

    void writeInstrument()
    {
        auto project = createBlankAppState();
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        auto second = createPresetState ("Second");
        second.appendChild (createLayerState (0, "Default Layer"), nullptr);
        instrument.appendChild (second, nullptr);

        const auto container = FileUtil::getPluginDadaduzoFile ("Thornquill", "Velmora");
        Dadaduzo::Writer writer;

        if (! writer.open (container, 0x5eed1234u, false) || ! writer.addInstrument (project))
            std::abort();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private HOME: the container and the traces go there.
    FuzzSupport::usePrivateHome();

    FuzzSupport::initialiseMessageThread();
    writeInstrument();
    processor = new VelmorAudioProcessor (PluginVariant::instrument);

    if (processor->getInstrumentParameters() == nullptr)
        std::abort();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto length = (int) juce::jmin<std::size_t> (size, (std::size_t) std::numeric_limits<int>::max());

    processor->setStateInformation (data, length);

    // As a host that restores on its own thread, then the plug-in's timer.
    std::thread host ([&] { processor->setStateInformation (data, length); });
    host.join();
    processor->applyPendingState();
    FuzzSupport::deliverPostedMessages();

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    if (saved.getSize() < 8)
        __builtin_trap();

    return 0;
}
