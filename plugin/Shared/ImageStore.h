// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/NamedImage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The face's images, decoded once when the processor is built and looked up by exact name
    (letter case counts; the first entry of a name wins).

    The face tree carries every image as text under IMAGES. An element that names an image the
    tree lacks is looked up on disk (its stored path, then the assets folder); a file found
    there is written into IMAGES too, so it travels with the state the host saves.

    Message thread: built during the processor's construction, read by the face.
*/
using ImageStore = std::vector<NamedImage>;

/** The first entry with exactly this name, or null. */
const NamedImage* findImage (const ImageStore& store, const juce::String& name);

/** Empties the store and fills it from the face tree: the background, then every element's
    images in child order, descending into panels and tabbed containers first. */
void storeImagesToMemory (const juce::ValueTree& guiState, juce::ValueTree imagesState, ImageStore& store);

/** Appends the image decoded from the IMAGES child of that name, when the child exists (also
    when its data does not decode: the entry then has no image). A scale of 0 or below, or a
    missing one, is stored as 1. */
void addImageFromImagesTree (const juce::String& name, const juce::ValueTree& imagesState, ImageStore& store);

/** Loads an image file into the IMAGES child of that name (created with scale 1 when missing).
    Nothing when the file does not exist or is no image. */
void addImageFileToImagesTree (const juce::String& name, const juce::File& file, juce::ValueTree& imagesState);
