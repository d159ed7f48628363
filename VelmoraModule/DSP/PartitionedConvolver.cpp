// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/PartitionedConvolver.h"

#include "DSP/SpectrumMultiply.h"

#include <algorithm>
#include <cstring>

namespace Velmora::DSP
{
namespace
{
    /** Partition sizes after the head and how many partitions each level has (0: as many as
        the response needs). Each level starts at twice its partition size; the head covers
        everything before the first level. */
    struct LevelPlan
    {
        int partitionSize, count;
    };

    constexpr LevelPlan levelPlan[] { { 1024, 6 }, { 4096, 6 }, { 16384, 0 } };
    constexpr int headLength = 2 * levelPlan[0].partitionSize;

    /** Floats of one half spectrum of a 2P transform, padded for the vector loops. */
    constexpr std::size_t spectrumStride (int partitionSize) noexcept
    {
        return AlignedFloats::padded ((std::size_t) (2 * partitionSize + 4));
    }

    void copyFloats (float* destination, const float* source, int count) noexcept
    {
        std::memcpy (destination, source, (size_t) count * sizeof (float));
    }
}

//==============================================================================
/** The transformed partitions of one stretch of the response and the transformed input frames
    they meet (a ring, newest at `newest`). */
struct PartitionedConvolver::Spectra
{
    Spectra (const RealFft& fft, const float* response, int length, int offset, int partitionSize, int count)
        : stride (spectrumStride (partitionSize)), numPartitions (count),
          responseRe (stride * (size_t) count), responseIm (stride * (size_t) count),
          input (stride * (size_t) count)
    {
        AlignedFloats segment ((size_t) (2 * partitionSize)), spectrum (stride);
        const auto scale = 1.0f / (float) fft.getSize();   // the inverse transform is unnormalised

        for (int m = 0; m < count; ++m)
        {
            std::fill (segment.data(), segment.data() + segment.size(), 0.0f);
            const auto start = offset + m * partitionSize;
            const auto available = std::clamp (length - start, 0, partitionSize);

            for (int i = 0; i < available; ++i)
                segment.data()[i] = response[start + i] * scale;

            fft.forward (segment.data(), spectrum.data());
            makeMultiplier (spectrum.data(), responseRe.data() + m * stride, responseIm.data() + m * stride,
                            partitionSize + 1);
        }
    }

    float* inputSlot (int age) noexcept
    {
        auto slot = newest - age;
        return input.data() + (size_t) (slot < 0 ? slot + numPartitions : slot) * stride;
    }

    float* nextInputSlot() noexcept
    {
        newest = newest + 1 == numPartitions ? 0 : newest + 1;
        return inputSlot (0);
    }

    /** out (=|+=) input frame `age` frames old x partition `age`. */
    void multiply (int age, float* out, bool accumulate) noexcept
    {
        const auto offset = (size_t) age * stride;
        multiplySpectra (inputSlot (age), responseRe.data() + offset, responseIm.data() + offset, out,
                         (int) stride, accumulate);
    }

    void reset() noexcept
    {
        std::fill (input.data(), input.data() + input.size(), 0.0f);
        newest = 0;
    }

    size_t stride;
    int numPartitions;
    AlignedFloats responseRe, responseIm, input;
    int newest = 0;
};

//==============================================================================
/** The first stretch of the response at zero latency: every call transforms the frame so far. */
struct PartitionedConvolver::Head
{
    static constexpr int size = headPartitionSize;

    Head (const float* response, int length)
        : fft (2 * size),
          spectra (fft, response, length, 0, size, (std::min (length, headLength) + size - 1) / size),
          frame ((size_t) (2 * size)), older (spectra.stride), work (spectra.stride),
          result ((size_t) (2 * size)), overlap ((size_t) size)
    {
    }

    /** Adds `count` input samples to the frame and writes the head's output for them; true
        when the frame is complete. */
    bool process (const float* input, float* output, int count) noexcept
    {
        copyFloats (frame.data() + position, input, count);

        auto* x = spectra.inputSlot (0);
        fft.forward (frame.data(), x);
        copyFloats (work.data(), older.data(), (int) spectra.stride);
        spectra.multiply (0, work.data(), true);
        fft.inverse (work.data(), result.data());

        for (int i = 0; i < count; ++i)
            output[i] = result.data()[position + i] + overlap.data()[position + i];

        position += count;

        if (position < size)
            return false;

        // The frame is complete: its tail overlaps the next frame, and the older frames'
        // share of the next frame's output is summed once.
        copyFloats (overlap.data(), result.data() + size, size);
        std::fill (frame.data(), frame.data() + size, 0.0f);
        position = 0;
        spectra.nextInputSlot();

        std::fill (older.data(), older.data() + older.size(), 0.0f);

        for (int age = 1; age < spectra.numPartitions; ++age)
            spectra.multiply (age, older.data(), true);

        return true;
    }

    void reset() noexcept
    {
        spectra.reset();

        for (auto* buffer : { &frame, &older, &work, &result, &overlap })
            std::fill (buffer->data(), buffer->data() + buffer->size(), 0.0f);

        position = 0;
    }

    RealFft fft;
    Spectra spectra;
    AlignedFloats frame, older, work, result, overlap;
    int position = 0;
};

//==============================================================================
/** One level of longer partitions; its work for a frame is spread over the frame's ticks. */
struct PartitionedConvolver::Level
{
    Level (const float* response, int length, int levelOffset, int size, int count, int stagger)
        : partitionSize (size), offset (levelOffset), ticksPerFrame (size / headPartitionSize),
          numUnits (count + 2),
          // Levels (and the channels of a stereo pair) start their frames' work at different
          // ticks, so their forward transforms seldom share a callback.
          firstTick ((ticksPerFrame / numUnits) * (1 + 2 * (stagger & 1)) / 4),
          fft (2 * size), spectra (fft, response, length, levelOffset, size, count),
          frame ((size_t) (2 * size)), sum (spectra.stride), result ((size_t) (2 * size)),
          overlap ((size_t) size), segments ((size_t) (2 * size))
    {
    }

