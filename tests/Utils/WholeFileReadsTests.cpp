// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of a whole file from outside, handed a file larger than any real file of its
// kind: each refuses it by its size before reading it (the cost is counted in the bytes the
// thread read, not in time), names the size and the limit where it says why, and still reads a
// file at its limit; and a file there is no memory for fails alone, never the caller.
#include "Parameters/DadaduzoChunks.h"
#include "Parameters/Expansion.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/VelmoraAppParameters.h"
#include "GUI/FontLibrary.h"
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/RegularFileMedia.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"

#include "Support/AllocationCounter.h"
#include "Support/SparseFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

namespace WholeFileReadsTests
{
using namespace Velmora;
using Velmora::Testing::makeSparseFile;
using Velmora::Testing::bytesReadByThisThread;

namespace
{
    constexpr std::int64_t fiftyGigabytes = std::int64_t (50) << 30;

    /** Far less than any limit here: what a reader may read of a file it refuses by its size. */
    constexpr std::int64_t mostReadOfARefusedFile = 1 << 20;

    /** What a reader did with a file: read it, or refused it, saying why where it says so. */
    struct Outcome
    {
        bool read = false;
        juce::String why;
    };

    /** A reader of one kind of file, as its caller calls it, with the kind's limit. */
    struct Reader
    {
        const char* label;
        size_t limit;
        const char* fileName;    ///< in the reader's own folder
        std::string head;        ///< a valid file of its kind, which the rest of the file follows
        bool saysWhy;            ///< whether the reader gives a reason
        bool atLimitIsCheap;     ///< whether a file at the limit is read here (its bytes are all read)
        std::function<Outcome (const juce::File&)> read;
    };

    juce::MemoryBlock pngBytes()
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Settings read from `folder` as the program reads them at start. */
    Outcome readSettings (const juce::File& folder)
    {
        Platform::setFolderOverride (Platform::Folder::userApplicationData, folder);
        juce::StringArray reports;

        {
            VelmoraAppParameters settings (nullptr, [&reports] (const juce::String& line) { reports.add (line); });
            settings.cancelPendingUpdate();
        }

        Platform::setFolderOverride (Platform::Folder::userApplicationData, {});
        return { reports.isEmpty(), reports.joinIntoString ("\n") };
    }

    /** The bytes of an identity record naming the plug-in "Alpha". */
    std::string identityRecord()
    {
        VelmoraPluginInfo::Data data;
        data.init ("Alpha", "Beta", 1, 2);
        const auto& bytes = data.getBinaryData();
        return std::string (bytes.begin(), bytes.end());
    }

