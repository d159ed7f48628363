// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/PluginHost.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace EditorHostTests
{
using namespace Velmora::Testing;

// Loads the built instrument and effect modules in turn through the VST3 host, opens each editor
// in a window and inspects a snapshot, so a module has to load, report 800 by 600 and really paint
// to pass.
TEST (PluginEditor, OpensInTheHostAndDraws)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    for (auto module : { builtInstrumentModule(), builtEffectModule() })
    {
        SCOPED_TRACE (module.getFileName().toStdString());
        PluginHost host;
        juce::String error;
        auto plugin = host.load (bundleOfModule (module), error);
        ASSERT_NE (plugin, nullptr) << error;

        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_EQ (window.getEditor()->getWidth(), 800);
        EXPECT_EQ (window.getEditor()->getHeight(), 600);

        const auto image = window.snapshot();
        ASSERT_TRUE (image.isValid());

        // The picture is saved before its pixels are counted, so a failed count still leaves an
        // image to look at.
        saveImage (image, "editor-" + module.getFileNameWithoutExtension() + ".png");

        // The name is drawn in white on the dark background somewhere in the middle.
        int brightPixels = 0;
        for (int y = 250; y < 350; ++y)
            for (int x = 300; x < 500; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                    ++brightPixels;

        // The counted area is 200 by 100 pixels, so more than 20 of its 20000 must be brighter
        // than 0.9.
        EXPECT_GT (brightPixels, 20);
    }
}
}
