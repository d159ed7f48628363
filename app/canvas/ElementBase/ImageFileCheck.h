// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Files the user chooses or drops as a picture (an element's image or film strip, the face's
    background, a replacement asset, an import into the image library) are decoded before
    anything changes. A file that is no picture the program can read (PNG, JPEG, GIF) is
    refused with a warning that names it, and nothing is written.

    Decoding goes through the framework's image cache, so the load that follows a successful
    check reads nothing again. Message thread only.
*/
namespace ImageFileCheck
{
    /** The picture in the file, or an invalid image when it holds none that can be read. */
    juce::Image decode (const juce::File& file);

    /** The title and the text of the warning for refused files. */
    inline constexpr const char* refusalTitle = "Not an Image";
    juce::String refusalText (const juce::Array<juce::File>& refused);

    /** Shows the warning (asynchronously) for the refused files; nothing for none. */
    void showRefusal (const juce::Array<juce::File>& refused);

    /** The picture in the file; when there is none, shows the warning and returns an invalid
        image. */
    juce::Image decodeOrRefuse (const juce::File& file);
}
