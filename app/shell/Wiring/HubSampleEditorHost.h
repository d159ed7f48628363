// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/SampleEditor/SampleEditorHost.h"

#include <functional>

class AudioModuleManager;
class SamplePreviewManager;

/** The host the hub gives the mapping page's sample editor: the hub's preview player, and the
    sampler of its engine host (asked for anew at each reload; without an engine host a reload
    does nothing). Both must outlive this host. Message thread.
*/
class HubSampleEditorHost final : public SampleEditorHost
{
public:
    HubSampleEditorHost (SamplePreviewManager& previewPlayer, std::function<AudioModuleManager*()> engineHost);

    void playSamplePreview (const juce::File& file) override;
    void stopSamplePreview() override;
    void reloadSamples() override;

private:
    SamplePreviewManager& preview;
    std::function<AudioModuleManager*()> getEngineHost;
};