    /** The output segment heard now, `partitionSize` samples long. */
    const float* audibleSegment() const noexcept { return segments.data() + (audibleFirst ? 0 : partitionSize); }
    float* nextSegment() noexcept { return segments.data() + (audibleFirst ? partitionSize : 0); }

    /** Tick number `t` within the current frame period (0 when a frame has just completed,
        at input position `historyEnd` of the history ring). */
    void tick (int t, const float* history, int historyMask, int historyEnd) noexcept
    {
        if (t == 0)
        {
            audibleFirst = ! audibleFirst;   // the previous frame's finished output becomes audible
            frameEnd = historyEnd;
            nextUnit = 0;
        }

        // Unit u of the frame's work belongs to tick firstTick + u * ticksPerFrame / numUnits,
        // so the last one (the inverse transform) is done before the next frame boundary. The
        // history holds two of the longest frames: the frame is still there at any tick.
        while (nextUnit < numUnits && firstTick + nextUnit * ticksPerFrame / numUnits == t)
            runUnit (nextUnit++, history, historyMask);
    }

    void runUnit (int unit, const float* history, int historyMask) noexcept
    {
        if (unit == 0)
        {
            const auto start = (frameEnd - partitionSize) & historyMask;
            const auto first = std::min (partitionSize, historyMask + 1 - start);
            copyFloats (frame.data(), history + start, first);
            copyFloats (frame.data() + first, history, partitionSize - first);
            fft.forward (frame.data(), spectra.nextInputSlot());
        }
        else if (unit <= spectra.numPartitions)
        {
            spectra.multiply (unit - 1, sum.data(), unit > 1);
        }
        else
        {
            fft.inverse (sum.data(), result.data());
            auto* next = nextSegment();

            for (int i = 0; i < partitionSize; ++i)
                next[i] = result.data()[i] + overlap.data()[i];

            copyFloats (overlap.data(), result.data() + partitionSize, partitionSize);
        }
    }

    void reset() noexcept
    {
        spectra.reset();

        for (auto* buffer : { &frame, &sum, &result, &overlap, &segments })
            std::fill (buffer->data(), buffer->data() + buffer->size(), 0.0f);

        audibleFirst = true;
        nextUnit = numUnits;
        frameEnd = 0;
    }

    int partitionSize, offset, ticksPerFrame, numUnits, firstTick;
    RealFft fft;
    Spectra spectra;
    AlignedFloats frame, sum, result, overlap, segments;
    bool audibleFirst = true;
    int nextUnit = numUnits;
    int frameEnd = 0;
};

//==============================================================================
PartitionedConvolver::PartitionedConvolver (const float* response, int length, int stagger)
    : responseLength (std::max (1, length))
{
    static const float silence = 0.0f;

    if (length <= 0)
        response = &silence;

    length = std::max (1, length);
    head = std::make_unique<Head> (response, length);

    int offset = headLength, longest = headPartitionSize;

    for (const auto& plan : levelPlan)
    {
        if (offset >= length)
            break;

        const auto needed = (length - offset + plan.partitionSize - 1) / plan.partitionSize;
        const auto count = plan.count > 0 ? std::min (plan.count, needed) : needed;
        levels.emplace_back (response, length, offset, plan.partitionSize, count, stagger);
        offset += count * plan.partitionSize;
        longest = plan.partitionSize;
    }

    cycleMask = longest - 1;

    if (! levels.empty())
    {
        // A level reads its frame during the frame period after it completed.
        history = AlignedFloats ((size_t) (2 * longest));
        historyMask = 2 * longest - 1;
    }

    reset();
}

PartitionedConvolver::~PartitionedConvolver() = default;

std::vector<int> PartitionedConvolver::getPartitionSizes() const
{
    std::vector<int> sizes (head->spectra.numPartitions, headPartitionSize);

    for (const auto& level : levels)
        sizes.insert (sizes.end(), (size_t) level.spectra.numPartitions, level.partitionSize);

    return sizes;
}

void PartitionedConvolver::reset() noexcept
{
    head->reset();

    for (auto& level : levels)
        level.reset();

    std::fill (history.data(), history.data() + history.size(), 0.0f);
    historyPos = 0;
    cyclePos = 0;
}

void PartitionedConvolver::tick() noexcept
{
    for (auto& level : levels)
        level.tick ((cyclePos & (level.partitionSize - 1)) / headPartitionSize, history.data(), historyMask, historyPos);
}

void PartitionedConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    while (numSamples > 0)
    {
        const auto count = std::min (numSamples, Head::size - head->position);

        if (! levels.empty())
        {
            const auto first = std::min (count, historyMask + 1 - historyPos);
            copyFloats (history.data() + historyPos, input, first);
            copyFloats (history.data(), input + first, count - first);
            historyPos = (historyPos + count) & historyMask;
        }

        const auto frameDone = head->process (input, output, count);

        for (auto& level : levels)
        {
            const auto* segment = level.audibleSegment() + (cyclePos & (level.partitionSize - 1));

            for (int i = 0; i < count; ++i)
                output[i] += segment[i];
        }

        cyclePos = (cyclePos + count) & cycleMask;

        if (frameDone)
            tick();

        input += count;
        output += count;
        numSamples -= count;
    }
}
}
