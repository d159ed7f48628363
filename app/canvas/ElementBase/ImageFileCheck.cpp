// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/ImageFileCheck.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace ImageFileCheck
{
// Works in two steps, a file check and then a cached load, and each failure gives the same invalid
// image, so callers need only test `isValid()`.
juce::Image decode (const juce::File& file)
{
    // A path the check turns down never reaches the image loader.
    if (! Velmora::Platform::isRegularFile (file))
        return {};

    auto image = Velmora::Platform::loadCachedImage (file);
    // An image with no width or no height counts as unreadable too and is swapped for a null one.
    return image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 ? image : juce::Image();
}

juce::String refusalText (const juce::Array<juce::File>& refused)
{
    // One refused file means the whole action stopped, hence "nothing was changed"; with several,
    // only the listed files were left out.
    if (refused.size() == 1)
        return "\"" + refused[0].getFileName() + "\" cannot be read as an image (PNG, JPEG or GIF), so nothing was changed.\n\n"
               + refused[0].getFullPathName();

    auto text = juce::String ("These files cannot be read as images (PNG, JPEG or GIF) and were left out:\n");

    for (const auto& file : refused)
        text << "\n" << file.getFullPathName();

    return text;
}

void showRefusal (const juce::Array<juce::File>& refused)
{
    // An empty list would otherwise give the plural text with no file under it.
    if (! refused.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, refusalTitle, refusalText (refused));
}

juce::Image decodeOrRefuse (const juce::File& file)
{
    auto image = decode (file);

    // The box is asynchronous, so the invalid image goes back to the caller while the warning is
    // still open.
    if (! image.isValid())
        showRefusal ({ file });

    return image;
}
}
