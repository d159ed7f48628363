// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace Velmora::DSP
{
namespace
{
    struct Plans
    {
        fftwf_plan forward = nullptr, inverse = nullptr;
    };

    /** One pair of plans per size for the whole process. The planner is not thread-safe, and
        plans are reused by every transform of their size, so they are made once under a lock
        and kept until the process ends. Estimated plans: measuring would take seconds per size
        and varies with the machine's load; estimated ones are immediate and repeatable. */
    Plans plansFor (int size)
    {
        static std::mutex lock;
        static std::map<int, Plans> plans;

        const std::lock_guard<std::mutex> guard (lock);
        auto& entry = plans[size];

        if (entry.forward == nullptr)
        {
            AlignedFloats real ((std::size_t) size), spectrum ((std::size_t) size + 2);
            auto* complexSpectrum = reinterpret_cast<fftwf_complex*> (spectrum.data());
            entry.forward = fftwf_plan_dft_r2c_1d (size, real.data(), complexSpectrum, FFTW_ESTIMATE);
            entry.inverse = fftwf_plan_dft_c2r_1d (size, complexSpectrum, real.data(), FFTW_ESTIMATE);

            if (entry.forward == nullptr || entry.inverse == nullptr)
                throw std::bad_alloc();
        }

        return entry;
    }
}

//==============================================================================
AlignedFloats::AlignedFloats (std::size_t n)
    : values (static_cast<float*> (fftwf_malloc (std::max<std::size_t> (n, 1) * sizeof (float)))), count (n)
{
    if (values == nullptr)
        throw std::bad_alloc();

    std::memset (values, 0, std::max<std::size_t> (n, 1) * sizeof (float));
}

AlignedFloats::~AlignedFloats()
{
    if (values != nullptr)
        fftwf_free (values);
}

AlignedFloats::AlignedFloats (AlignedFloats&& other) noexcept
    : values (std::exchange (other.values, nullptr)), count (std::exchange (other.count, 0))
{
}

AlignedFloats& AlignedFloats::operator= (AlignedFloats&& other) noexcept
{
    if (this != &other)
    {
        if (values != nullptr)
            fftwf_free (values);

        values = std::exchange (other.values, nullptr);
        count = std::exchange (other.count, 0);
    }

    return *this;
}

//==============================================================================
RealFft::RealFft (int transformSize) : size (transformSize)
{
    const auto plans = plansFor (size);
    forwardPlan = plans.forward;
    inversePlan = plans.inverse;
}

void RealFft::forward (const float* input, float* spectrum) const noexcept
{
    // The forward real transform leaves its input as it was.
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (input),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealFft::inverse (float* spectrum, float* output) const noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (spectrum), output);
}
}
