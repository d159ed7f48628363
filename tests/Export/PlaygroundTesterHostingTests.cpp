// SPDX-License-Identifier: GPL-3.0-or-later
// An exported effect loaded into the Playground's plug-in tester is really hosted: its name and
// type come from the plug-in, and the device's audio passes through it.
#include "App/Playground/PlaygroundTestSupport.h"
#include "App/ShellRig.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "Host/PluginTestSupport.h"
#include "playground/Playground.h"
#include "playground/Tester/PluginPanel.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace PlaygroundTesterHostingTests
{
using namespace Velmora::Testing;

namespace
{
    /** "My Reverb" as the export makes it: the effect template under the new name, with its
        identity record and a data container of a project whose reverb is on. */
    juce::File exportMyReverb (const juce::File& folder)
    {
        ExportManager manager;
        manager.getOptions().pluginType = ExportManager::ExportOptions::fxType;

        VelmoraPluginInfo::Data identity;
        identity.init ("My Reverb", "Acme Audio", "MyRv");

        if (! manager.exportVST3ToFolder (folder, identity))
        {
            ADD_FAILURE() << manager.getMemoryLog().getBuffer();
            return {};
        }

        auto project = makeTestProject();
        auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
        preset.setProperty (IDs::reverbMix, 60.0, nullptr);
        preset.setProperty (IDs::reverbSize, 80.0, nullptr);

        const auto bundle = folder.getChildFile ("My Reverb.vst3");
        EXPECT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));
        return bundle;
    }
}

TEST (PlaygroundTester, AnExportedEffectIsHostedUnderItsOwnNameAndProcessesTheInput)
{
    // The export tests leave the bundle among the artefacts; when they have not run, it is made
    // here the same way. No other process writes it while this test holds the lock.
    const ScopedExportedBundlesLock lock;
    const auto exported = getArtefactsFolder().getChildFile ("exported");
    auto bundle = exported.getChildFile ("My Reverb.vst3");

    if (! bundle.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile())
        bundle = exportMyReverb (exported);

    ASSERT_TRUE (bundle.isDirectory());

    auto chooser = std::make_unique<FakeFileChooser>();
    auto* fakeChooser = chooser.get();
    Playground page (std::move (chooser));
    auto& engine = page.getEngine();

    constexpr int blockSize = 512;
    RateDevice device (48000.0, blockSize);
    engine.audioDeviceAboutToStart (&device);

    press (page.getTester().getLoadButton());
    ASSERT_TRUE (fakeChooser->isPending());
    fakeChooser->answer (bundle);

    EXPECT_EQ (page.getTester().getStatus(), "Loaded: My Reverb");
    EXPECT_EQ (page.getTester().getInfo(), "Type: FX");
    ASSERT_TRUE (engine.hasProcessor());
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (engine.getProcessor());
    ASSERT_NE (instance, nullptr) << "a hosted plug-in, not a stand-in";
    EXPECT_EQ (instance->getName(), "My Reverb");
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Acme Audio");
    EXPECT_EQ (engine.getMode(), PlaygroundEngine::testSourceMode);

    // A 440 Hz tone through the effect, block by block as the device would run it.
    Block block (2, 2, blockSize);
    const auto tone = makeSine (440.0, 48000.0, blockSize, 2, 0.5f);

    for (int c = 0; c < 2; ++c)
        block.inputs.copyFrom (c, 0, tone, c, 0, blockSize);

    float loudest = 0.0f;

    for (int b = 0; b < 40; ++b)
    {
        block.run (engine);
        loudest = juce::jmax (loudest, block.outputs.getRMSLevel (0, 0, blockSize));
    }

    EXPECT_GT (loudest, 0.05f) << "the input came through the plug-in";

    // Silence in, and the tail dies away: the output is the plug-in's, not the stale block.
    block.inputs.clear();

    for (int b = 0; b < 400; ++b)
        block.run (engine);

    EXPECT_LT (block.outputs.getMagnitude (0, 0, blockSize), 0.05f);
}
}
