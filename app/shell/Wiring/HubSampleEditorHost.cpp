// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Wiring/HubSampleEditorHost.h"

#include "shell/Engine/AudioModuleManager.h"
#include "shell/Engine/SamplePreviewManager.h"

// Forwards the sample editor's preview calls to the hub's player, and its reload request to the
// sampler of whichever engine host getEngineHost returns at that moment.
HubSampleEditorHost::HubSampleEditorHost (SamplePreviewManager& previewPlayer, std::function<AudioModuleManager*()> engineHost)
    : preview (previewPlayer), getEngineHost (std::move (engineHost))
{
}

void HubSampleEditorHost::playSamplePreview (const juce::File& file) { preview.playFile (file); }
void HubSampleEditorHost::stopSamplePreview()                        { preview.stop(); }

void HubSampleEditorHost::reloadSamples()
{
    // Calling an empty std::function throws, so it is tested first.
    if (auto* engine = getEngineHost != nullptr ? getEngineHost() : nullptr)
        engine->getSampler().reloadSamples();
}
