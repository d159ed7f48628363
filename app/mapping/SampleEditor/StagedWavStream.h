// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileReplacement.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The stream a WAV writer fills for a staged file (`FileReplacement::StagedFile`). Bytes past
    the end are appended by the staged file itself, which says what the system said of a write
    it did not take ("Could not write …/kick (edit).wav: No space left on device"); the writer's
    return to its header, which lies within what was written, goes through the staged file's
    own seekable stream. The first failure is kept in `status`, which the caller owns, since the
    writer deletes this stream when it closes. One thread. */
class StagedWavStream final : public juce::OutputStream
{
public:
    StagedWavStream (Velmora::FileReplacement::StagedFile& file, juce::Result& status);

    void flush() override {}
    juce::int64 getPosition() override { return position; }

    /** Anywhere within what was written, or at its end. */
    bool setPosition (juce::int64 newPosition) override;

    bool write (const void* data, size_t size) override;

private:
    bool fail (const juce::Result& why);

    Velmora::FileReplacement::StagedFile& staged;
    juce::Result& status;
    std::unique_ptr<juce::OutputStream> overwriter;
    juce::int64 position = 0, end = 0;

    JUCE_DECLARE_NON_COPYABLE (StagedWavStream)
};
