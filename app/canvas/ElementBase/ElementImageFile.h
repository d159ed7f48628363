// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where a design element finds the image its node names (a name property and a path
    property, such as `stripImageName` and `stripImagePath`).

    Files are tried in this order: for the kind's default name, the default file in the kind's
    default folder (the images folder, `FileUtil::getImagesFile`, unless the kind says the
    assets folder), then in the assets folder itself, where the program's shipped defaults are
    installed (the images folder does not hold them); otherwise the stored path, then a file of the same file name directly in
    each of the kind's fallback folders in turn (by default the images folder, where a find
    rewrites the stored path without undo, then the assets folder; ProjectImageFile::findByName).
    When no file exists the design has no image and shows its placeholder; the copy a saved face
    carries in its IMAGES node is left to the save and the export, which keep it.

    The two folders are searched once per turn of the message loop (the search walks up from the
    program and costs dozens of file-system calls); files are read through the framework's image
    cache. Message thread only.
*/
namespace ElementImageFile
{
    enum class Folder { images, assets };

    /** A folder searched for the stored path's file name; `rewritesPath`: a file found there
        becomes the node's stored path (without undo). */
    struct Fallback
    {
        Folder folder;
        bool rewritesPath;
    };

    struct Names
    {
        const juce::Identifier& nameProperty;
        const juce::Identifier& pathProperty;
        juce::String defaultName;      ///< "default_knob"
        juce::String defaultFileName;  ///< "default_knob.png"
        Folder defaultFolder = Folder::images;
        std::vector<Fallback> fallbacks { { Folder::images, true }, { Folder::assets, false } };
    };

    /** The file to read, or an invalid File when none of the places holds one. */
    juce::File findFile (juce::ValueTree node, const Names& names);

    /** The image, or an invalid image when no file holds it. */
    juce::Image load (juce::ValueTree node, const Names& names);
}
