// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class SampleParameters;

/** Which samples count as missing, and what the folder scans look at.

    A sample is missing when the file its stored path names (the path as stored, not the file
    the engine would fall back to) does not exist, or holds fewer than 2 bytes. A stored path
    that is not an absolute path on this system (such as a Windows path) names no file here.

    Any thread but the audio thread (touches the file system); reads the wrappers' trees, so the
    caller keeps the wrappers alive and unchanged meanwhile.
*/
namespace MissingSampleRule
{
    bool isMissing (const juce::String& storedPath);

    /** The missing samples among `samples`, in their order; null entries are skipped, and
        `shouldStop` (when given) ends the walk early. */
    std::vector<SampleParameters*> findMissing (const std::vector<SampleParameters*>& samples,
                                                const std::function<bool()>& shouldStop = {});

    /** The stored paths of the samples, in order (read on the message thread, so a worker
        thread never touches a wrapper). */
    juce::StringArray storedPathsOf (const std::vector<SampleParameters*>& samples);

    /** Whether a scan takes the file: a .wav, .mp3, .aiff or .flac file (extension in any
        letter case). */
    bool isScannedAudioFile (const juce::File& file);
}

/** How a worker's scan is watched: asked whether to stop, and told its progress. Either may be
    empty. A stopped scan returns a result marked cancelled, which the caller does not apply. */
struct ScanControl
{
    std::function<bool()> shouldStop;
    std::function<void (double progress, const juce::String& status)> report;

    bool stopRequested() const { return shouldStop && shouldStop(); }
    void tell (double progress, const juce::String& status) const { if (report) report (progress, status); }
};
