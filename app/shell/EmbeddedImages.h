// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** Embeds the images a design names into its IMAGES node, so a saved or exported project
    carries them: each image under its name as Base64 text (`imageData`) with the scale it was
    stored at (`imageScale`). An image is read only from the file its stored path names (see
    `findNamedFile`); when that file is gone or unreadable, data already in `fallbackImages`
    under the same name is used instead, and when there is none the image is left out and a
    line saying so goes to the log and to the caller.

    Each image records the file its data was read from (`imageSource`, the file's full path), so
    that the data can still be told apart from that of another file of the same name once the
    file is gone (see EmbeddedImageNames). Data taken from `fallbackImages` keeps its record.

    Changes only the given trees, without undo; any thread may run it on its own copy.
*/
namespace EmbeddedImages
{
    /** The file a stored image path names: an absolute path as written (matched ignoring case
        when it was stored on another system), a relative one inside the assets folder. Never a
        file found elsewhere under the same name; invalid when the named file does not exist or
        a relative path leads out of the assets folder. */
    juce::File findNamedFile (const juce::String& storedPath);

    /** The file a stored image path stands for, in the form the embedded images record it: the
        full path of the file findNamedFile finds, else the stored path made absolute (a relative
        one inside the assets folder). Empty for an empty path. */
    juce::String sourceOf (const juce::String& storedPath);

    /** The file an IMAGES child's data was read from; empty when not known (data embedded
        before the files were recorded, or taken from elsewhere). */
    juce::String recordedSource (const juce::ValueTree& imageNode);

    /** Whether two sources name one file. Case is ignored: a path stored on another system may
        spell the file's name in another case. False when either is empty. */
    bool isSameSource (const juce::String& a, const juce::String& b);

    /** The Base64 text that embedding `image` (read from `file`) for `element` stores: scaled as
        saveBase64Image scales it, or as it is for a background. Empty for an invalid image. */
    juce::String encodeForElement (const juce::Image& image, const juce::File& file, const juce::ValueTree& element,
                                   bool scaleStrip, bool fitHeight, bool isBackground);

    /** Adds the background image `imageName` from `path` to `images` unless a child of that
        name is there already. False (with a line in `unreadable`) when the image could not be
        read and was not embedded. */
    bool saveBase64BackgroundImage (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                                    const juce::ValueTree& fallbackImages, juce::StringArray* unreadable = nullptr);

    /** Adds (or, with `replaceExisting`, replaces in its place) the image `imageName` from `file`, scaled to
        the element: to its width for an image strip (whole frames when the element has a
        frame height), to its height for `fitHeight`, else to its width. False when the image
        could not be read; an image already embedded under the name then stays. */
    bool saveBase64Image (juce::ValueTree& images, const juce::File& file, const juce::String& imageName,
                          const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                          const juce::ValueTree& fallbackImages);

    /** Embeds the image when it is missing, or again when the embedded one is smaller than the
        element. False (with a line in `unreadable`) when the image is not embedded afterwards. */
    bool ensureBase64Image (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                            const juce::ValueTree& element, bool scaleStrip, bool fitHeight,
                            const juce::ValueTree& fallbackImages, juce::StringArray* unreadable = nullptr);

    /** Every image the elements of `node` and its descendants name (knob and meter strips,
        fader, button, MIDI meter, drum pad and static images), skipping IMAGES and LAYERS.
        The first element naming an image whose file can be read embeds that file anew, so the
        copy follows a file changed in place; further elements of the same name keep it unless
        it is smaller than they are. Each image that could not be read and is not embedded adds
        a line to `unreadable`. */
    void embedReferencedImages (const juce::ValueTree& node, juce::ValueTree& images, juce::StringArray* unreadable = nullptr);

    /** The design's background image and then every image its elements name, as
        embedReferencedImages does: the background, when its file can be read, is embedded
        anew at its own size, and elements of the same name then keep it unless it is smaller
        than they are; without a readable file the data already there stays. */
    void embedDesignImages (const juce::ValueTree& design, juce::ValueTree& images, juce::StringArray* unreadable = nullptr);

    /** The image an IMAGES child holds (invalid when it holds none). */
    juce::Image decode (const juce::ValueTree& imageNode);
}
