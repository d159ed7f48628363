// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/TestEnvironment.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

namespace TraceFileTests
{
using Velmora::TraceFile::rotationBytes;

TEST (TraceFile, AFileIsMovedAsideOnceItReachesTheRotationSize)
{
    struct Case
    {
        const char* label;
        juce::int64 sizeBefore;   // -1: no file yet
        bool hadRotated;
        bool rotates;
    };

    // The size is judged before the new text is added. A file one byte short is kept and grows
    // past the limit with this line, while one at exactly the limit is moved aside first.
    const Case cases[] = {
        { "no file yet", -1, false, false },
        { "small file", 100, false, false },
        { "one byte short", rotationBytes - 1, false, false },
        { "exactly the size", rotationBytes, false, true },
        { "larger, an older rotated file waiting", rotationBytes + 5000, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Velmora::Testing::TempFolder folder;
        const auto file = folder / "PluginCrashTrace.txt";
        const auto rotated = Velmora::TraceFile::rotatedFile (file);
        EXPECT_EQ (rotated.getFileName(), "PluginCrashTrace.txt.1");

        // For -1 no file is created, so appendText has to create it.
        if (c.sizeBefore >= 0)
        {
            juce::MemoryBlock filler ((size_t) c.sizeBefore, true);
            ASSERT_TRUE (file.replaceWithData (filler.getData(), filler.getSize()));
        }

        if (c.hadRotated)
        {
            ASSERT_TRUE (rotated.replaceWithText ("older"));
        }

        ASSERT_TRUE (Velmora::TraceFile::appendText (file, "line\r\n"));

        if (c.rotates)
        {
            EXPECT_EQ (file.loadFileAsString(), "line\r\n");
            // The moved file has the full old size, so it has replaced the "older" text where a
            // rotated file was already waiting.
            EXPECT_EQ (rotated.getSize(), c.sizeBefore);
        }
        else
        {
            // The text "line\r\n" is 6 bytes, and jmax turns the -1 for a missing file into 0.
            EXPECT_EQ (file.getSize(), juce::jmax ((juce::int64) 0, c.sizeBefore) + 6);
            EXPECT_EQ (rotated.exists(), c.hadRotated);
        }
    }
}

TEST (TraceFile, ManyLinesNeverTakeMoreThanTwiceTheRotationSize)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "VelmoraExportCrash.txt";
    const juce::String line = juce::String::repeatedString ("x", 1000) + "\r\n";

    for (int i = 0; i < 3000; ++i)   // about 3 MB of lines
        Velmora::TraceFile::appendText (file, line);

    // A file just under the limit still takes one more line, so it may exceed the limit by up to
    // one line. The line is plain ASCII, so its length of 1002 characters is also its size in
    // bytes.
    EXPECT_LE (file.getSize(), rotationBytes + line.length());
    EXPECT_LE (Velmora::TraceFile::rotatedFile (file).getSize(), rotationBytes + line.length());
    // Exactly two files means that rotation took place and that each later rotation replaced the
    // earlier one instead of adding another.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 2);
}
}
