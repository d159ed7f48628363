// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mapping/SampleEditor/SampleEditorHost.h"

#include "Shell/MainComponent.h"

// Passes the sample editor's requests on to the hub; a reload goes to the engine's sampler and
// does nothing while the hub has no engine host.
void HubSampleEditorHost::playSamplePreview (const juce::File& file) { hub.playSamplePreview (file); }
void HubSampleEditorHost::stopSamplePreview()                        { hub.stopSamplePreview(); }

void HubSampleEditorHost::reloadSamples()
{
    if (auto* engine = hub.getEngineHost())
        engine->getSampler().reloadSamples();
}
