// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include "shell/Project/ProjectWrite.h"
#include "shell/Startup/StartupLog.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Utils/FileReplacement.h"
#include "Utils/TextFile.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace FileSizeLimitTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr rlim_t largestFile = 64 * 1024;

    juce::String textOf (size_t bytes, const juce::String& line)
    {
        juce::String text;

        while ((size_t) text.getNumBytesAsUTF8() < bytes)
            text << line;

        return text;
    }
}

// A write cut short by the file-size limit (with SIGXFSZ ignored, as the program's start
// ignores it) fails with the system's reason where the writer gives one, leaves the file as it
// was and leaves no temporary file beside it. Writers that replace a file are given a file to
// keep; writers that append (traces, the start-up log) one that the line would take past the
// limit, whose line must not stay half written.
TEST (FileSizeLimit, AWriteCutShortByTheLimitLeavesTheFileAsItWasAndSaysWhy)
{
    const auto tooLarge = juce::String (std::strerror (EFBIG));
    const auto large = textOf (largestFile + 4096, "Line of a large file, longer than the limit lets any file grow.\n");
    const auto nearlyFull = textOf (largestFile - 16, "Line of a log that has nearly reached the limit.\n").substring (0, (int) largestFile - 16);

    struct Case
    {
        const char* label;
        juce::String before;   // what the file holds first
        std::function<juce::Result (const juce::File&)> write;
        bool saysWhy;
    };

    const std::vector<Case> cases {
        { "a project saved", "<?xml version=\"1.0\"?><VELMORA_STATE><INSTRUMENT/></VELMORA_STATE>",
          [&] (const juce::File& file)
          {
              auto project = createGreenDefaultAppState();
              project.setProperty (IDs::eula, juce::MemoryBlock (large.toRawUTF8(), large.getNumBytesAsUTF8()).toBase64Encoding(), nullptr);
              return ProjectWrite::write (project, [] (const juce::ValueTree& tree) { return tree.createCopy(); }, file).result;
          }, true },
        { "a file replaced (settings, templates, presets)", "the old content",
          [&] (const juce::File& file) { return Velmora::FileReplacement::replace (file, large.toRawUTF8(), large.getNumBytesAsUTF8()); }, true },
        { "a text file written", "the old text",
          [&] (const juce::File& file) { return Velmora::TextFile::write (file, large, "The text"); }, true },
        { "a trace appended to", nearlyFull,
          [&] (const juce::File& file)
          {
              return Velmora::TraceFile::appendText (file, Velmora::TraceFile::formatLine (juce::Time::getCurrentTime(), "a step") + "\r\n")
                         ? juce::Result::ok() : juce::Result::fail ("not appended");
          }, false },
        { "the start-up log appended to", nearlyFull,
          [&] (const juce::File& file)
          {
              return Velmora::TraceFile::appendTextUncut (file, StartupLog::formatLine (juce::Time::getCurrentTime(), "a step") + "\r\n")
                         ? juce::Result::ok() : juce::Result::fail ("not appended");
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const TempFolder folder;
        const auto file = folder / "file.txt";
        ASSERT_TRUE (file.replaceWithData (c.before.toRawUTF8(), c.before.getNumBytesAsUTF8()));

        juce::Result written = juce::Result::ok();
        {
            const ScopedFileSizeLimit limit (largestFile);
            ASSERT_TRUE (limit.isSet());
            written = c.write (file);
        }

        EXPECT_TRUE (written.failed());

        if (c.saysWhy)
        {
            EXPECT_TRUE (written.getErrorMessage().contains (tooLarge) && written.getErrorMessage().contains (file.getFullPathName()))
                << written.getErrorMessage();
        }

        EXPECT_EQ (file.loadFileAsString(), c.before) << "the file is as it was";
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary is left";
    }
}
}
