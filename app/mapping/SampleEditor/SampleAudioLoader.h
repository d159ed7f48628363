// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Reads a sample's whole audio for the sample editor on a thread of its own, so a long file
    never freezes the program, and refuses a file too large to edit before taking any memory
    for it (a damaged header may claim gigabytes).

    Only the latest request counts: a new one (or `cancel`) stops the one being read, and only
    the latest result is delivered, on the message thread. Made, used and destroyed on the
    message thread; the reading happens on "SampleAudioLoader".
*/
class SampleAudioLoader
{
public:
    /** What a read gives: the audio and its rate, or an error text for the user. */
    struct Result
    {
        juce::File file;
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String error;

        bool wasOk() const noexcept { return error.isEmpty(); }
    };

    using Callback = std::function<void (Result&)>;

    /** The most values (samples times channels) the editor takes in: 64 Mi floats, 256 MB,
        about eleven minutes of stereo at 48 kHz; an edit briefly holds a second copy. */
    static constexpr juce::int64 maxEditableValues = juce::int64 (1) << 26;

    SampleAudioLoader();
    ~SampleAudioLoader();

    /** Starts reading `file`; `done` hears the result unless another request came first. */
    void load (const juce::File& file, Callback done);

    /** Forgets the pending request; its result is never delivered. */
    void cancel();

    bool isLoading() const noexcept { return loading; }

    /** Why a reader's audio cannot be edited (empty when it can): no audio, no length, more
        values than `maxEditableValues`, or a length no buffer can hold. */
    static juce::String checkEditable (const juce::AudioFormatReader& reader, const juce::String& name);

    /** Reads the file now, on the calling thread, stopping early when `shouldStop` says so. */
    static Result read (juce::AudioFormatManager& formats, const juce::File& file, const std::function<bool()>& shouldStop);

private:
    class Job;
    struct Mailbox;

    juce::AudioFormatManager formats;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<Mailbox> mailbox;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE (SampleAudioLoader)
};
