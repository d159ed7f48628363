// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/EditedSampleLink.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

namespace EditedSampleLink
{
void pointAt (SampleParameters& sample, const juce::File& file, int length)
{
    // Opened before the first write, so the edits below do not join whatever step came before
    // them.
    VUndoManager::newTransaction (stepName);
    auto* undo = VUndoManager::get();
    auto& node = sample.sampleState;

    // Tree listeners run after each of these calls, so one reacting here still sees the previous
    // path and ranges.
    node.setProperty (IDs::sampleName, file.getFileName(), undo);
    node.setProperty (IDs::sampleFilePath, file.getFullPathName(), undo);
    node.setProperty (IDs::sampleFileExtension, file.getFileExtension(), undo);
    node.setProperty (IDs::hasBeenCopied, false, undo);
    node.setProperty (IDs::sampleIsEncrypted, false, undo);
    node.setProperty (IDs::sampleLength, length, undo);

    // Starts first: each range stays ordered at every step, so no repair is ever needed.
    node.setProperty (IDs::sampleStart, 0.0, undo);
    // With an old range of 5000 to 9000 and a length of 4000, the node passes through 0 to 9000;
    // writing the end first would give 5000 to 4000.
    node.setProperty (IDs::sampleEnd, (double) length, undo);
    node.setProperty (IDs::loopStart, 0.0, undo);
    node.setProperty (IDs::loopEnd, (double) length, undo);
}
}
