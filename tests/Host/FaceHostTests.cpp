// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's editor in a VST3 host, on an X display: the rendered default face and the
// missing-data message. Screenshots are kept among the test artefacts.
#include "FaceTestSupport.h"
#include "PluginTestSupport.h"
#include "Shared/VView.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"

#include "Parameters/ColourText.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

namespace
{
    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    void keepArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto file = getArtefactsFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    bool differs (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue()) > 24;
    }
}

TEST (FaceInHost, DefaultFaceIsDrawnAtDesignSizeWithEveryElementWhereItsNodeSays)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    TempFolder folder;
    const auto project = makeDefaultFaceProject();
    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "FaceTest");
    ASSERT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;

    EditorWindow window (*plugin);
    ASSERT_NE (window.getEditor(), nullptr);

    const auto gui = project.getChildWithName (IDs::GUI);
    EXPECT_EQ (window.getEditor()->getWidth(), (int) gui[IDs::guiW]);
    EXPECT_EQ (window.getEditor()->getHeight(), (int) gui[IDs::guiH]);
    ASSERT_EQ (window.getEditor()->getWidth(), 1000);

    const auto shot = window.snapshot();
    ASSERT_TRUE (shot.isValid());
    keepArtefact (shot, "face-default.png");

    const auto background = ColourText::toColour (gui[IDs::bgColor].toString());
    EXPECT_FALSE (differs (shot.getPixelAt (620, 250), background));

    int elements = 0;

    for (const auto& node : gui)
    {
        if (node.hasType (IDs::LAYERS) || node.hasType (IDs::IMAGES))
            continue;

        const auto bounds = VView::getNodeBounds (node).getIntersection (shot.getBounds());
        SCOPED_TRACE ((node.getType().toString() + " " + node[IDs::linkID].toString() + node[IDs::text].toString()
                       + " at " + bounds.toString()).toStdString());
        ASSERT_FALSE (bounds.isEmpty());
        ++elements;

        int changed = 0;

        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                if (differs (shot.getPixelAt (x, y), background))
                    ++changed;

        // Text covers only part of a label; everything else fills most of its bounds.
        const auto area = bounds.getWidth() * bounds.getHeight();
        const auto needed = node.hasType (IDs::LABEL) ? juce::jmax (8, area / 100) : area / 2;
        EXPECT_GE (changed, needed);
    }

    EXPECT_GT (elements, 50);

    // The analyser's six-digit background is opaque: its colour shows, not the face's.
    const auto analyser = gui.getChildWithName (IDs::ANALYZER);
    const auto inside = VView::getNodeBounds (analyser).getCentre().translated (0, -20);
    EXPECT_FALSE (differs (shot.getPixelAt (inside.x, inside.y), juce::Colour (0xff263238)));
}

TEST (FaceInHost, WithoutAContainerTheEditorNamesTheDataFolder)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    TempFolder folder;

    struct Case { const char* label; bool writeContainer; };
    const Case cases[] = { { "no container", false }, { "container without a project", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto name = juce::String ("NoFace") + (c.writeContainer ? "B" : "A");
        const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), name);

        if (c.writeContainer)
        {
            ASSERT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"),
                                         juce::ValueTree ("NOT_A_PROJECT")));
        }

        PluginHost host;
        juce::String error;
        auto plugin = host.load (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;

        EditorWindow window (*plugin);
        ASSERT_NE (window.getEditor(), nullptr);
        EXPECT_EQ (window.getEditor()->getWidth(), 800);
        EXPECT_EQ (window.getEditor()->getHeight(), 600);

        const auto shot = window.snapshot();
        ASSERT_TRUE (shot.isValid());
        keepArtefact (shot, "face-missing-data-" + name + ".png");

        // Two lines of white text in the middle.
        int bright = 0;

        for (int y = 260; y < 340; ++y)
            for (int x = 100; x < 700; ++x)
                if (shot.getPixelAt (x, y).getBrightness() > 0.9f)
                    ++bright;

        EXPECT_GT (bright, 100);
    }
}
