// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/SampleEditorHost.h"

#include "shell/MainComponent.h"

// Passes the sample editor's preview and reload requests on to the hub; a reload does nothing
// while there is no engine host.
void HubSampleEditorHost::playSamplePreview (const juce::File& file) { hub.playSamplePreview (file); }
void HubSampleEditorHost::stopSamplePreview()                        { hub.stopSamplePreview(); }

void HubSampleEditorHost::reloadSamples()
{
    if (auto* engine = hub.getEngineHost())
        engine->getSampler().reloadSamples();
}
