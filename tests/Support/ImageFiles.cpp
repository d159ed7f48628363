// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

namespace Velmora::Testing
{
::testing::AssertionResult writeImageFile (const juce::Image& image, const juce::File& file)
{
    juce::PNGImageFormat png;
    return writeImageFile (image, file, png);
}

::testing::AssertionResult writeImageFile (const juce::Image& image, const juce::File& file, juce::ImageFileFormat& format)
{
    const auto path = file.getFullPathName();

    // The stream appends to a file that exists, so an older one goes first.
    if (! file.deleteFile())
        return ::testing::AssertionFailure() << "cannot remove the older " << path;

    juce::FileOutputStream out (file);

    // Opening happens in the constructor, so a missing folder or a lack of permission shows here,
    // before any encoding.
    if (! out.openedOk())
        return ::testing::AssertionFailure() << "cannot open " << path << ": " << out.getStatus().getErrorMessage();

    if (! format.writeImageToStream (image, out))
        return ::testing::AssertionFailure() << "cannot write " << format.getFormatName() << " image " << path;

    // The stream buffers its writes, so a full disk may come to light only when the rest is pushed
    // out. Flushing before the status is read lets that failure reach the result; left to the
    // destructor, it would come after success had been returned.
    out.flush();

    if (out.getStatus().failed())
        return ::testing::AssertionFailure() << "cannot write " << path << ": " << out.getStatus().getErrorMessage();

    return ::testing::AssertionSuccess();
}

juce::File saveImage (const juce::Image& image, const juce::String& fileName)
{
    const auto file = getArtefactsFolder().getChildFile (fileName);
    // EXPECT_TRUE records the failure and goes on, so the file is returned even where it could not
    // be written.
    EXPECT_TRUE (writeImageFile (image, file));
    return file;
}

juce::Image saveScreenshot (juce::Component& component, const juce::String& fileName)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds());
    saveImage (image, fileName);
    return image;
}
}
