// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportZipBuilder.h"
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace ExportZipBuilderTests
{
using namespace Velmora::Testing;

namespace
{
    // Builds archives with ExportZipBuilder and checks them from several sides: raw header bytes
    // at their offsets, JUCE's ZipFile reader, and the system's unzip. A test first adds entries
    // to a builder, then writes once, and a failure shows up as a false return plus a text from
    // getLastError. Archives that go to disk are written inside an inner block, so the output
    // stream is closed before anything reads the file. The small helpers make input bytes, decode
    // little-endian fields, find a directory entry and run unzip's own check.
    juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    // ZIP fields are little-endian and may sit at odd offsets, hence the byte-wise read. Nothing
    // is bounds-checked: the caller must leave two bytes after `at`.
    juce::uint16 u16 (const juce::MemoryBlock& data, size_t at)
    {
        return juce::ByteOrder::littleEndianShort (static_cast<const char*> (data.getData()) + at);
    }

    // The four-byte counterpart, with the same duty on the caller to stay inside the block.
    juce::uint32 u32 (const juce::MemoryBlock& data, size_t at)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + at);
    }

    /** Offset of the central directory entry of `name`, found through the end record. */
    size_t centralEntryOf (const juce::MemoryBlock& zip, const juce::String& name)
    {
        // The end record is 22 bytes when the archive has no comment, so it can be found by
        // counting back from the end. Its offset 16 holds the directory's start and its offset 10
        // the number of entries.
        const auto end = zip.getSize() - 22;
        auto at = (size_t) u32 (zip, end + 16);

        for (int i = 0; i < u16 (zip, end + 10); ++i)
        {
            const auto nameLength = u16 (zip, at + 28);
            // The length field counts bytes while the string constructor counts characters. The
            // two agree for the ASCII names looked up here.
            const juce::String entryName (juce::CharPointer_UTF8 (static_cast<const char*> (zip.getData()) + at + 46), nameLength);

            if (entryName == name)
                return at;

            // An entry is 46 fixed bytes, then name, extra field and comment. "dir/" without the
            // last two takes 46 + 4 = 50 bytes.
            at += 46 + nameLength + u16 (zip, at + 30) + u16 (zip, at + 32);
        }

        // 0 can stand for "not found": with at least one entry, a local header comes before the
        // directory, so no directory entry starts at 0.
        return 0;
    }

    int runUnzipTest (const juce::File& zip, juce::String& output)
    {
        juce::ChildProcess unzip;

        // -1 keeps "unzip could not be started" apart from an exit code of unzip itself.
        if (! unzip.start (juce::StringArray { "unzip", "-t", zip.getFullPathName() }))
            return -1;

        // The output is drained before the exit code is asked for, since a child blocked on a full
        // pipe would not finish.
        output = unzip.readAllProcessOutput();
        return (int) unzip.getExitCode();
    }
}

