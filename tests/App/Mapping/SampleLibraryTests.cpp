// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "mapping/RootNotes/RootNoteDetection.h"

#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace SampleLibraryTests
{
namespace
{
    // Returning a juce::File lets `/` chain, as in root / "Loops" / "Deep". getChildFile resolves
    // its argument as a path, so an absolute path or ".." would leave the folder; the tests pass
    // plain names only.
    juce::File operator/ (const juce::File& folder, const juce::String& child) { return folder.getChildFile (child); }
}
TEST (SampleLibrary, AudioFilesAreKnownByExtensionInAnyCase)
{
    struct Case { const char* name; bool audio; };
    // Only the last suffix counts: "kick.wav.bak" is refused for its ".bak", and "wav" has no dot
    // and therefore no extension.
    const Case cases[] = {
        { "kick.wav", true }, { "KICK.WAV", true }, { "pad.Aif", true }, { "pad.aiff", true },
        { "loop.flac", true }, { "loop.ogg", true }, { "voice.mp3", true },
        { "notes.txt", false }, { "song.mid", false }, { "wav", false }, { "kick.wav.bak", false },
    };

    // The test creates none of these files, so the answer has to come from the name alone.
    for (const auto& c : cases)
        EXPECT_EQ (SampleLibrary::isAudioFile (juce::File ("/samples").getChildFile (c.name)), c.audio) << c.name;
}

TEST (SampleLibrary, TypedNamesThatCouldLeaveTheirFolderAreRefused)
{
    struct Case { const char* name; bool accepted; };
    // A leading "~" or "." is accepted, while ".." is refused wherever it stands, even in the
    // harmless "x..y". Both kinds of slash are refused, whatever the platform's own separator is.
    const Case cases[] = {
        { "Kicks", true }, { "kick 2.wav", true }, { "~home", true }, { ".hidden", true },
        { "", false }, { "../x", false }, { "..", false }, { "a/b", false }, { "a\\b", false },
        { "/tmp/x", false }, { "x..y", false },
    };

    for (const auto& c : cases)
    {
        const auto result = SampleLibrary::checkEntryName (c.name);
        EXPECT_EQ (result.wasOk(), c.accepted) << "\"" << c.name << "\"";

        if (! c.accepted)
        {
            // Every refusal carries the same message, the empty name included.
            EXPECT_EQ (result.getErrorMessage(), SampleLibrary::invalidNameMessage);
        }
    }
}

TEST (SampleLibrary, AcceptedNamesAlwaysNameADirectChild)
{
    const Velmora::Testing::TempFolder folder;

    for (const auto* name : { "~", "~root", "~/x", "Kicks" })
    {
        // Refused names are skipped because childFile is only held to its promise for names the
        // check accepts. On Linux and macOS getChildFile takes a path that begins with "~" as
        // absolute, so an accepted "~root" must go through childFile to stay under the folder.
        if (SampleLibrary::checkEntryName (name).wasOk())
        {
            EXPECT_EQ (SampleLibrary::childFile (folder.getFile(), name).getParentDirectory(), folder.getFile()) << name;
        }
    }

    (folder / "kick.wav").create();
    (folder / "kick2.wav").create();
    // The unnumbered file counts as the first, so numbering starts at 2: kick.wav and kick2.wav
    // are taken, which leaves kick3.wav. A free name such as snare.wav gets no number.
    EXPECT_EQ (SampleLibrary::nonexistentChildFile (folder.getFile(), "kick", ".wav"), folder / "kick3.wav");
    EXPECT_EQ (SampleLibrary::nonexistentChildFile (folder.getFile(), "snare", ".wav"), folder / "snare.wav");
}

TEST (SampleLibrary, CategoryFoldersAndPathLabels)
{
    const Velmora::Testing::TempFolder root;

    struct Case { int index; const char* folder; int indexBack; };
    // An index outside 1 to 6 gives the root itself, written here as an empty folder name. The way
    // back is not symmetric: "Drums" and "Instruments" have indices 1 and 2 but their folders map
    // back to 0.
    const Case cases[] = {
        { 0, "", 0 }, { 1, "Drums", 0 }, { 2, "Instruments", 0 }, { 3, "Loops", 3 },
        { 4, "One Shots", 4 }, { 5, "Foley", 5 }, { 6, "Effects", 6 }, { 7, "", 0 }, { -1, "", 0 },
    };

    for (const auto& c : cases)
    {
        const auto folder = SampleLibrary::getCategoryFolder (root.getFile(), c.index);
        EXPECT_EQ (folder, juce::String (c.folder).isEmpty() ? root.getFile() : root / c.folder) << c.index;
        EXPECT_EQ (SampleLibrary::categoryIndexOf (root.getFile(), folder), c.indexBack) << c.index;
    }

    // The folders must exist before the labels are asked for, since a folder that is not on disk
    // gets an empty label, as "Gone" shows below.
    SampleLibrary::createLibraryFolders (root.getFile());
    (root / "Loops" / "Deep").createDirectory();

    EXPECT_EQ (SampleLibrary::pathLabelText (root.getFile(), root.getFile()), "Samples");
    // " / " stands only between the "Samples" heading and the relative path, which keeps its own
    // separators.
    EXPECT_EQ (SampleLibrary::pathLabelText (root.getFile(), root / "Loops" / "Deep"), "Samples / Loops/Deep");
    // A folder outside the library has no relative path to show, so its full path is the label.
    EXPECT_EQ (SampleLibrary::pathLabelText (root.getFile(), root.getFile().getParentDirectory()),
               root.getFile().getParentDirectory().getFullPathName());
    EXPECT_EQ (SampleLibrary::pathLabelText (root.getFile(), root / "Gone"), "");
}

TEST (SampleLibrary, NumberedCopiesFollowTheFrameworksRuleSoRootNotesSurvive)
{
    struct Case
    {
        const char* imported;
        std::vector<const char*> present;   // files already in the folder
        const char* copy;                   // the name of the next copy
    };

    // A stem ending in a digit gets "_" before the number, since "Piano_C32" would no longer read
    // as C3. A stem ending in a letter takes the number directly, and a number in brackets is
    // counted up in place, so "Take (1)" becomes "Take (2)".
    const Case cases[] = {
        { "Piano_C3.wav", { "Piano_C3.wav" }, "Piano_C3_2.wav" },
        { "Piano_C3.wav", { "Piano_C3.wav", "Piano_C3_2.wav" }, "Piano_C3_3.wav" },
        { "Kick.wav", { "Kick.wav" }, "Kick2.wav" },
        { "Kick.wav", {}, "Kick.wav" },
        { "Take (1).wav", { "Take (1).wav" }, "Take (2).wav" },
        { "Loop 120.aif", { "Loop 120.aif" }, "Loop 120_2.aif" },
        { "~odd.wav", { "~odd.wav" }, "~odd2.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.imported);
        const Velmora::Testing::TempFolder folder;

        // childFile keeps "~odd.wav" inside the temporary folder.
        for (auto* name : c.present)
            ASSERT_TRUE (SampleLibrary::childFile (folder.getFile(), name).create());

        const juce::File source (juce::String ("/samples/") + c.imported);
        const auto copy = SampleLibrary::nonexistentChildFile (folder.getFile(), source.getFileNameWithoutExtension(),
                                                               source.getFileExtension());
        EXPECT_EQ (copy.getFileName(), juce::String (c.copy));
        EXPECT_EQ (copy.getParentDirectory(), folder.getFile());

        // The copy's name names the same root note as the original's.
        EXPECT_EQ (RootNoteDetection::parseRootNote (copy.getFileNameWithoutExtension()),
                   RootNoteDetection::parseRootNote (source.getFileNameWithoutExtension()));
    }
}

// A sample whose name is as long as the system allows (255 bytes) is imported a second time
// under a numbered name that fits: its stem gives up its last whole characters for the number,
// which then follows a "_" (so "Piano_C3" cut short never reads as another note), and the
// extension stays.
TEST (SampleLibrary, ANumberedCopyOfANameAsLongAsTheSystemAllowsFits)
{
    // One character of three bytes in UTF-8, so a cut by bytes can fall inside it.
    const juce::String kanji (juce::CharPointer_UTF8 ("\xE6\x97\xA5"));
    const auto repeated = [] (const juce::String& text, int times) { return juce::String::repeatedString (text, times); };

    struct Case
    {
        const char* label;
        juce::String stem;      ///< of a name 255 bytes long with ".wav"
        juce::String copyStem;  ///< the stem of the numbered copy, before ".wav"
    };

    // Each stem is 251 bytes, and ".wav" makes 255. "_2" leaves 249 bytes for the old text. In the
    // second case that limit falls inside the last kanji, which is dropped whole: 2 + 82 * 3 + 2 =
    // 250. In the last case "(10)" is one byte longer than "(9)", so one "a" goes.
    const Case cases[] {
        { "ASCII", repeated ("a", 251), repeated ("a", 249) + "_2" },
        { "a character cut by the number goes whole", "ab" + repeated (kanji, 83), "ab" + repeated (kanji, 82) + "_2" },
        { "the cut text and the number make no note name", repeated ("a", 248) + "C3x", repeated ("a", 248) + "C_2" },
        { "in brackets", repeated ("a", 248) + "(9)", repeated ("a", 247) + "(10)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Separate folders keep the original from taking the name in the destination, so the first
        // import keeps its name and only the second needs a number.
        const Velmora::Testing::TempFolder folder, sources;
        const auto original = SampleLibrary::childFile (sources.getFile(), c.stem + ".wav");
        ASSERT_EQ (original.getFileName().getNumBytesAsUTF8(), 255u);
        // The stream opens the file under its own name. juce::File::replaceWithText goes through a
        // temporary file with a longer name, which would not fit when the name already fills 255
        // bytes.
        ASSERT_TRUE (juce::FileOutputStream (original).writeText ("RIFF", false, false, nullptr));

        const auto first = SampleLibrary::importFiles ({ original }, folder.getFile());
        const auto second = SampleLibrary::importFiles ({ original }, folder.getFile());

        ASSERT_EQ (first.size(), 1);
        EXPECT_EQ (first[0].getFileName(), c.stem + ".wav");
        ASSERT_EQ (second.size(), 1);
        EXPECT_EQ (second[0].getFileName(), c.copyStem + ".wav");
        EXPECT_LE (second[0].getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_TRUE (second[0].existsAsFile());
    }
}
}
