// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"

#include "Sampler/SamplerTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace SamplePreviewTests
{
using namespace Velmora::Testing;

namespace
{
    // Every sample of the mono file has the same value, so any gain applied during playback can be
    // read straight off the output.
    juce::File writeConstant (const TempFolder& folder, const juce::String& name, float level, int numSamples, double fileRate)
    {
        const auto file = folder / name;
        writeAudioFile (file, makeSignal (1, numSamples, [=] (int, int) { return level; }), fileRate, 24);
        return file;
    }
}

TEST (SamplePreview, FadesInOver128SamplesAcrossABlockBoundary)
{
    TempFolder folder;
    ShellRig rig;
    rig.device->renderBlock();

    rig.hub().playSamplePreview (writeConstant (folder, "level.wav", 0.5f, 44100, TestAudioDevice::sampleRate));
    ASSERT_TRUE (rig.hub().getPreviewManager().isPlaying());

    std::vector<float> out;

    // The 128-sample fade ends 28 samples into the second block, so a ramp that restarted or
    // jumped at a block boundary would show.
    for (int length : { 100, 100, 100 })
    {
        // The file is mono, so reading channel 1 also checks that the preview reaches the second
        // output channel.
        const auto& block = rig.device->renderBlock (length);
        out.insert (out.end(), block.getReadPointer (1), block.getReadPointer (1) + length);
    }

    for (int i = 0; i < 300; ++i)
    {
        // The ramp starts from silence: sample 0 expects 0, sample 64 expects 0.25, and sample 128
        // onwards holds 0.5.
        const auto expected = 0.5f * (float) juce::jmin (i, 128) / 128.0f;
        ASSERT_NEAR (out[(size_t) i], expected, 1.0e-4f) << "sample " << i;
    }
}

TEST (SamplePreview, PlaysAtTheDeviceRateAndStops)
{
    TempFolder folder;
    ShellRig rig;

    // A file at another rate lasts as long on the device: 0.1 s.
    rig.hub().playSamplePreview (writeConstant (folder, "short.wav", 0.25f, 2205, 22050.0));

    int sounding = 0;

    // The cap of 20 blocks makes a preview that never ends fail the check below instead of looping
    // forever.
    for (int b = 0; b < 20 && rig.hub().getPreviewManager().isPlaying(); ++b)
    {
        const auto& block = rig.device->renderBlock();

        for (int i = 0; i < block.getNumSamples(); ++i)
            sounding += std::abs (block.getSample (0, i)) > 0.1f ? 1 : 0;
    }

    EXPECT_FALSE (rig.hub().getPreviewManager().isPlaying());
    // 2205 samples at 22050 Hz last 0.1 s, which is 4410 samples at 44100 Hz. Playing them without
    // rate conversion would count about 2205, far outside the tolerance, which leaves room for
    // quiet samples at the edges.
    EXPECT_NEAR (sounding, 4410, 200);
}

TEST (SamplePreview, AnUnreadableFileStopsThePreview)
{
    TempFolder folder;
    ShellRig rig;
    rig.hub().playSamplePreview (writeConstant (folder, "level.wav", 0.5f, 44100, TestAudioDevice::sampleRate));
    rig.device->renderBlock();

    const auto notAudio = folder / "notes.wav";
    ASSERT_TRUE (notAudio.replaceWithText ("not audio at all"));
    // The first preview is still playing here, so a failed load must end it, not merely start
    // nothing.
    rig.hub().playSamplePreview (notAudio);

    EXPECT_FALSE (rig.hub().getPreviewManager().isPlaying());
    const auto& block = rig.device->renderBlock();
    EXPECT_EQ (block.getMagnitude (0, block.getNumSamples()), 0.0f);

    rig.hub().playSamplePreview (folder / "missing.wav");
    EXPECT_FALSE (rig.hub().getPreviewManager().isPlaying());
}

TEST (SamplePreview, PlaysWithoutAllocatingAndStopsOnRequest)
{
    TempFolder folder;
    ShellRig rig;
    rig.device->renderBlock();
    rig.hub().playSamplePreview (writeConstant (folder, "long.wav", 0.5f, 44100 * 4, TestAudioDevice::sampleRate));

    {
        for (int b = 0; b < 40; ++b)
        {
            // A new counter for each block ties an allocation to the block that made it.
            const ScopedAllocationCounter counter;
            rig.device->renderBlock();
            EXPECT_EQ (counter.getCount(), 0u) << "block " << b;
        }
    }

    rig.hub().stopSamplePreview();
    EXPECT_FALSE (rig.hub().getPreviewManager().isPlaying());
    const auto& block = rig.device->renderBlock();
    EXPECT_EQ (block.getMagnitude (0, block.getNumSamples()), 0.0f);
}
}
