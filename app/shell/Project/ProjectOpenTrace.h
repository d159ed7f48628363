// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The project-open trace: one line per step of opening a project and rebuilding the pages,
    kept in the platform's trace folder so a failed open can be followed afterwards. Never
    shown to the user. Message thread; does file I/O. */
inline constexpr const char* projectOpenTraceFileName = "VelmoraProjectOpenTrace.txt";

void writeProjectOpenTrace (const juce::String& message);
