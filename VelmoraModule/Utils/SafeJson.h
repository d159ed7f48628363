// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The one reader of JSON that comes from outside the running process: the installer's
    manifest and the export web service's answers.

    The text is parsed by nlohmann-json's event interface and built into the framework's `var`
    (objects as `DynamicObject`, arrays, strings, ints and int64s where the value fits, doubles
    otherwise, bools, and void for null), as the framework's own `JSON::parse` builds it. It is
    refused, with the reason and the place, when it is not valid UTF-8 or not well-formed
    JSON, when arrays and objects nest deeper than `maxDepth`, when a number does not fit a
    double, or when an object has an empty key. The parser keeps its own stack, so no input can
    exhaust the thread's. Any thread; no shared state.
*/
namespace SafeJson
{
    /** Deeper than any answer or manifest has reason to be. */
    constexpr int maxDepth = 256;

    /** Parses UTF-8 bytes; `result` is void unless the parse succeeds. */
    juce::Result parse (const void* data, size_t sizeInBytes, juce::var& result);

    /** Parses the UTF-8 form of the text. */
    juce::Result parse (const juce::String& text, juce::var& result);
}
