// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Editors/EditorPagesTestSupport.h"

#include "editors/Connections/ControlValueRouter.h"

#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

namespace ControlValueRouterTests
{
using namespace EditorPagesTests;

// The connection manager passed here is null, so a link has to resolve as a parameter's display
// name or property name. Several parameters are tried under both spellings.
TEST (ControlValueRouter, MapsAPositionToTheParametersOwnValues)
{
    struct Case { const char* link; float value; float expected; const char* property; };
    // A choice scales the position by its last index and rounds: 0.4 * 3 = 1.2 gives waveform 1. A
    // half goes to the even neighbour, so 0.5 leaves synthEnabled at 0 while 0.51 gives 1.
    // myProperty receives the position unchanged.
    const Case cases[] = {
        { "Synth Enabled", 0.51f, 1.0f, "synthEnabled" },
        { "synthEnabled", 0.5f, 0.0f, "synthEnabled" },
        { "Synth Waveform", 0.5f, 2.0f, "synthWaveform" },    // 1.5 goes to the even neighbour
        { "synthWaveform", 0.4f, 1.0f, "synthWaveform" },
        { "synthWaveform", 1.0f, 3.0f, "synthWaveform" },
        { "filterCutoff", 1.0f, lParamRanges[lFilterCutoff].end, "filterCutoff" },
        { "Filter Cutoff", 0.0f, lParamRanges[lFilterCutoff].start, "filterCutoff" },
        { "myProperty", 0.25f, 0.25f, "myProperty" },
        { "Number of Voices", 0.0f, 1.0f, "numVoices" },          // the voice count, not its index
        { "numVoices", 1.0f, 32.0f, "numVoices" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        // A new project per case keeps a value written by an earlier case from satisfying a later
        // one.
        Project project;
        ControlValueRouter router;
        EXPECT_TRUE (router.deliver (c.link, c.value, project.instrument.getCurrentPreset(), nullptr, {}));
        EXPECT_FLOAT_EQ ((float) (double) project.preset().getProperty (c.property), c.expected);
    }
}

TEST (ControlValueRouter, AGlobalConnectionWritesThePresetAndUnresolvedLinksWriteNothing)
{
    Project project;
    ParameterConnectionManager connections;
    const auto id = connections.addConnection (0, "gain", {}, "comp_1");
    ControlValueRouter router;
    auto* preset = project.instrument.getCurrentPreset();

    EXPECT_TRUE (router.deliver (id, 1.0f, preset, &connections, {}));
    EXPECT_FLOAT_EQ ((float) (double) project.preset().getProperty (IDs::gain), lParamRanges[lGain].end);

    LogCapture log;
    // Copies of a ValueTree share their data, so a snapshot that later writes cannot change needs
    // createCopy.
    const auto before = project.preset().createCopy();

    for (const auto* link : { "layer_3_OSC_layer_3_synthPan", "comp_7", "layer_3_OSC_layer_3_synthPan" })
        EXPECT_FALSE (router.deliver (link, 0.5f, preset, &connections, {})) << link;

    EXPECT_TRUE (project.preset().isEquivalentTo (before));
    // Three failed deliveries leave two lines because the repeated link is logged once.
    EXPECT_EQ (log.lines.size(), 2);

    // The link would resolve, but without a preset there is nothing to write to.
    EXPECT_FALSE (router.deliver ("gain", 0.5f, nullptr, &connections, {}));
}
}
