// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleFileResolver.h"
#include "Parameters/SampleParameters.h"
#include "Parameters/VLog.h"
#include "Utils/PlatformModuleOverride.h"
#include "Utils/RealPath.h"
#include "WrapperTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace SampleFileSearchTests
{
using namespace WrapperTests;
using Folder = Velmora::Platform::Folder;

namespace
{
    // Puts real files into sandboxed user folders and checks which of them the sample search
    // picks, and what becomes of enciphered copies. A `SampleFixture` supplies the folders and an
    // instrument tree with one sample; a test edits the sample's properties, creates candidate
    // files and asks `SampleParameters::resolveSampleAudioFile` or a wrapper for the result.
    // Enciphered copies come back as deciphered temporary files, which the wrapper removes itself
    // but a direct caller has to release. The search also looks near the test executable, outside
    // the sandbox, so the fixture class skips its tests when folders there could change the
    // outcome.
    int modeOf (const juce::File& file)
    {
        // The `struct` keyword is required, since `stat` names both the type and the function.
        struct stat info {};
        // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
        // sticky bits. A failed call gives -1, which no real mode can equal, so a missing file
        // can't pass a comparison.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    bool nothingNearExecutable (std::initializer_list<const char*> names)
    {
        auto folder = Velmora::Platform::getExecutableFile().getParentDirectory();

        // Looks at the executable's own folder and seven levels above it. Near the root the loop
        // just repeats, as the root is its own parent.
        for (int i = 0; i < 8; ++i, folder = folder.getParentDirectory())
            for (const auto* name : names)
                if (folder.getChildFile (name).exists())
                    return false;

        return true;
    }

    /** An instrument "Acme" / "Pad" with one sample, in sandboxed user folders:
        copies in appData/Acme/Pad/Samples, expansions in documents/Acme/Pad/Expansions,
        the samples folder documents/Velmora/Samples. */
    struct SampleFixture
    {
        // The members are declared further down but are already constructed when this body runs,
        // so `elsewhere` is ready for the stored path. That path is only written into the tree,
        // not created on disk: a test that wants the file there must make it.
        SampleFixture()
        {
            instrument.setProperty (IDs::companyName, "Acme", nullptr);
            instrument.setProperty (IDs::instrumentName, "Pad", nullptr);
            instrument.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
            instrument.getChild (0).appendChild (juce::ValueTree (IDs::LAYER), nullptr);
            sample = createSampleState (0, elsewhere / "Library/Bank/Samples/Kick.wav", 60, 0, 127, 0, 127);
            // `ValueTree` is a handle to a shared node, so later edits through `sample` change the
            // node inside the instrument. The sample has to hang in the tree, because the company
            // and instrument names are reachable from it only through its parents.
            instrument.getChild (0).getChild (0).appendChild (sample, nullptr);
        }

        // Both paths assume the names Acme and Pad. A test that renames the owner has to build its
        // own paths.
        juce::File copies() const     { return appData / "Acme/Pad/Samples"; }
        juce::File expansions() const { return documents / "Acme/Pad/Expansions"; }

        void setStoredPath (const juce::String& path) { sample.setProperty (IDs::sampleFilePath, path, nullptr); }

        // Sets all three properties together, since `createSampleState` starts with no copy, no
        // encryption and the key "none". The default argument replaces that "none" with an empty
        // key.
        void markCopied (bool encrypted, const juce::String& key = {})
        {
            sample.setProperty (IDs::hasBeenCopied, true, nullptr);
            sample.setProperty (IDs::sampleIsEncrypted, encrypted, nullptr);
            sample.setProperty (IDs::sampleEncryptionKey, key, nullptr);
        }

        ScopedFolder appData { Folder::userApplicationData };
        ScopedFolder documents { Folder::userDocuments };
        ScopedFolder temporary { Folder::temporary };
        // Stands for a place outside the three user folders, such as the library a sample first
        // came from.
        Velmora::Testing::TempFolder elsewhere;
        juce::ValueTree instrument { IDs::INSTRUMENT };
        juce::ValueTree sample;
    };

    juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
    {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        juce::Random random (seed);
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        return block;
    }

    /** An enciphered copy as the framework's BlowFish writes it. */
    juce::File writeEncryptedCopy (const juce::File& file, const juce::MemoryBlock& plain, const juce::String& key)
    {
        // `encrypt` works in place, so it gets a copy and the caller's plain bytes stay available
        // for comparison.
        auto data = plain;
        // The length is counted in UTF-8 bytes, not characters. With an accented letter in the
        // key, `length()` would be too short and cut the key off.
        juce::BlowFish (key.toRawUTF8(), (int) key.getNumBytesAsUTF8()).encrypt (data);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    // Gathers messages from both logging interfaces in one text. JUCE keeps only a plain pointer
    // to the current logger, so the destructor must clear it before the object is gone. That
    // logger is global, so two of these must not overlap.
    struct CapturingLogger : juce::Logger, VLog::VLogListener
    {
        CapturingLogger()  { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { text << message << "\n"; }
        void logMessage (const juce::String& message, VLog::Level) override { text << message << "\n"; }
        juce::String text;
    };
}

class SampleFileSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in `SetUp` also keeps the test body from running.
        if (! nothingNearExecutable ({ "Samples", "Expansions", "Assets" }))
            GTEST_SKIP() << "a Samples, Expansions or Assets folder lies near the test executable";
    }
};

TEST_F (SampleFileSearch, TheFirstRuleThatYieldsAFileWins)
{
    SampleFixture f;
    // Rule 1 looks for a plain copy, so the sample must be marked as copied but not encrypted.
    f.markCopied (false);

    const auto stored = f.elsewhere / "Library/Bank/Samples/Kick.wav";

    struct Case { const char* rule; juce::File file; };
    // Building the table creates all six files before the loop starts. The row order is the
    // expected priority and the deletions below depend on it, so a new rule belongs at its own
    // rank.
    const Case cases[] = {
        { "1 plain copy", makeFile (f.copies().getChildFile ("Kick_cpy.wav")) },
        { "2 stored path", makeFile (stored) },
        { "3 expansion", makeFile (f.expansions().getChildFile ("Bank/Samples/Kick.wav")) },
        { "4 samples folder", makeFile (f.documents / "Velmora/Samples/Kick.wav") },
        { "5 documents/Velmora", makeFile (f.documents / "Velmora/Other/Kick.wav") },
        { "6 copy folder", makeFile (f.copies().getChildFile ("Kick.wav")) },
    };

    // All present: each rule wins once those before it have lost their file.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        // A new wrapper in each round has no result left from a file that was deleted in an
        // earlier one.
        SampleParameters wrapper (f.sample, 0, 0);
        EXPECT_EQ (wrapper.getSampleAudioFile(), c.file);
        EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, c.file);
        EXPECT_FALSE (SampleParameters::resolveSampleAudioFile (f.sample).isTemporaryCopy);
        // Uncovers the next rule: once `Kick_cpy.wav` is gone the stored path wins, then the
        // expansion, and so on until nothing is left.
        c.file.deleteFile();
    }

    // 8: nothing anywhere gives the stored path itself.
    EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, stored);
    // A returned file therefore need not exist, and callers have to check for themselves.
    EXPECT_FALSE (stored.exists());
}