    std::vector<Reader> readers()
    {
        const std::string project = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELMORA_STATE velmoraVersion=\"2.5.0\"><INSTRUMENT/></VELMORA_STATE>\n";
        const auto png = pngBytes();

        return {
            { "project", FileSizeLimits::project, "Big.vlmra", project, true, false, [] (const juce::File& f)
              {
                  const auto loaded = ProjectFile::load (f);
                  return Outcome { loaded.wasOk(), loaded.result.getErrorMessage() };
              } },
            { "GUI template", FileSizeLimits::project, "Big.vlmraTemplate", "<GUI guiW=\"1000\"/>", true, false, [] (const juce::File& f)
              {
                  const auto read = ProjectFile::readDocument (f, "template");
                  return Outcome { read.result.wasOk(), read.result.getErrorMessage() };
              } },
            { "document (skins, templates dropped on the canvas, the home page's projects)", FileSizeLimits::project, "skin.xml",
              "<GUI/>", true, false, [] (const juce::File& f)
              {
                  juce::String why;
                  const auto tree = SafeXml::readTree (f, &why);
                  return Outcome { tree.isValid(), why };
              } },
            { "program settings", FileSizeLimits::settings, "Thornquill/VelmoraAppData.xml",
              "<VELMORA_APP_STATE lastEditedFileName=\"null\" currentLoadedFileName=\"null\" existingProjectIsLoaded=\"0\"/>",
              true, true, [] (const juce::File& f) { return readSettings (f.getParentDirectory().getParentDirectory()); } },
            { "audio device setup", FileSizeLimits::settings, "velmora_audio_preferences.xml", "<DEVICESETUP/>", true, true,
              [] (const juce::File& f)
              {
                  const auto parsed = SafeXml::parseFile (f, FileSizeLimits::settings);
                  return Outcome { ! parsed.failed(), parsed.error };
              } },
            { "expansion metadata", FileSizeLimits::settings, "Pack/expansion.xml", "<EXPANSION expansionName=\"Pack\"/>", false, true,
              [] (const juce::File& f)
              {
                  Expansion expansion;
                  return Outcome { expansion.loadFromFolder (f.getParentDirectory()), {} };
              } },
            { "expansion preset", FileSizeLimits::preset, "Pack/Presets/Lead.xml", "<PRESET presetName=\"Lead\"/>", false, true,
              [] (const juce::File& f)
              {
                  Expansion expansion;
                  expansion.expansionFolder = f.getParentDirectory().getParentDirectory();
                  return Outcome { expansion.loadAllPresets().size() == 1, {} };
              } },
            { "FX chain preset", FileSizeLimits::fxPreset, "Big.fxpreset", "<FX_PRESET drive=\"0.5\"/>", false, true,
              [] (const juce::File& f) { return Outcome { FXPresetFile::read (f).isValid(), {} }; } },
            { "small settings text", 4096, "state.txt", "a=1\nb=2\n", false, true,
              [] (const juce::File& f) { return Outcome { TextFile::read (f, 4096).has_value(), {} }; } },
            { "font", FileSizeLimits::font, "Big.ttf", "\x00\x01\x00\x00", false, false,
              [] (const juce::File& f) { return Outcome { FontLibrary::importUserAssetFont (f), {} }; } },
            { "image", FileSizeLimits::image, "Big.png", std::string (static_cast<const char*> (png.getData()), png.getSize()), false, false,
              [] (const juce::File& f) { return Outcome { Platform::loadImage (f).isValid(), {} }; } },
            { "identity record, as the processor reads it", FileSizeLimits::identityRecord, "PluginInfo.dat", identityRecord(), false,
              true, [] (const juce::File& f)
              {
                  VelmoraPluginInfo::Data data;
                  data.load (f);
                  return Outcome { data.getPluginName() == "Alpha", {} };
              } },
            { "identity record, as the factory reads it", FileSizeLimits::identityRecord, "PluginInfo.dat", identityRecord(), false,
              true, [] (const juce::File& f)
              {
                  VelmoraPluginInfo::FactoryFields fields;
                  VelmoraPluginInfo::readFactoryIdentity (f, fields);
                  return Outcome { fields.pluginName == "Alpha", {} };
              } },
            { "enciphered sample", FileSizeLimits::sample, "Big.renc", "RIFF", false, false, [] (const juce::File& f)
              {
                  const auto deciphered = SampleEncryption::getTempAudioFile (f, "key", ".wav");
                  const auto made = deciphered.existsAsFile();
                  SampleEncryption::releaseTempAudioFile (deciphered);
                  return Outcome { made, {} };
              } },
        };
    }
}

TEST (WholeFileReads, EveryReaderRefusesAFileLargerThanItsKindUnreadAndReadsOneAtItsLimit)
{
    ASSERT_GE (bytesReadByThisThread(), 0) << "the system does not say what a thread read";

    for (const auto& reader : readers())
    {
        for (const auto size : { (std::int64_t) reader.limit + 1, std::max (fiftyGigabytes, (std::int64_t) reader.limit + 1) })
        {
            SCOPED_TRACE (juce::String (reader.label) + ", " + Platform::describeSize (size));
            const Testing::TempFolder folder;
            const auto file = folder / reader.fileName;
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (makeSparseFile (file, reader.head, size));

            const auto before = bytesReadByThisThread();
            const auto outcome = reader.read (file);
            const auto read = bytesReadByThisThread() - before;

            EXPECT_FALSE (outcome.read);
            EXPECT_LT (read, mostReadOfARefusedFile) << "bytes read of a file refused by its size";

            if (reader.saysWhy)
            {
                EXPECT_TRUE (outcome.why.contains (file.getFullPathName())) << outcome.why;
                EXPECT_TRUE (outcome.why.contains ("is " + Platform::describeSize (size))) << outcome.why;
                EXPECT_TRUE (outcome.why.contains ("limit of " + Platform::describeSize ((juce::int64) reader.limit))) << outcome.why;
            }
        }

        // A file of the greatest size its kind may have is still read, where reading all of it
        // costs little. What follows the head reads as zeros, and a zero byte ends a text.
        if (reader.atLimitIsCheap)
        {
            SCOPED_TRACE (juce::String (reader.label) + ", at its limit");
            const Testing::TempFolder folder;
            const auto file = folder / reader.fileName;
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (makeSparseFile (file, reader.head, (std::int64_t) reader.limit));

            const auto outcome = reader.read (file);
            EXPECT_TRUE (outcome.read) << outcome.why;
        }
    }
}

// The one read every reader goes through: the limit is judged on the open file, and a file
// that grows while it is read is read no further than one byte past the limit. The system's
// own files tell a size of 0 and then give their text, as a file that grew since would.
TEST (WholeFileReads, TheLimitHoldsBeforeAndWhileAFileIsRead)
{
    const Testing::TempFolder folder;
    const auto file = folder / "f.bin";

    struct Case { const char* label; std::int64_t size; size_t limit; Platform::WholeFile::Outcome expected; };
    const Case cases[] = {
        { "empty", 0, 0, Platform::WholeFile::Outcome::read },
        { "at the limit", 4096, 4096, Platform::WholeFile::Outcome::read },
        { "one byte past", 4097, 4096, Platform::WholeFile::Outcome::tooLarge },
        { "fifty gigabytes", fiftyGigabytes, 4096, Platform::WholeFile::Outcome::tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (makeSparseFile (file, "head", c.size));
        const auto whole = Platform::readWholeFile (file, c.limit);
        EXPECT_EQ (whole.outcome, c.expected);
        EXPECT_EQ (whole.size, c.size);
        EXPECT_EQ ((std::int64_t) whole.bytes.getSize(), c.expected == Platform::WholeFile::Outcome::read ? c.size : 0);
    }

    EXPECT_EQ (Platform::describeSize (fiftyGigabytes), "50.0 GB (53,687,091,200 bytes)");
    EXPECT_EQ (Platform::readWholeFile (file, 4096).describeFailure ("projects"),
               "is 50.0 GB (53,687,091,200 bytes), more than the limit of 4.0 KB (4,096 bytes) for projects, so it was not read");
    EXPECT_EQ (Platform::readWholeFile (folder / "missing", 4096).describeFailure(), "does not exist");

    const juce::File status ("/proc/self/status");
    ASSERT_TRUE (Platform::isRegularFile (status));
    ASSERT_EQ (status.getSize(), 0);

    const auto grown = Platform::readWholeFile (status, 16);
    EXPECT_EQ (grown.outcome, Platform::WholeFile::Outcome::tooLarge);
    EXPECT_EQ (grown.size, 17) << "read one byte past the limit, and no further";

    const auto whole = Platform::readWholeFile (status, 1 << 20);
    ASSERT_EQ (whole.outcome, Platform::WholeFile::Outcome::read);
    EXPECT_TRUE (whole.bytes.toString().contains ("VmRSS")) << whole.bytes.toString();
}

// The instrument's tree in a data container, as a plug-in reads it inside its host: a chunk
// larger than any project is no tree, and none of it is read.
TEST (WholeFileReads, AContainersTreeLargerThanAnyProjectIsRefusedUnread)
{
    /** A chunk's data of any length, counting what is read of it. */
    struct ClaimedData final : juce::InputStream
    {
        explicit ClaimedData (juce::int64 length) : length (length) {}
        juce::int64 getTotalLength() override { return length; }
        bool isExhausted() override { return position >= length; }
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 p) override { position = p; return true; }

        int read (void* destination, int maxBytes) override
        {
            const auto n = (int) std::min ((juce::int64) maxBytes, length - position);
            std::memset (destination, 0, (size_t) n);
            position += n;
            bytesRead += n;
            return n;
        }

        juce::int64 length, position = 0, bytesRead = 0;
    };

    for (const auto length : { (juce::int64) FileSizeLimits::project + 1, (juce::int64) fiftyGigabytes })
    {
        SCOPED_TRACE (length);
        ClaimedData data (length);
        EXPECT_FALSE (Dadaduzo::Chunks::readValueTree (data).isValid());
        EXPECT_EQ (data.bytesRead, 0);
    }
}

TEST (WholeFileReads, AFileThereIsNoMemoryForFailsAloneAndSaysSo)
{
    if (! Testing::ScopedFailingAllocations::isAvailable())
        GTEST_SKIP() << "a sanitizer build leaves allocation to the sanitizer, which ends the process on a failed request";

    // Every allocation of `failFrom` bytes or more fails, after `spared` of them: the first is
    // the block the whole file is read into, the next ones the reader's own.
    constexpr size_t megabyte = 1 << 20;
    const std::string big (3 * megabyte, 'x');
    const auto project = "<VELMORA_STATE><INSTRUMENT instrumentName=\"" + big + "\"/></VELMORA_STATE>";

    struct Case
    {
        const char* label;
        const char* fileName;
        std::string content;
        size_t failFrom;
        int spared;
        bool saysWhy;
        std::function<Outcome (const juce::File&)> read;
    };

    const auto loadProject = [] (const juce::File& f)
    {
        const auto loaded = ProjectFile::load (f);
        return Outcome { loaded.wasOk(), loaded.result.getErrorMessage() };
    };

    const auto readTree = [] (const juce::File& f)
    {
        juce::String why;
        const auto tree = SafeXml::readTree (f, &why);
        return Outcome { tree.isValid(), why };
    };

    const Case cases[] = {
        { "the whole read", "f.bin", big, megabyte, 0, true, [] (const juce::File& f)
          {
              const auto whole = Platform::readWholeFile (f, 16 * megabyte);
              return Outcome { whole.wasRead(), f.getFullPathName() + " " + whole.describeFailure() };
          } },
        { "a project, as it is read", "p.vlmra", project, megabyte, 0, true, loadProject },
        { "a project, as it is parsed", "p.vlmra", project, megabyte, 1, true, loadProject },
        { "a document, as it is read", "skin.xml", project, megabyte, 0, true, readTree },
        { "a document, as it is parsed", "skin.xml", project, megabyte, 1, true, readTree },
        { "program settings", "Thornquill/VelmoraAppData.xml", "<VELMORA_APP_STATE lastEditedFileName=\"" + big + "\"/>",
          megabyte, 0, true, [] (const juce::File& f) { return readSettings (f.getParentDirectory().getParentDirectory()); } },
        { "FX chain preset, as it is parsed", "p.fxpreset", "<FX_PRESET drive=\"" + std::string (600 << 10, '1') + "\"/>",
          256 << 10, 1, false, [] (const juce::File& f) { return Outcome { FXPresetFile::read (f).isValid(), {} }; } },
        { "text file", "t.txt", big, megabyte, 0, false,
          [] (const juce::File& f) { return Outcome { TextFile::read (f, 16 * megabyte).has_value(), {} }; } },
        { "font", "f.ttf", big, megabyte, 0, false, [] (const juce::File& f) { return Outcome { AssetFont::fromFontFile (f).isValid(), {} }; } },
        { "image", "i.png", big, megabyte, 0, false, [] (const juce::File& f) { return Outcome { Platform::loadImage (f).isValid(), {} }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const Testing::TempFolder folder;
        const auto file = folder / c.fileName;
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size()));

        Outcome outcome;
        bool threw = false;
        int failures = 0;

        {
            const Testing::ScopedFailingAllocations failing (c.failFrom, c.spared);

            try
            {
                outcome = c.read (file);
            }
            catch (...)
            {
                threw = true;
            }

            failures = failing.getFailures();
        }

        EXPECT_FALSE (threw) << "the failed allocation reached the caller";
        EXPECT_GT (failures, 0) << "nothing large was asked for";
        EXPECT_FALSE (outcome.read);

        if (c.saysWhy)
        {
            EXPECT_TRUE (outcome.why.contains (file.getFullPathName())) << outcome.why;
            EXPECT_TRUE (outcome.why.contains ("not enough memory")) << outcome.why;
        }
    }

    // The plug-ins' own: the state a host hands back, and the tree of a data container.
    {
        juce::MemoryOutputStream state;
        state.write ("VC2!", 4);
        state.writeInt ((int) project.size() + 1);
        state.write (project.data(), project.size());
        state.writeByte (0);

        const Testing::ScopedFailingAllocations failing (megabyte);
        const auto parsed = SafeXml::parseBinaryXml (state.getData(), state.getDataSize());
        EXPECT_TRUE (parsed.failed());
        EXPECT_TRUE (parsed.outOfMemory) << parsed.error;
    }

    {
        juce::MemoryInputStream chunk (big.data(), big.size(), false);
        const Testing::ScopedFailingAllocations failing (megabyte);
        EXPECT_FALSE (Dadaduzo::Chunks::readValueTree (chunk).isValid());
        EXPECT_GT (failing.getFailures(), 0);
    }
}
}