TEST (ExportZipBuilder, EntriesOfEveryKindReadBackWithTheirHeaderFields)
{
    TempFolder folder;
    const auto text = juce::String::repeatedString ("Velmora bundle text ", 200);
    const auto source = folder / "source.txt";
    ASSERT_TRUE (source.replaceWithText (text));
    const auto link = folder / "link.txt";
    ASSERT_TRUE (source.createSymbolicLink (link, true));

    // 59 seconds: the DOS time only has two-second steps.
    const juce::Time fixedTime (2024, 4, 7, 13, 45, 59);

    // One row per entry added below; the reader's entry count is compared with the number of rows,
    // so both lists must change together. The upper 16 bits of `attributes` are the Unix mode:
    // 0x01A4 is 0644, 0x01ED is 0755, 0x41ED a folder with 0755, and 0xA1ED a symbolic link. The
    // folder's low 0x10 is the DOS directory flag.
    struct Case
    {
        // More than a trace text: labels starting with "stream" and the label "folder" select the
        // time checks in the loop.
        const char* label;
        const char* name;
        juce::String content;     ///< what reading the entry gives
        juce::uint16 method;
        // Goes with the method: 20 for deflated entries (8), 10 for stored ones (0).
        juce::uint16 versionNeeded;
        juce::uint32 attributes;
    };

    const Case cases[] = {
        { "file, deflated",      "dir/file.txt",    text,               8, 20, 0x01A40000u },
        { "stream, deflated",    "dir/stream.txt",  juce::String::fromUTF8 ("streamed \xc3\xa9"), 8, 20, 0x01A40000u },
        { "stream, stored",      "stored.bin",      "kept as it is",    0, 10, 0x01ED0000u },
        { "file, stored",        "plain.txt",       text,               0, 10, 0x01A40000u },
        { "symbolic link",       "dir/link.txt",    source.getFullPathName(), 0, 10, 0x01A40000u | 0xA1ED0000u },
        { "folder",              "dir/",            {},                 0, 10, 0x41ED0010u },
    };

    ExportZipBuilder builder;
    // The second argument is the compression level: 9 gives a deflated entry, 0 a stored one. The
    // link is stored even though it is added with 9.
    builder.addFile (source, 9, "dir/file.txt");
    builder.addEntry (new juce::MemoryInputStream (bytesOf (juce::String::fromUTF8 ("streamed \xc3\xa9")), true), 6,
                      "dir/stream.txt", fixedTime);
    // The attributes are given here, while the stream entry before it leaves them out and is
    // expected to get 0644.
    builder.addEntry (new juce::MemoryInputStream (bytesOf ("kept as it is"), true), 0, "stored.bin", fixedTime, 0x01ED0000u);
    builder.addFile (source, 0, "plain.txt");
    builder.addFile (link, 9, "dir/link.txt");
    // Given without a slash; the entry is expected as "dir/", the form that marks a folder in a
    // ZIP.
    builder.addFolder ("dir", fixedTime);

    const auto zipFile = folder / "out.zip";
    double progress = 0.0;
    {
        juce::FileOutputStream out (zipFile);
        ASSERT_TRUE (builder.writeToStream (out, &progress)) << builder.getLastError();
    }
    // Compared exactly: a finished write has to leave 1.0, not a rounded sum close to it.
    EXPECT_EQ (progress, 1.0);

    juce::MemoryBlock zip;
    ASSERT_TRUE (zipFile.loadFileAsData (zip));
    juce::ZipFile reader (zipFile);
    ASSERT_EQ (reader.getNumEntries(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto& expected = c.content;
        const auto* entry = reader.getEntry (c.name);
        ASSERT_NE (entry, nullptr);

        const auto central = centralEntryOf (zip, c.name);
        ASSERT_NE (central, 0u);
        EXPECT_EQ (u16 (zip, central + 4), 0x0322);              // version made by: Unix, 3.4
        EXPECT_EQ (u16 (zip, central + 6), c.versionNeeded);
        EXPECT_EQ (u16 (zip, central + 8), 0x0800);              // UTF-8 names
        EXPECT_EQ (u16 (zip, central + 10), c.method);
        EXPECT_EQ (u32 (zip, central + 38), c.attributes);

        // The local header repeats the same fields.
        const auto local = (size_t) u32 (zip, central + 42);
        EXPECT_EQ (u32 (zip, local), 0x04034b50u);
        // The local header has no "version made by" field, so these fields sit two bytes earlier
        // than in the directory: 4 and 8 instead of 6 and 10.
        EXPECT_EQ (u16 (zip, local + 4), c.versionNeeded);
        EXPECT_EQ (u16 (zip, local + 8), c.method);

        // Only these entries were added with fixedTime; addFile was given no time to compare with.
        if (juce::String (c.label).startsWith ("stream") || juce::String (c.label) == "folder")
        {
            // Seconds are stored halved: 59 / 2 gives 29, which reads back as 58.
            EXPECT_EQ (u16 (zip, central + 12), (13 << 11) | (45 << 5) | 29);     // 13:45:58
            // juce::Time counts months from 0, so the 4 in fixedTime is May, while DOS dates count
            // from 1 and hold 5. Years count from 1980, giving 44.
            EXPECT_EQ (u16 (zip, central + 14), ((2024 - 1980) << 9) | (5 << 5) | 7);
        }

        if (entry->isSymbolicLink || juce::String (c.name).endsWithChar ('/'))
            continue;   // the framework reads links as links; the target text is checked below

        std::unique_ptr<juce::InputStream> in (reader.createStreamForEntry (*entry));
        ASSERT_NE (in, nullptr);
        EXPECT_EQ (in->readEntireStreamAsString(), expected);
    }

    EXPECT_TRUE (reader.getEntry ("dir/link.txt")->isSymbolicLink);

    juce::String output;
    EXPECT_EQ (runUnzipTest (zipFile, output), 0) << output;
    EXPECT_TRUE (output.contains ("No errors detected")) << output;

    // Unpacked by the framework: the link is a link to its target again.
    const auto unpacked = folder / "unpacked";
    ASSERT_TRUE (reader.uncompressTo (unpacked).wasOk());
    EXPECT_EQ ((unpacked.getChildFile ("dir/file.txt")).loadFileAsString(), text);
    EXPECT_TRUE (Velmora::Platform::isLink (unpacked.getChildFile ("dir/link.txt")));
    EXPECT_EQ ((unpacked.getChildFile ("dir/link.txt")).getNativeLinkedTarget(), source.getFullPathName());
}

TEST (ExportZipBuilder, FailuresAreReportedAndNothingLooksComplete)
{
    TempFolder folder;

    {
        SCOPED_TRACE ("a full disk");
        // This Linux device opens normally but fails writes with "no space left", so the error has
        // to come from writing, not from opening.
        const juce::File full ("/dev/full");
        ASSERT_TRUE (full.exists());
        ExportZipBuilder builder;
        // Level 0 keeps all 100000 bytes. Deflated, the repeated letter would shrink to very
        // little and could wait in the stream's buffer without meeting the error.
        builder.addEntry (new juce::MemoryInputStream (bytesOf (juce::String::repeatedString ("x", 100000)), true), 0,
                          "big.bin", juce::Time::getCurrentTime());
        juce::FileOutputStream out (full);
        ASSERT_TRUE (out.openedOk());
        EXPECT_FALSE (builder.writeToStream (out));
        EXPECT_TRUE (builder.getLastError().contains ("Failed to write")) << builder.getLastError();
    }

    {
        SCOPED_TRACE ("a source that cannot be read");
        ExportZipBuilder builder;
        // Adding a missing file reports nothing at this point; the error comes from the write and
        // must name the entry.
        builder.addFile (folder / "missing.bin", 9, "missing.bin");
        juce::MemoryOutputStream out;
        EXPECT_FALSE (builder.writeToStream (out));
        EXPECT_TRUE (builder.getLastError().contains ("missing.bin"));
    }

    {
        SCOPED_TRACE ("more entries than the classic format counts");
        ExportZipBuilder builder;

        // The classic end record counts entries in 16 bits, and 65535 is the value that refers
        // readers to a ZIP64 record. The limit is therefore reached at 65535 already, not at
        // 65536.
        for (int i = 0; i < 65535; ++i)
            builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, "e" + juce::String (i), {});

        juce::MemoryOutputStream out;
        EXPECT_FALSE (builder.writeToStream (out));
        EXPECT_EQ (out.getDataSize(), 0u) << "refused before anything is written";
        EXPECT_TRUE (builder.getLastError().contains ("Too many entries"));
    }
}

