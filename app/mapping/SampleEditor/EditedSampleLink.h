// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/SampleParameters.h"

/** Points a SAMPLE node at the file an audio edit wrote, as one undo step: the file, the
    length and whole-length playback and loop ranges change together, so one undo brings back
    the previous file with its ranges and the audio returns with it. The new file is a plain
    file of its own, so the node stops referring to a copied or enciphered copy. */
namespace EditedSampleLink
{
    inline const juce::String stepName { "Edit Sample Audio" };

    void pointAt (SampleParameters& sample, const juce::File& file, int length);
}
