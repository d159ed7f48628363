// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** Embeds the images a design names into its IMAGES node, so a saved or exported project
    carries them: each image under its name as Base64 text (`imageData`) with the scale it was
    stored at (`imageScale`). Image files are found through FileUtil::resolveAssetFile; when a
    file is gone, data already in `fallbackImages` under the same name is used instead.

    Changes only the given trees, without undo; any thread may run it on its own copy.
*/
namespace EmbeddedImages
{
    /** Adds the background image `imageName` from `path` to `images` unless a child of that
        name is there already. */
    void saveBase64BackgroundImage (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                                    const juce::ValueTree& fallbackImages);

    /** Adds (or, with `replaceExisting`, replaces) the image `imageName` from `file`, scaled to
        the element: to its width for an image strip (whole frames when the element has a
        frame height), to its height for `fitHeight`, else to its width. */
    void saveBase64Image (juce::ValueTree& images, const juce::File& file, const juce::String& imageName,
                          const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                          const juce::ValueTree& fallbackImages);

    /** Embeds the image when it is missing, or again when the embedded one is smaller than the
        element. */
    void ensureBase64Image (juce::ValueTree& images, const juce::String& path, const juce::String& imageName,
                            const juce::ValueTree& element, bool scaleStrip, bool fitHeight,
                            const juce::ValueTree& fallbackImages);

    /** Every image the elements of `node` and its descendants name (knob and meter strips,
        fader, button, MIDI meter, drum pad and static images), skipping IMAGES and LAYERS. */
    void embedReferencedImages (const juce::ValueTree& node, juce::ValueTree& images);

    /** The image an IMAGES child holds (invalid when it holds none). */
    juce::Image decode (const juce::ValueTree& imageNode);
}