TEST_F (SampleFileSearch, OwnerNamesThatAreNoPlainFolderNamesStillFindCopiesAndExpansions)
{
    // The copy and expansion folders take the names' safe forms; a name with nothing safe in
    // it is left out of the path.
    struct Case { const char* company; const char* instrument; const char* folder; };
    // In the last row "A:B" becomes "A_B" and ".." leaves nothing, so the copy is expected in
    // `appData/A_B/Samples`, with no instrument folder below the company's.
    const Case cases[] = {
        { "Acme", "Keys 1/2", "Acme/Keys 1_2" },
        { "", "Pad", "Pad" },
        { "A:B", "..", "A_B" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.company) + " / " + c.instrument);
        SampleFixture f;
        f.instrument.setProperty (IDs::companyName, c.company, nullptr);
        f.instrument.setProperty (IDs::instrumentName, c.instrument, nullptr);
        f.markCopied (false);

        const auto copy = makeFile (f.appData / (juce::String (c.folder) + "/Samples/Kick_cpy.wav"));
        EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, copy);

        // Takes the copy away and clears its mark. The stored path was not created in this
        // fixture, so the expansion is the next place that can match.
        copy.deleteFile();
        f.sample.setProperty (IDs::hasBeenCopied, false, nullptr);
        const auto inExpansion = makeFile (f.documents / (juce::String (c.folder) + "/Expansions/Bank/Samples/Kick.wav"));
        EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, inExpansion);
    }
}