// Whether a file is a link is asked of the item itself. The framework's check takes a link
// whose target is not UTF-8 for no link, so the builder stored what it led to as a file of
// the link's name. Stored as a link, such a target would be a text no reader could take: the
// write fails and names the link. Followed (as the bundle export asks), any link gives the
// file it leads to, through a link to a link too.
TEST (ExportZipBuilder, LinksAreAskedOfTheItemItself)
{
    TempFolder folder;
    const auto& form = systemTextForms()[2];
    ASSERT_TRUE (makeRawFolder (folder.getFile(), form.bytes));
    ASSERT_TRUE (makeRawFile (folder.getFile(), form.bytes + "/target.txt", "led to"));
    const auto link = folder / "link.txt";
    // Made with the system call because the target is raw bytes that need not be UTF-8. The link's
    // own path is ordinary text.
    ASSERT_EQ (::symlink ((rawPathIn (folder.getFile(), form.bytes) + "/target.txt").c_str(), link.getFullPathName().toRawUTF8()), 0);
    const auto hop = folder / "hop.txt";
    // A chain of two: hop.txt leads to link.txt, which leads to target.txt.
    ASSERT_TRUE (link.createSymbolicLink (hop, true));

    {
        SCOPED_TRACE ("stored as a link");
        ExportZipBuilder builder;
        builder.addFile (link, 9, "link.txt");
        juce::MemoryOutputStream out;
        EXPECT_FALSE (builder.writeToStream (out));
        EXPECT_TRUE (builder.getLastError().contains (link.getFullPathName()) && builder.getLastError().contains ("not valid UTF-8"))
            << builder.getLastError();
    }

    {
        SCOPED_TRACE ("followed");
        ExportZipBuilder builder;
        // The 0 leaves the attributes to the builder, which is expected to choose those of a
        // regular file, not of a link.
        builder.addFile (link, 9, "link.txt", 0, ExportZipBuilder::Links::followed);
        builder.addFile (hop, 9, "hop.txt", 0, ExportZipBuilder::Links::followed);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (builder.writeToStream (out)) << builder.getLastError();

        // Reads the bytes in place without a copy, so `out` must outlive both this stream and the
        // reader.
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::ZipFile reader (in);

        for (const auto* name : { "link.txt", "hop.txt" })
        {
            const auto* entry = reader.getEntry (name);
            ASSERT_NE (entry, nullptr) << name;
            EXPECT_FALSE (entry->isSymbolicLink) << name;
            EXPECT_EQ (entry->externalFileAttributes, ExportZipBuilder::regularFileAttributes) << name;
            std::unique_ptr<juce::InputStream> content (reader.createStreamForEntry (*entry));
            ASSERT_NE (content, nullptr) << name;
            EXPECT_EQ (content->readEntireStreamAsString(), "led to") << name;
        }
    }
}

