// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <memory>

namespace ASPiK
{
    /** A delay line of a power-of-two length, so indices wrap with a mask.

        `createCircularBuffer` allocates (call it while preparing); reading and writing never do.
        Before the first `createCircularBuffer` there is no storage: reads give 0 and writes are
        dropped. Delays longer than the line read back modulo its length.
    */
    template <typename T>
    class CircularBuffer
    {
    public:
        /** Allocates a zeroed line of the next power of two at or above `lengthRequested`
            (at least 1) and restarts writing at index 0. */
        void createCircularBuffer (unsigned int lengthRequested)
        {
            unsigned int length = 1;

            while (length < lengthRequested && length < maximumLength)
                length <<= 1;

            writeIndex = 0;
            bufferLength = length;
            wrapMask = length - 1;
            buffer.reset (new T[length]());
        }

        void flushBuffer() noexcept
        {
            if (buffer != nullptr)
                std::fill (buffer.get(), buffer.get() + bufferLength, T {});
        }

        void writeBuffer (T input) noexcept
        {
            if (buffer == nullptr)
                return;

            buffer[writeIndex++] = input;
            writeIndex &= wrapMask;
        }

        /** The sample written `delayInSamples` writes before the last one (0: the last one). */
        T readBuffer (int delayInSamples) const noexcept
        {
            if (buffer == nullptr)
                return T {};

            return buffer[(static_cast<unsigned int> (writeIndex) - 1u - static_cast<unsigned int> (delayInSamples)) & wrapMask];
        }

        /** A fractional delay, linearly interpolated unless interpolation is off. */
        T readBuffer (double delayInFractionalSamples) const noexcept
        {
            const auto whole = static_cast<int> (delayInFractionalSamples);
            const auto y1 = readBuffer (whole);

            if (! interpolate)
                return y1;

            const auto y2 = readBuffer (whole + 1);
            const auto fraction = delayInFractionalSamples - static_cast<double> (whole);

            if (fraction >= 1.0)
                return y2;

            return static_cast<T> (fraction * static_cast<double> (y2) + (1.0 - fraction) * static_cast<double> (y1));
        }

        void setInterpolate (bool b) noexcept { interpolate = b; }

        unsigned int getBufferLength() const noexcept { return bufferLength; }
        bool isCreated() const noexcept { return buffer != nullptr; }

    private:
        static constexpr unsigned int maximumLength = 1u << 31;

        std::unique_ptr<T[]> buffer;
        unsigned int writeIndex = 0;
        unsigned int bufferLength = 1024;
        unsigned int wrapMask = 1023;
        bool interpolate = true;
    };
}
