// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>

/** Images embedded into the GUI's IMAGES node before a save or an export, so the project
    carries its face: one child per image, named by the image, with `imageScale` and the
    encoded image as Base64 text in `imageData`.

    An image file that cannot be read is taken from `fallbackImages` (another IMAGES node, such
    as the one the project already holds) when that has data under the same name. Names that
    cannot be a node type (empty) are skipped. Diagnostics go to the framework's logger.

    Message thread; reads files.
*/
namespace EmbeddedImages
{
    /** The background image at its own size (scale 1), unless `images` already holds it. */
    void saveBase64BackgroundImage (juce::ValueTree images, const juce::String& path, const juce::String& imageName,
                                    const juce::ValueTree& fallbackImages);

    /** The element's image scaled to the element: a strip to the element's width (keeping whole
        frames when it has a `frameHeight`), with `fitHeight` to its height, else to its width. */
    void saveBase64Image (juce::ValueTree images, const juce::File& file, const juce::String& imageName,
                          const juce::ValueTree& element, bool replaceExisting, bool scaleStrip, bool fitHeight,
                          const juce::ValueTree& fallbackImages);

    /** Embeds the element's image when it is missing, or again when the embedded copy is
        smaller than the element. */
    void ensureBase64Image (juce::ValueTree images, const juce::String& path, const juce::String& imageName,
                            const juce::ValueTree& element, bool scaleStrip, bool fitHeight,
                            const juce::ValueTree& fallbackImages);

    /** The image an IMAGES child holds (invalid when it holds none). */
    juce::Image decode (const juce::ValueTree& imageNode);
}
