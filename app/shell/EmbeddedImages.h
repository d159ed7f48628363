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

    Changes only the given trees, without undo; any thread may run it on its own copy.
*/
namespace EmbeddedImages
{
    /** The file a stored image path names: an absolute path as written (matched ignoring case
        when it was stored on another system), a relative one inside the assets folder. Never a
        file found elsewhere under the same name; invalid when the named file does not exist or
        a relative path leads out of the assets folder. */
    juce::File findNamedFile (const juce::String& storedPath);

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

    /** Gives each picture the design shows an image name of its own, since IMAGES keeps one
        image per name: where the background and the elements name one image for different
        files, one keeps the name and each other file gets it with "_2", "_3", ... appended
        (a name nobody uses yet). The one that keeps it is the first whose file is gone, whose
        picture the data under the name may be all that is left of, else the first named.
        Changes only name properties, without undo. */
    void makeImageNamesDistinct (juce::ValueTree& design);

    /** Makes every image name of the design an XML name (the designer's rule,
        `XmlNames::makeValidXmlName`), since IMAGES keeps each image as a child named after it:
        the background's name, the names the elements of `design` and its descendants carry,
        and the names of IMAGES children, which are renamed with their data (a child whose new
        name is already taken gives way to the one already there). Without undo. */
    void makeImageNamesValid (juce::ValueTree& design);

    /** The image an IMAGES child holds (invalid when it holds none). */
    juce::Image decode (const juce::ValueTree& imageNode);
}