TEST_F (SampleFileSearch, TheLastRuleLooksBesideTheProgramNotBesideAPluginModule)
{
    // Inside a plug-in the running module is the plug-in's binary in its bundle; the program
    // is the host.
    SampleFixture f;
    const auto module = makeFile (f.elsewhere / "Bundle.vst3/Contents/x86_64-linux/Bundle.so");
    Velmora::Platform::setRunningModuleOverride (module);
    // The override is global, so the guard resets it even when an assertion leaves the test early.
    struct EndOverride { ~EndOverride() { Velmora::Platform::setRunningModuleOverride ({}); } } endOverride;

    // A random name keeps files that happen to lie near the executable from matching.
    const auto name = "velmora-search-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".wav";
    const auto besideModule = makeFile (module.getSiblingFile (name));
    // The folder "gone" doesn't exist and `sampleName` is still "Kick.wav", so a hit can only come
    // from the file name at the end of the stored path.
    f.setStoredPath ((f.elsewhere / "gone").getChildFile (name).getFullPathName());
    // At this point only the module's neighbour exists, so a search starting from the module would
    // return it here.
    EXPECT_NE (SampleParameters::resolveSampleAudioFile (f.sample).file, besideModule);

    const auto besideProgram = Velmora::Platform::getExecutableFile().getSiblingFile (name);
    // This file lies in the real program folder, outside the sandbox, so it needs its own removal.
    // The guard is set up before the file is made, which covers a failing assertion as well.
    struct RemoveAtEnd { juce::File file; ~RemoveAtEnd() { file.deleteFile(); } } cleanup { besideProgram };
    ASSERT_TRUE (makeFile (besideProgram).existsAsFile());
    EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, besideProgram);
}

TEST_F (SampleFileSearch, AFileBesideTheRunningExecutableIsFoundLast)
{
    SampleFixture f;
    const auto name = "velmora-search-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".wav";
    const auto besideModule = Velmora::Platform::getExecutableFile().getParentDirectory().getChildFile (name);
    // As above, the file is outside the sandbox and has to be deleted on every way out of the
    // test.
    struct RemoveAtEnd { juce::File file; ~RemoveAtEnd() { file.deleteFile(); } } cleanup { besideModule };

    ASSERT_TRUE (makeFile (besideModule).existsAsFile());
    // Leaves the stored path without a file, and the fixture's folders hold no match either, so
    // the search gets as far as the program's folder.
    f.setStoredPath ((f.elsewhere / "gone").getChildFile (name).getFullPathName());

    EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, besideModule);
}

