// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Image files a project (or a paste into it) names by path, for the canvas's background and
    the static images.

    A stored path is read from exactly where it points: an absolute path as it is (a path
    written on Windows with its separators turned round), a relative one inside the assets
    folder, which it may not leave. When no file is there, the designs look for one of the same
    file name in their own folders (`findByName`: the backgrounds folder, the images folder),
    and only directly inside such a folder, so a project cannot make the designer read a file
    anywhere else. An image that cannot be read is reported once per path (a diagnostic line on
    standard output), not on every repaint. Message thread only.
*/
namespace ProjectImageFile
{
    /** The file a stored path names, or an invalid File for an empty path or a relative one
        that leads out of `assetsFolder`. */
    juce::File resolve (const juce::String& storedPath, const juce::File& assetsFolder);

    /** The image at the stored path (through the framework's image cache), or an invalid image;
        the assets folder is the program's. */
    juce::Image load (const juce::String& storedPath);

    /** The file of the stored path's file name directly inside `folder`, or an invalid File: the
        name must be a plain file name (not empty, "." or ".."), the file must exist, and with
        links resolved it must still lie directly in the folder (resolved too). */
    juce::File findByName (const juce::String& storedPath, const juce::File& folder);

    /** Writes "Image not readable: <path>" the first time a path is reported; returns whether
        this call wrote it. */
    bool reportUnreadable (const juce::String& storedPath);
}