TEST (ExportZipBuilder, AnEmptyStoredPathUsesTheFileName)
{
    TempFolder folder;
    const auto file = folder / "Named.dat";
    ASSERT_TRUE (file.replaceWithText ("abc"));

    ExportZipBuilder builder;
    // No stored path is given, so the name in the archive has to come from the file, without its
    // folder.
    builder.addFile (file, 9);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out));

    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::ZipFile reader (in);
    ASSERT_EQ (reader.getNumEntries(), 1);
    EXPECT_EQ (reader.getEntry (0)->filename, "Named.dat");
}

TEST (ExportZipBuilder, TheSystemUnzipGivesEveryEntryItsMode)
{
    // The archive is marked as made on Unix, so unzip applies the stored permissions: an
    // entry stored without them would come out as mode 000, unreadable for anyone but root.
    TempFolder folder;
    const auto source = folder / "module.bin";
    ASSERT_TRUE (source.replaceWithText ("module"));

    ExportZipBuilder builder;
    const auto now = juce::Time::getCurrentTime();
    // Folder names are taken with or without the closing slash; both forms are used here.
    builder.addFolder ("B.vst3", now);
    builder.addFolder ("B.vst3/Contents/", now);
    builder.addFile (source, 9, "B.vst3/Contents/B.so", ExportZipBuilder::executableFileAttributes);
    builder.addEntry (new juce::MemoryInputStream (bytesOf ("{}"), true), 9, "B.vst3/Contents/info.json", now);
    builder.addFile (source, 0, "B.vst3/Contents/plain.bin");

    const auto zipFile = folder / "modes.zip";
    {
        juce::FileOutputStream out (zipFile);
        ASSERT_TRUE (builder.writeToStream (out)) << builder.getLastError();
    }

    const auto unpacked = folder / "unpacked";
    juce::ChildProcess unzip;
    // A fixed umask makes the resulting modes independent of the environment running the test. The
    // paths are passed as $0 and $1, so the shell does not parse them as script, and exec makes
    // the exit code unzip's own.
    ASSERT_TRUE (unzip.start (juce::StringArray { "sh", "-c", "umask 022 && exec unzip -q \"$0\" -d \"$1\"",
                                                  zipFile.getFullPathName(), unpacked.getFullPathName() }));
    const auto output = unzip.readAllProcessOutput();
    ASSERT_EQ (unzip.getExitCode(), 0u) << output;

    const struct { const char* path; int mode; } cases[] = {
        { "B.vst3", 0755 }, { "B.vst3/Contents", 0755 }, { "B.vst3/Contents/B.so", 0755 },
        { "B.vst3/Contents/info.json", 0644 }, { "B.vst3/Contents/plain.bin", 0644 },
    };

    for (const auto& c : cases)
    {
        struct stat info {};
        ASSERT_EQ (::stat (unpacked.getChildFile (c.path).getFullPathName().toRawUTF8(), &info), 0) << c.path;
        // The mask drops the file type bits and keeps the permissions along with setuid, setgid
        // and sticky, so a stray special bit fails too.
        EXPECT_EQ ((int) (info.st_mode & 07777), c.mode) << c.path;
    }
}

