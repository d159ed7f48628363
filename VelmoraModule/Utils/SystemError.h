// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/Utf8.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace Velmora::Platform
{
    /** The system's words for the error `code` (an errno value), as the messages that name a
        failed step give them: "No space left on device". */
    inline juce::String systemErrorText (int code)
    {
        return Utf8::decode (std::strerror (code)).value_or ("error " + juce::String (code));
    }
}
