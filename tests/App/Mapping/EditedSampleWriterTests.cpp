// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/SamplerTestSupport.h"
#include "Support/PrivateMounts.h"
#include "Support/TestEnvironment.h"

#include "mapping/SampleEditor/EditedSampleWriter.h"

#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace EditedSampleWriterTests
{
using namespace Velmora::Testing;

namespace
{
    std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    /** Fills the file system `folder` is on: a file takes all the room left, then empty files
        take every inode left. */
    void fill (const juce::File& folder, bool room, bool inodes)
    {
        if (room)
        {
            const auto fd = ::open (pathOf (folder.getChildFile ("filler")).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            std::vector<char> block (1 << 16, 'f');

            for (size_t size = block.size(); fd >= 0 && size > 0;)
            {
                const auto wrote = ::write (fd, block.data(), size);

                if (wrote < 0)
                    size /= 2;
            }

            if (fd >= 0)
                ::close (fd);
        }

        for (int i = 0; inodes && i < 100000; ++i)
        {
            const auto fd = ::open (pathOf (folder.getChildFile ("i" + juce::String (i))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

            if (fd < 0)
                break;

            ::close (fd);
        }
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (file.getFileName());

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }
}

// An edit written where the disk takes nothing said "Cannot write to …/.kick (edit
// 2)_temp1a2b3c4d.wav", a file the user never made, and on a full disk only "Writing … failed.":
// neither said why. Each now names the file the edit was to be written as and the system's
// reason; nothing is left behind, and the earlier edit stays whole.
TEST (EditedSampleWriter, AWriteTheDiskRefusesNamesTheFileAndTheReasonAndLeavesTheEarlierEditWhole)
{
    struct Case
    {
        const char* label;
        std::function<bool (PrivateMounts&, const juce::File&)> prepare; ///< the disk, with the earlier edit on it
        const char* subfolder;   ///< where the edits go, below the disk: "" for its top
        int reason;              ///< the system's error number whose text the message gives
    };

    const auto earlierEdit = makeSine (220.0, 44100.0, 512, 1);

    const auto writeEarlier = [&] (const juce::File& disk)
    {
        return writeAudioFile (disk.getChildFile ("kick (edit).wav"), earlierEdit, 44100.0, 24);
    };

    const Case cases[] = {
        { "a read-only disk", [&] (PrivateMounts& mounts, const juce::File& disk)
          { return writeEarlier (disk) && mounts.makeReadOnly (disk); }, "", EROFS },
        { "a read-only disk, the folder of edits not made yet", [&] (PrivateMounts& mounts, const juce::File& disk)
          { return writeEarlier (disk) && mounts.makeReadOnly (disk); }, "Edited Samples", EROFS },
        { "a full disk", [&] (PrivateMounts& mounts, const juce::File& disk)
          { return mounts.mountTmpfs (disk, "size=1m") && writeEarlier (disk) && (fill (disk, true, false), true); }, "", ENOSPC },
        { "a disk out of inodes", [&] (PrivateMounts& mounts, const juce::File& disk)
          { return mounts.mountTmpfs (disk, "size=8m,nr_inodes=16") && writeEarlier (disk) && (fill (disk, false, true), true); }, "", ENOSPC },
    };

    // Two seconds of stereo: far more than the full disk has room for.
    const auto audio = makeSine (440.0, 44100.0, 88200, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // The mounts go before the folder they are in.
        const TempFolder temp;
        PrivateMounts mounts;

        if (! mounts.isReady())
            GTEST_SKIP() << mounts.why;

        const auto disk = temp / "disk";
        ASSERT_TRUE (disk.createDirectory().wasOk());
        ASSERT_TRUE (c.prepare (mounts, disk)) << std::strerror (errno);

        const auto folder = juce::String (c.subfolder).isEmpty() ? disk : disk.getChildFile (c.subfolder);
        const auto earlierBytes = bytesOf (disk.getChildFile ("kick (edit).wav"));
        const auto namesBefore = namesIn (disk);
        const auto chosen = folder.getChildFile (juce::String (c.subfolder).isEmpty() ? "kick (edit 2).wav" : "kick (edit).wav");

        juce::File written;
        const auto result = EditedSampleWriter (folder).write (audio, 44100.0, temp / "Samples/kick.flac", written);

        ASSERT_TRUE (result.failed());
        const auto message = result.getErrorMessage();
        EXPECT_TRUE (message.contains (chosen.getFullPathName())) << message;
        EXPECT_TRUE (message.contains (std::strerror (c.reason))) << message;
        EXPECT_EQ (written, juce::File());

        EXPECT_EQ (namesIn (disk), namesBefore) << "something was left behind";
        EXPECT_EQ (bytesOf (disk.getChildFile ("kick (edit).wav")), earlierBytes);
    }
}

// The name an edit is written under is the source's with " (edit)" and ".wav": for a source
// named as long as the folder allows, that is longer than any name can be. And the edit was
// written first under the framework's temporary name, longer again than its own, so even an
// edit whose name just fits (255 bytes) failed. An edit now fits its name to the folder,
// giving up the last whole characters of the source's name, and is written.
TEST (EditedSampleWriter, AnEditOfASampleWithTheLongestNameIsWrittenUnderANameThatFits)
{
    const TempFolder temp;
    const auto folder = temp / "Edited Samples";
    const auto longest = Velmora::Platform::getLongestNameIn (temp.getFile());
    ASSERT_GT (longest, 20u);

    const auto stemOf = [] (const juce::String& text, size_t bytes)
    {
        juce::String stem;

        while ((size_t) (stem + text).getNumBytesAsUTF8() <= bytes)
            stem += text;

        return stem;
    };

    struct Case { const char* label; juce::String sourceStem; juce::String expectedStart; };
    const auto fits = stemOf ("k", longest - 11);        // " (edit).wav" makes it as long as a name can be
    const auto tooLong = stemOf ("k", longest - 4);      // the source's own name as long as a name can be
    const auto accented = stemOf (juce::String::fromUTF8 ("\xc3\xa9"), longest - 4); // two bytes a letter

    const Case cases[] = {
        { "an edit's name of the greatest length", fits, fits + " (edit).wav" },
        { "a source's name of the greatest length", tooLong, tooLong.substring (0, (int) longest - 11) },
        { "letters of two bytes", accented, accented.substring (0, (int) (longest - 11) / 2) },
    };

    const auto audio = makeSine (440.0, 44100.0, 1024, 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::File written;
        const auto result = EditedSampleWriter (folder).write (audio, 44100.0, temp / (c.sourceStem + ".wav"), written);

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_LE ((size_t) written.getFileName().getNumBytesAsUTF8(), longest);
        EXPECT_TRUE (written.getFileName().startsWith (c.expectedStart)) << written.getFileName();
        EXPECT_TRUE (written.getFileName().endsWith (" (edit).wav")) << written.getFileName();
        EXPECT_EQ (namesIn (folder), juce::StringArray (written.getFileName())) << "nothing else is left in the folder";
        written.deleteFile();
    }
}
}
