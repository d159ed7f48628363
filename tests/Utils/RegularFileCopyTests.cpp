// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a sample or an image copies it into the user's library. A copy that the file system
// cut short (a full device) once took the file at the target first and left a part of the new
// one: the copy is written whole beside the target before it takes its place.
#include "Support/TestEnvironment.h"

#include "Utils/RegularFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace RegularFileCopyTests
{
using namespace Velmora::Testing;

TEST (RegularFileCopy, ACopyCutShortLeavesTheTargetAsItWasAndAWholeOneTakesItsPlace)
{
    struct Case
    {
        const char* label;
        rlim_t largestFile;  ///< the largest file the process may write, as a full device allows
        bool copied;
    };

    const Case cases[] = {
        { "cut short by a full device", 1024, false },
        { "whole", RLIM_INFINITY, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const auto source = folder / "new.wav";
        const auto target = folder / "library.wav";
        juce::MemoryBlock bytes (8192);

        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) (i * 7);

        ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (target.replaceWithText ("the library's own"));

        rlimit before {};
        ::getrlimit (RLIMIT_FSIZE, &before);
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = std::min (c.largestFile, before.rlim_max);
        ::setrlimit (RLIMIT_FSIZE, &limit);

        const auto copied = Velmora::Platform::copyRegularFile (source, target);

        ::setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_EQ (copied, c.copied);
        juce::MemoryBlock now;
        ASSERT_TRUE (target.loadFileAsData (now));

        if (c.copied)
            EXPECT_EQ (now, bytes);
        else
            EXPECT_EQ (now.toString(), "the library's own");

        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no temporary file is left";
    }
}
}
