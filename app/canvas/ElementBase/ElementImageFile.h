// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** Where a design element finds the image its node names (a name property and a path
    property, such as `stripImageName` and `stripImagePath`).

    Files are tried in this order: for the kind's default name, the default file in the images
    folder (`FileUtil::getImagesFile`); otherwise the stored path, then a file of the same file
    name in the images folder (the stored path is then rewritten to it, without undo), then in
    the assets folder. When no file exists, the image the face carries in its IMAGES node under
    that name is used: it is what the exported plug-in draws.

    The two folders are searched once per turn of the message loop (the search walks up from the
    program and costs dozens of file-system calls); files are read through the framework's image
    cache. Message thread only.
*/
namespace ElementImageFile
{
    struct Names
    {
        const juce::Identifier& nameProperty;
        const juce::Identifier& pathProperty;
        juce::String defaultName;      ///< "default_knob"
        juce::String defaultFileName;  ///< "default_knob.png"
    };

    /** The file to read, or an invalid File when none of the places holds one. */
    juce::File findFile (juce::ValueTree node, const Names& names);

    /** The image, or an invalid image when neither a file nor the face has it. */
    juce::Image load (juce::ValueTree node, const Names& names);
}
