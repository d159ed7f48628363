// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Velmora::Testing
{
    /** How many times slower than a plain build this build runs: a sanitizer's checks cost about
        ten times under ThreadSanitizer and three under AddressSanitizer. Time limits that catch a
        hang or a slow path are multiplied by it, so they keep their meaning in every build. */
    constexpr double sanitizerSlowdown() noexcept
    {
       #if defined (__SANITIZE_THREAD__)
        return 10.0;
       #elif defined (__SANITIZE_ADDRESS__)
        return 3.0;
       #elif defined (__has_feature)
        #if __has_feature (thread_sanitizer)
        return 10.0;
        #elif __has_feature (address_sanitizer)
        return 3.0;
        #else
        return 1.0;
        #endif
       #else
        return 1.0;
       #endif
    }
}
