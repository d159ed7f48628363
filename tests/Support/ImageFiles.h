// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Testing
{
    /** Writes `image` to `file` in `format` (PNG unless told otherwise), replacing an older
        file of that name. The result names the file and the reason when the write fails, so
        a caller chooses between ASSERT_TRUE and EXPECT_TRUE as it would for any check. */
    ::testing::AssertionResult writeImageFile (const juce::Image& image, const juce::File& file);
    ::testing::AssertionResult writeImageFile (const juce::Image& image, const juce::File& file, juce::ImageFileFormat& format);

    /** Keeps `image` among the test artefacts as the PNG `fileName`. A failed write fails the
        running test (without ending it). Returns the file written. */
    juce::File saveImage (const juce::Image& image, const juce::String& fileName);

    /** Snapshots the whole of `component` as it draws now and keeps it as saveImage() does.
        Returns the snapshot, for tests that go on to look at its pixels. */
    juce::Image saveScreenshot (juce::Component& component, const juce::String& fileName);
}