TEST (ExportZipBuilder, AnArchiveIsExtendedWithoutUnpackingIt)
{
    TempFolder folder;
    const auto big = folder / "big.bin";
    ASSERT_TRUE (big.replaceWithText (juce::String::repeatedString ("template bytes ", 20000)));

    ExportZipBuilder first;
    first.addFolder ("A.vst3", juce::Time::getCurrentTime());
    first.addFile (big, 9, "A.vst3/big.bin");
    const auto original = folder / "first.zip";
    {
        juce::FileOutputStream out (original);
        ASSERT_TRUE (first.writeToStream (out)) << first.getLastError();
    }

    ExportZipBuilder added;
    // This builder knows only the new entry; the earlier ones come from the archive handed to
    // writeToStreamAfter and keep their places before it.
    added.addEntry (new juce::MemoryInputStream (bytesOf ("data"), true), 0, "A.vst3/data.rom", juce::Time::getCurrentTime());
    const auto extended = folder / "extended.zip";
    double progress = 0.0;
    {
        juce::FileOutputStream out (extended);
        ASSERT_TRUE (added.writeToStreamAfter (original, out, &progress)) << added.getLastError();
    }
    EXPECT_EQ (progress, 1.0);

    juce::ZipFile reader (extended);
    ASSERT_EQ (reader.getNumEntries(), 3);
    EXPECT_EQ (reader.getEntry (0)->filename, "A.vst3/");
    EXPECT_EQ (reader.getEntry (1)->filename, "A.vst3/big.bin");
    EXPECT_EQ (reader.getEntry (2)->filename, "A.vst3/data.rom");
    std::unique_ptr<juce::InputStream> data (reader.createStreamForEntry (2));
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->readEntireStreamAsString(), "data");
    std::unique_ptr<juce::InputStream> copied (reader.createStreamForEntry (1));
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->readEntireStreamAsString(), big.loadFileAsString());

    // The earlier entries are copied byte for byte, not compressed again.
    juce::MemoryBlock before, after;
    ASSERT_TRUE (original.loadFileAsData (before) && extended.loadFileAsData (after));
    // Everything before the directory is local headers and data, which must stay identical. The
    // comparison ends there because the directory itself gains an entry and moves.
    const auto directoryStart = (size_t) u32 (before, before.getSize() - 22 + 16);
    EXPECT_EQ (std::memcmp (before.getData(), after.getData(), directoryStart), 0);

    juce::String output;
    EXPECT_EQ (runUnzipTest (extended, output), 0) << output;

    // Three ways to lack an end record: too short for one, long enough but without its signature,
    // and a real archive whose last 5 of 22 record bytes are gone.
    const struct { const char* label; juce::MemoryBlock bytes; } notArchives[] = {
        { "empty", {} },
        { "text", bytesOf ("not a zip at all, but long enough to hold an end record") },
        { "cut", juce::MemoryBlock (before.getData(), before.getSize() - 5) },
    };

    for (const auto& c : notArchives)
    {
        SCOPED_TRACE (c.label);
        const auto file = folder / "bad.zip";
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        ExportZipBuilder more;
        more.addEntry (new juce::MemoryInputStream (bytesOf ("x"), true), 0, "x", {});
        juce::MemoryOutputStream out;
        EXPECT_FALSE (more.writeToStreamAfter (file, out));
        // The message must name the archive being extended, not the entry being added.
        EXPECT_TRUE (more.getLastError().contains ("bad.zip")) << more.getLastError();
    }
}

TEST (ExportZipBuilder, AStopEndsTheWriteBetweenBlocks)
{
    ExportZipBuilder builder;
    int asked = 0;
    // Answers false three times and true on the fourth call. The 100000 bytes make 25 blocks of
    // 4096, so the stop falls well before the end of the entry.
    builder.setShouldStop ([&asked] { return ++asked > 3; });
    builder.addEntry (new juce::MemoryInputStream (bytesOf (juce::String::repeatedString ("x", 100000)), true), 9,
                      "big.bin", juce::Time::getCurrentTime());

    juce::MemoryOutputStream out;
    EXPECT_FALSE (builder.writeToStream (out));
    EXPECT_EQ (builder.getLastError(), "Stopped");
    EXPECT_EQ (asked, 4) << "asked before the entry and between its 4096-byte blocks";
}
}