TEST_F (SampleFileSearch, ExpansionsAreSearchedByExpansionNameAndSamplesFolder)
{
    struct Case
    {
        const char* label;
        const char* storedPath;
        // Files that must not be picked come before the right one, so taking the first file made
        // would fail.
        std::vector<const char*> filesBelowExpansions;
        const char* expected; // below the expansions folder; null: not found there
    };

    // The Windows path must be split at its backslashes on any platform: expansion "Bank", folder
    // "samples", file "KICK.WAV", matched without regard to case. In the nested row A/Other has
    // the right file but the wrong expansion name, so B/Bank wins. "*.wav" must not match Kick.wav
    // as a pattern. In the last row ".." taken as an expansion name would lead to
    // `documents/Acme/Pad/Samples`, next to the expansions folder, where a file is waiting that
    // must not be found.
    const Case cases[] = {
        { "direct, Windows path and letter case", "C:\\Old\\Bank\\samples\\KICK.WAV", { "Other/Samples/Kick.wav", "Bank/Samples/kick.wav" }, "Bank/Samples/kick.wav" },
        { "nested, grandparent must be the expansion", "/gone/Bank/Samples/Kick.wav", { "A/Other/Samples/Kick.wav", "B/Bank/Samples/Kick.wav" }, "B/Bank/Samples/Kick.wav" },
        { "no expansion name: any Samples folder", "/gone/loose/Kick.wav", { "A/NotSamples/Kick.wav", "B/X/samples/Kick.wav" }, "B/X/samples/Kick.wav" },
        { "a name is no wildcard", "/gone/Bank/Samples/*.wav", { "Bank/Samples/Kick.wav" }, nullptr },
        { "an expansion name cannot leave the folder", "/gone/../Samples/Kick.wav", { "../Samples/Kick.wav" }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SampleFixture f;
        f.setStoredPath (c.storedPath);

        for (const auto* file : c.filesBelowExpansions)
            makeFile (f.expansions().getChildFile (file));

        const auto found = SampleParameters::resolveSampleAudioFile (f.sample).file;

        // When nothing matches, the search still returns a path, so the null rows check that no
        // file is there instead of comparing with an empty file.
        if (c.expected != nullptr)
            EXPECT_EQ (found, f.expansions().getChildFile (c.expected));
        else
            EXPECT_FALSE (found.existsAsFile()) << found.getFullPathName();
    }
}

TEST_F (SampleFileSearch, ACopyIsLookedForOnlyInsideTheCopyFolder)
{
    SampleFixture f;
    const auto outside = makeFile (f.elsewhere / "outside/Kick_cpy.wav");
    // `getChildFile` returns an absolute path unchanged, so joining this name to the copy folder
    // as it stands would lead straight to `outside`.
    f.sample.setProperty (IDs::sampleName, (f.elsewhere / "outside/Kick.wav").getFullPathName(), nullptr);
    f.markCopied (false);
    f.setStoredPath ("/gone/Kick.wav");

    EXPECT_NE (SampleParameters::resolveSampleAudioFile (f.sample).file, outside);

    // Only the last part of the name counts: the long path ends in Kick.wav, which gives
    // `Kick_cpy.wav` inside the copy folder.
    const auto inside = makeFile (f.copies().getChildFile ("Kick_cpy.wav"));
    EXPECT_EQ (SampleParameters::resolveSampleAudioFile (f.sample).file, inside);
}

TEST_F (SampleFileSearch, AnEncipheredCopyIsDecipheredIntoATemporaryFileThatIsRemovedAfterUse)
{
    struct Case { const char* label; size_t size; const char* sampleName; const char* extension; const char* copyName; const char* tempEnding; };
    // The copy's name is the sample name up to its first dot plus "_enc.renc", so "Pad.long
    // name.flac" gives `Pad_enc.renc`. The ending of the deciphered file comes from the stored
    // extension, which is how "Snare", a name without a dot, still ends in ".aif".
    const Case cases[] = {
        { "odd length", 1001, "Kick.wav", ".wav", "Kick_enc.renc", "Kick_enc.wav" },
        { "multiple of 8", 1024, "Pad.long name.flac", ".flac", "Pad_enc.renc", "Pad_enc.flac" },
        { "no dot", 77, "Snare", ".aif", "Snare_enc.renc", "Snare_enc.aif" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SampleFixture f;
        // The accented letter takes two bytes, so a key measured in characters would not decipher
        // the data.
        const auto key = juce::String::fromUTF8 ("s3cr3t-k\xc3\xa9y");
        const auto plain = randomBytes (c.size, (juce::int64) c.size);
        writeEncryptedCopy (f.copies().getChildFile (c.copyName), plain, key);
        f.sample.setProperty (IDs::sampleName, c.sampleName, nullptr);
        f.sample.setProperty (IDs::sampleFileExtension, c.extension, nullptr);
        f.markCopied (true, key);

        // Starts before the wrapper exists, so everything logged through it during the search can
        // be checked for the key.
        CapturingLogger logs;
        // Declared outside the inner block so that the path is still known after the wrapper is
        // destroyed.
        juce::File temporary;
        {
            SampleParameters wrapper (f.sample, 0, 0);
            temporary = wrapper.getSampleAudioFile();

            // Deciphered audio lies in a folder of this process that only this user can enter,
            // never in the shared temporary folder itself.
            ASSERT_TRUE (temporary.existsAsFile());
            const auto privateFolder = temporary.getParentDirectory();
            EXPECT_EQ (privateFolder, SampleEncryption::getDecipheredFolder());
            // Both sides are resolved first, because the temporary folder may be reached through a
            // symbolic link and the plain paths could then differ.
            EXPECT_EQ (Velmora::Platform::realPath (privateFolder).getParentDirectory(), Velmora::Platform::realPath (f.temporary.getFile()));
            EXPECT_EQ (modeOf (privateFolder), 0700);
            EXPECT_TRUE (temporary.getFileName().endsWith (c.tempEnding)) << temporary.getFileName();

            juce::MemoryBlock deciphered;
            temporary.loadFileAsData (deciphered);
            // Equal blocks also mean equal sizes, so the padding must be gone: 1001 bytes are
            // enciphered as 1008, and 1024 as 1032.
            EXPECT_EQ (deciphered, plain);

            // Asking again reuses the copy instead of leaving another one behind.
            EXPECT_EQ (wrapper.getSampleAudioFile(), temporary);
            EXPECT_EQ (privateFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
            EXPECT_EQ (f.temporary.getFile().getNumberOfChildFiles (juce::File::findFiles), 0);
        }

        EXPECT_FALSE (temporary.exists()) << "the wrapper removes its deciphered copy";
        EXPECT_FALSE (logs.text.contains (key));

        // The export's own request hands the copy over to be deleted by its receiver.
        const auto handedOver = SampleParameters::resolveSampleAudioFile (f.sample);
        EXPECT_TRUE (handedOver.isTemporaryCopy);
        EXPECT_TRUE (handedOver.file.existsAsFile());
        // No wrapper owns this copy, so it stays on disk until the receiver releases it.
        SampleEncryption::releaseTempAudioFile (handedOver.file);
        EXPECT_FALSE (handedOver.file.exists());
    }
}

TEST_F (SampleFileSearch, AMissingOrHostileEncipheredCopyLeavesNothingBehind)
{
    SampleFixture f;
    f.markCopied (true, "key");
    makeFile (f.elsewhere / "Library/Bank/Samples/Kick.wav"); // the search still ends at the copy

    // No enciphered file exists yet. The result is a path in the private folder with nothing
    // behind it, and `isTemporaryCopy` is false, so the caller has nothing to release.
    auto resolved = SampleParameters::resolveSampleAudioFile (f.sample);
    EXPECT_FALSE (resolved.isTemporaryCopy);
    EXPECT_FALSE (resolved.file.exists());
    EXPECT_EQ (resolved.file.getParentDirectory(), SampleEncryption::getDecipheredFolder());
    EXPECT_EQ (SampleEncryption::getDecipheredFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A stored extension cannot place the deciphered audio outside the private folder.
    writeEncryptedCopy (f.copies().getChildFile ("Kick_enc.renc"), randomBytes (64, 1), "key");
    f.sample.setProperty (IDs::sampleFileExtension, "/../../escaped.wav", nullptr);
    resolved = SampleParameters::resolveSampleAudioFile (f.sample);
    // The odd extension doesn't make the request fail: the audio is deciphered, and the file still
    // lies directly in the private folder.
    EXPECT_TRUE (resolved.isTemporaryCopy);
    EXPECT_EQ (resolved.file.getParentDirectory(), SampleEncryption::getDecipheredFolder());
    EXPECT_EQ (Velmora::Platform::realPath (resolved.file.getParentDirectory()).getParentDirectory(), Velmora::Platform::realPath (f.temporary.getFile()));
    SampleEncryption::releaseTempAudioFile (resolved.file);
}

TEST (SampleEncryption, DecipheringUndoesTheFrameworksCipherAndItsPadding)
{
    // Keyed with the key's bytes, as many as there are: none for an empty key.
    for (const auto& key : { juce::String ("velmora"), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn")), juce::String() })
    {
        SCOPED_TRACE (key.toStdString());

        // The sizes lie on and around the cipher's block of 8 bytes, with an empty block as the
        // lower limit.
        for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 1000 })
        {
            SCOPED_TRACE ((int) size);
            const auto plain = randomBytes (size, 42);
            auto data = plain;
            juce::BlowFish (key.toRawUTF8(), (int) key.getNumBytesAsUTF8()).encrypt (data);
            // Padding is always added, from 1 to 8 bytes: 0 and 7 bytes become 8, while 8 and 9
            // become 16. A full block grows as well, so the padding can always be found and
            // removed.
            EXPECT_EQ (data.getSize(), (size / 8 + 1) * 8);
            EXPECT_NE (data, plain);

            // Works in place and shrinks the block to its original size.
            SampleEncryption::decryptBlock (data, key);
            EXPECT_EQ (data, plain);
        }
    }

    // A length that is no multiple of 8 is left as it is.
    auto odd = randomBytes (13, 7);
    const auto oddCopy = odd;
    SampleEncryption::decryptBlock (odd, "velmora");
    EXPECT_EQ (odd, oddCopy);
}

TEST_F (SampleFileSearch, TheExportFindsSamplesInTheSameOrder)
{
    SampleFixture f;
    const auto inExpansion = makeFile (f.expansions().getChildFile ("Bank/Samples/Kick.wav"));

    // The sample is not marked as copied yet and its stored path has no file, so the expansion is
    // what the export finds.
    auto resolved = Dadaduzo::resolveSampleFile (f.sample);
    EXPECT_EQ (resolved.file, inExpansion);
    EXPECT_FALSE (resolved.isTemporaryCopy);

    // The expansion file stays in place, so the changed result below comes from the copy's higher
    // rank and not from a missing rival.
    writeEncryptedCopy (f.copies().getChildFile ("Kick_enc.renc"), randomBytes (100, 3), "key");
    f.markCopied (true, "key");
    resolved = Dadaduzo::resolveSampleFile (f.sample);
    EXPECT_TRUE (resolved.isTemporaryCopy);
    EXPECT_EQ (resolved.file.getParentDirectory(), SampleEncryption::getDecipheredFolder());
    EXPECT_EQ (Velmora::Platform::realPath (resolved.file.getParentDirectory()).getParentDirectory(), Velmora::Platform::realPath (f.temporary.getFile()));
    // The export's result follows the same ownership rule: whoever receives a temporary copy has
    // to release it.
    SampleEncryption::releaseTempAudioFile (resolved.file);
}
}
