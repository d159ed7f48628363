// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/SampleAudioLoader.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

#include <cmath>
#include <limits>
#include <new>

/** Where finished reads are handed in. It outlives the loader while a read is on its way, so
    a result arriving after the loader went finds it gone and is dropped. */
struct SampleAudioLoader::Mailbox
{
    // Set by the constructor and cleared by the destructor, which is how a delivery already queued
    // learns that the loader is gone.
    SampleAudioLoader* owner = nullptr;   // message thread only
    // Number of the newest request, counting from 1. It is atomic because the job reads it on the
    // pool thread while load and cancel change it on the message thread.
    std::atomic<int> latest { 0 };
    SampleAudioLoader::Callback callback;
};

// One read of one file, valid only while its number is the latest. It shares ownership of the
// mailbox but only refers to the loader's format manager, so the loader's destructor has to stop
// the pool before its members go.
class SampleAudioLoader::Job final : public juce::ThreadPoolJob
{
public:
    Job (juce::AudioFormatManager& f, juce::File fileToRead, std::shared_ptr<Mailbox> box, int request)
        : juce::ThreadPoolJob ("SampleAudioLoader"), formats (f), file (std::move (fileToRead)),
          mailbox (std::move (box)), number (request)
    {
    }

    JobStatus runJob() override
    {
        // Polled by read before each block, so a replaced request ends within about one block.
        const auto stale = [this] { return shouldExit() || mailbox->latest.load() != number; };

        if (stale())
            return jobHasFinished;

        // Held by shared_ptr because the posted function must be copyable; copying it then copies
        // a pointer and not the audio.
        auto result = std::make_shared<Result> (SampleAudioLoader::read (formats, file, stale));

        // A read that was stopped returns a partial result, which must not be delivered.
        if (stale())
            return jobHasFinished;

        juce::MessageManager::callAsync ([box = mailbox, number = number, result]
        {
            // Tested again on the message thread, since load, cancel or the destructor may have
            // run while this message waited.
            if (box->owner == nullptr || box->latest.load() != number)
                return;

            // Cleared before the callback runs, so that a callback which calls load leaves the
            // flag true.
            box->owner->loading = false;

            // Emptied before the call, so a load made inside the callback can store its own
            // without replacing the one that is running.
            if (auto callback = std::exchange (box->callback, nullptr))
                callback (*result);
        });

        return jobHasFinished;
    }

private:
    juce::AudioFormatManager& formats;
    const juce::File file;
    const std::shared_ptr<Mailbox> mailbox;
    const int number;
};

SampleAudioLoader::SampleAudioLoader() : mailbox (std::make_shared<Mailbox>())
{
    formats.registerBasicFormats();
    mailbox->owner = this;
}

SampleAudioLoader::~SampleAudioLoader()
{
    // Order matters: deliveries are cut off first, then -1, a number no request has, makes the
    // running read stale, and only then does the pool wait for it, up to 5 seconds.
    mailbox->owner = nullptr;
    mailbox->latest = -1;
    pool.removeAllJobs (true, 5000);
}

void SampleAudioLoader::load (const juce::File& file, Callback done)
{
    // Only the message thread writes the number, so reading it and adding one cannot lose a
    // request.
    const auto number = mailbox->latest.load() + 1;
    mailbox->latest = number;
    mailbox->callback = std::move (done);
    loading = true;

    // The read under way sees it is stale and stops; the new one queues behind it.
    pool.removeAllJobs (true, 0);
    // The pool owns the job and deletes it once it has finished.
    pool.addJob (new Job (formats, file, mailbox, number), true);
}

void SampleAudioLoader::cancel()
{
    // The new number belongs to no job, so whatever is being read or waiting for delivery is
    // dropped. The timeout of 0 keeps the message thread from waiting.
    ++mailbox->latest;
    mailbox->callback = nullptr;
    loading = false;
    pool.removeAllJobs (true, 0);
}

juce::String SampleAudioLoader::checkEditable (const juce::AudioFormatReader& reader, const juce::String& name)
{
    const auto channels = (juce::int64) reader.numChannels;
    const auto length = reader.lengthInSamples;

    if (channels <= 0 || length <= 0)
        return "Cannot read the sample file \"" + name + "\": it holds no audio.";

    // Dividing first avoids overflow: a huge length from a header becomes the largest int64 and
    // fails the limit below, where a wrapped product might pass.
    const auto values = length > std::numeric_limits<juce::int64>::max() / channels ? std::numeric_limits<juce::int64>::max()
                                                                                     : length * channels;

    // The limit itself is allowed: 33554432 stereo samples make exactly 67108864 values and pass.
    if (values > maxEditableValues || length > std::numeric_limits<int>::max())
    {
        // For example, 48000000 stereo samples are 96000000 floats, reported as 366 MB.
        const auto megabytes = (double) values * (double) sizeof (float) / (1024.0 * 1024.0);
        return "The sample \"" + name + "\" is too large to edit here: " + juce::String (channels)
             + (channels == 1 ? " channel of " : " channels of ") + juce::String (length) + " samples would need "
             + juce::String (juce::roundToInt (megabytes)) + " MB. It still plays in the instrument; to edit it, use a shorter copy.";
    }

    return {};
}

SampleAudioLoader::Result SampleAudioLoader::read (juce::AudioFormatManager& formats, const juce::File& file,
                                                   const std::function<bool()>& shouldStop)
{
    Result result;
    result.file = file;
    const auto name = file.getFileName();
    auto reader = Velmora::Platform::createReaderFor (formats, file);

    if (reader == nullptr)
    {
        result.error = (Velmora::Platform::isRegularFile (file) ? "Cannot read the sample file \"" : "The sample file is missing: \"") + name + "\"";
        return result;
    }

    // Must come before setSize, as it bounds the memory taken; it also ensures that both casts to
    // int below fit.
    if (result.error = checkEditable (*reader, name); result.error.isNotEmpty())
        return result;

    const auto channels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;

    try
    {
        result.audio.setSize (channels, length);
    }
    catch (const std::bad_alloc&)
    {
        result.audio = {};
        result.error = "There is not enough memory to edit the sample \"" + name + "\".";
        return result;
    }

    // In blocks, so a newer request stops this one soon.
    constexpr int blockLength = 1 << 16;

    for (int start = 0; start < length; start += blockLength)
    {
        if (shouldStop && shouldStop())
        {
            // Any non-empty error makes wasOk false, so the half-filled audio does not count as a
            // result.
            result.error = "stopped";
            return result;
        }

        // The last block is shorter: 100000 samples are read as 65536 and then 34464.
        const auto count = juce::jmin (blockLength, length - start);

        if (! reader->read (&result.audio, start, count, start, true, true))
        {
            result.audio = {};
            result.error = "Cannot read the sample file \"" + name + "\"";
            return result;
        }
    }

    // A missing or unusable rate becomes 44100, so later sums with the rate never meet zero, NaN
    // or infinity.
    result.sampleRate = reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate) ? reader->sampleRate : 44100.0;
    return result;
}
