// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the desktop program's tests: message-loop pumping, generated sample files,
// folder redirection and tree comparison.
#pragma once

#include "Sampler/SamplerTestSupport.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

namespace Velmora::Testing
{
    /** A short generated WAV (a 440 Hz tone, 44.1 kHz, 16 bit). */
    inline bool writeToneWav (const juce::File& file, int numSamples = 2048)
    {
        file.getParentDirectory().createDirectory();
        return writeAudioFile (file, makeSine (440.0, 44100.0, numSamples, 1, 0.5f), 44100.0, 16);
    }

    /** Points a platform folder at a temporary folder for the life of the object. */
    struct RedirectedFolder
    {
        explicit RedirectedFolder (Velmora::Platform::Folder k) : kind (k) { Velmora::Platform::setFolderOverride (kind, temp.getFile()); }
        ~RedirectedFolder() { Velmora::Platform::setFolderOverride (kind, {}); }

        juce::File operator/ (const juce::String& child) const { return temp / child; }
        const juce::File& getFile() const { return temp.getFile(); }

        Velmora::Platform::Folder kind;
        TempFolder temp;
    };

    /** Expects the same node types, the same properties (compared as text, since a tree read
        from a file holds text) and the same children in the same order. */
    inline void expectSameTree (const juce::ValueTree& actual, const juce::ValueTree& expected, const juce::String& where = {})
    {
        const auto here = where + "/" + expected.getType().toString();
        SCOPED_TRACE (here.toStdString());
        ASSERT_EQ (actual.getType(), expected.getType());
        ASSERT_EQ (actual.getNumProperties(), expected.getNumProperties());

        for (int i = 0; i < expected.getNumProperties(); ++i)
        {
            const auto name = expected.getPropertyName (i);
            EXPECT_TRUE (actual.hasProperty (name)) << name.toString();
            EXPECT_EQ (actual[name].toString(), expected[name].toString()) << name.toString();
        }

        ASSERT_EQ (actual.getNumChildren(), expected.getNumChildren());

        for (int i = 0; i < expected.getNumChildren(); ++i)
            expectSameTree (actual.getChild (i), expected.getChild (i), here);
    }

    inline juce::StringArray readLines (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }
}
