// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"

#include "mapping/MissingSamples/FolderScan.h"
#include "mapping/MissingSamples/LastSampleFolder.h"
#include "mapping/MissingSamples/MissingSampleRule.h"
#include "shell/Resolving/MissingAssetCheck.h"
#include "shell/Resolving/SampleResolver.h"

#include "Parameters/Identifiers.h"

#include <unistd.h>

namespace SampleResolvingTests
{
using namespace Velmora::Testing;

namespace
{
    // Puts each pair into one text such as "0:proj/a.wav", so that a single comparison of string
    // arrays checks the position in the stored list, the file found, the order and that nothing
    // extra was resolved. Paths are taken relative to `base` because the temporary folder differs
    // from run to run.
    juce::StringArray namesOf (const std::vector<std::pair<int, juce::String>>& resolved, const juce::File& base)
    {
        juce::StringArray names;
        for (const auto& [position, path] : resolved)
            names.add (juce::String (position) + ":" + juce::File (path).getRelativePathFrom (base));
        return names;
    }

    // Creates the parent folders first, since the file could not be written without them. The
    // bytes are all zero and hold no audio, so this suits only checks that go by name, size or
    // location.
    void makeFile (const juce::File& file, int numBytes)
    {
        file.getParentDirectory().createDirectory();
        juce::MemoryBlock bytes ((size_t) numBytes, true);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }
}

TEST (SampleResolver, FindsAMovedProjectFolderByPrefixEvenWhereNamesRepeatElsewhere)
{
    TempFolder temp;
    const auto oldSamples = temp / "a/proj/Samples";
    const auto newSamples = temp / "b/proj/Samples";
    const char* names[] = { "k1.wav", "k2.wav", "Sub/k3.wav", "k4.flac" };

    for (const auto* name : names)
        ASSERT_TRUE (writeToneWav (newSamples.getChildFile (name), 64));

    // Files of the same names elsewhere below the project and its parent, listed later.
    ASSERT_TRUE (writeToneWav (temp / "b/proj/ZZ/k2.wav", 64));
    ASSERT_TRUE (writeToneWav (temp / "b/zz-other/k3.wav", 64));

    // The project saved here, and the same project saved on Windows: its separators count as
    // ours, so the folder's move is found there too.
    struct Case { const char* label; std::function<juce::String (const juce::String&)> storedPath; juce::String oldPrefix; };
    // Both cases must end at the same new prefix. For the first, "a/proj/Samples/k1.wav" and
    // "b/proj/Samples/k1.wav" share the tail "proj/Samples/k1.wav", which leaves "a" replaced by
    // "b". For the second, the same tail leaves "C:\Users\me" as the old prefix.
    const Case cases[] = {
        { "paths of this system", [&] (const juce::String& name) { return oldSamples.getChildFile (name).getFullPathName(); },
          (temp / "a").getFullPathName() },
        { "Windows paths", [] (const juce::String& name) { return "C:\\Users\\me\\proj\\Samples\\" + name.replaceCharacter ('/', '\\'); },
          "C:\\Users\\me" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::StringArray stored;

        for (const auto* name : names)
            stored.add (c.storedPath (name));

        // The search starts at the project's new folder, not at its Samples folder, so the k2.wav
        // in ZZ and, through the parent, the k3.wav in zz-other are within reach as wrong answers.
        const auto result = SampleResolver::run (stored, temp / "b/proj");

        EXPECT_FALSE (result.cancelled);
        EXPECT_EQ (result.change.oldPrefix, c.oldPrefix);
        EXPECT_EQ (result.change.newPrefix, (temp / "b").getFullPathName());
        // A match by file name alone could give "1:b/proj/ZZ/k2.wav" or "2:b/zz-other/k3.wav"
        // here; replacing the prefix keeps the samples together in their moved folder, Sub
        // included.
        EXPECT_EQ (namesOf (result.resolved, temp.getFile()),
                   juce::StringArray ({ "0:b/proj/Samples/k1.wav", "1:b/proj/Samples/k2.wav",
                                        "2:b/proj/Samples/Sub/k3.wav", "3:b/proj/Samples/k4.flac" }));
    }
}

TEST (SampleResolver, FindsSamplesOfAWindowsProjectByFileNameIgnoringCase)
{
    TempFolder temp;
    ASSERT_TRUE (writeToneWav (temp / "proj/Samples/Kick.wav", 64));
    ASSERT_TRUE (writeToneWav (temp / "proj/Samples/drums/snare.wav", 64));

    // The first two paths have no folder prefix in common, so one move cannot explain both and the
    // file name has to decide. The last two, a name found nowhere and an empty path, must be left
    // out without shifting the positions of the others.
    const juce::StringArray stored { "C:\\Users\\me\\Music\\Kick.wav", "D:\\old\\drums\\SNARE.WAV", "C:\\nowhere\\hat.wav", "" };
    const auto result = SampleResolver::run (stored, temp / "proj");

    // The result carries the spelling on disk, "snare.wav", not the stored "SNARE.WAV"; a path in
    // the stored case would not open on a file system that tells cases apart.
    EXPECT_EQ (namesOf (result.resolved, temp.getFile()),
               juce::StringArray ({ "0:proj/Samples/Kick.wav", "1:proj/Samples/drums/snare.wav" }));
}

TEST (SampleResolver, ScansEndOnLinkCyclesAndNeverLeaveTheirFolder)
{
    TempFolder temp;
    ASSERT_TRUE (writeToneWav (temp / "proj/Samples/a.wav", 64));
    ASSERT_TRUE (writeToneWav (temp / "elsewhere/secret.wav", 64));
    // The file the call is made on is the link's target and the argument is the link itself.
    // Samples/loop therefore leads back to proj, which holds Samples again: a scan that followed
    // it would go round without end.
    ASSERT_TRUE ((temp / "proj").createSymbolicLink (temp / "proj/Samples/loop", true));
    ASSERT_TRUE ((temp / "elsewhere").createSymbolicLink (temp / "proj/Samples/out", true));

    // The parent of "proj" is scanned too, so search from a folder one level further down.
    const auto result = SampleResolver::run ({ "/gone/a.wav", "/gone/secret.wav" }, temp / "proj/Samples");

    // Position 1 must be absent: secret.wav lies in a sibling of proj, above what this search
    // covers, and could be reached only through the link "out".
    EXPECT_EQ (namesOf (result.resolved, temp.getFile()), juce::StringArray ({ "0:proj/Samples/a.wav" }));
}

TEST (SampleResolver, AStoppedRunResolvesNothing)
{
    TempFolder temp;
    ASSERT_TRUE (writeToneWav (temp / "proj/a.wav", 64));

    int asked = 0;
    ScanControl control;
    // Answers no twice and yes from the third question on, so the run is stopped after it has
    // begun. It also means the run has to ask at least three times, even for one sample and one
    // file, or `cancelled` would stay false.
    control.shouldStop = [&] { return ++asked > 2; };

    const auto result = SampleResolver::run ({ "/gone/a.wav" }, temp / "proj", control);
    EXPECT_TRUE (result.cancelled);
    // a.wav does exist below the searched folder, so an empty list shows that a stopped run hands
    // back no partial result.
    EXPECT_TRUE (result.resolved.empty());
}

TEST (MissingSampleRule, FilesOfFewerThanTwoBytesAndForeignPathsAreMissing)
{
    TempFolder temp;
    makeFile (temp / "zero.wav", 0);
    makeFile (temp / "one.wav", 1);
    makeFile (temp / "two.wav", 2);
    (temp / "folder.wav").createDirectory();

    // The boundary lies between one.wav and two.wav: two bytes are enough, whatever they hold. A
    // folder is missing even when named like a sample, and the Windows path is missing although a
    // two.wav exists here, since the rule judges the path as given and does not search by name.
    const std::vector<std::pair<juce::String, bool>> cases {
        { (temp / "zero.wav").getFullPathName(), true },
        { (temp / "one.wav").getFullPathName(), true },
        { (temp / "two.wav").getFullPathName(), false },
        { (temp / "absent.wav").getFullPathName(), true },
        { (temp / "folder.wav").getFullPathName(), true },
        { "C:\\Samples\\two.wav", true },
        { "", true },
    };

    for (const auto& [path, missing] : cases)
        EXPECT_EQ (MissingSampleRule::isMissing (path), missing) << path;
}

TEST (FolderScan, MatchesByFullNameThenOtherFormatThenLooseName)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> files;
        const char* expected;   ///< "" for no match
    };

    // The name looked for is "Kick 01.wav" throughout. The first three cases take away the better
    // match step by step: with the .wav there it wins even from a deeper folder, without it the
    // .aiff wins, and without that the loosely equal "kick_01-final.flac" does. Note that .aiff is
    // scanned while .aif is not.
    const std::vector<Case> cases {
        { "same name anywhere", { "x/Kick 01.aiff", "deep/er/Kick 01.wav", "kick_01-final.flac" }, "deep/er/Kick 01.wav" },
        { "another format", { "x/Kick 01.aiff", "kick_01-final.flac" }, "x/Kick 01.aiff" },
        { "loose name", { "y/kick_01-final.flac", "snare.wav" }, "y/kick_01-final.flac" },
        { "case only", { "KICK 01.WAV" }, "KICK 01.WAV" },
        { "formats never scanned", { "Kick 01.ogg", "Kick 01.aif" }, "" },
        { "later duplicate wins", { "a/Kick 01.wav", "b/Kick 01.wav" }, "b/Kick 01.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, as files left from an earlier one would be candidates in the
        // next.
        TempFolder temp;
        for (const auto* file : c.files)
            makeFile (temp / file, 16);

        const auto result = FolderScan::run ({ "C:\\Library\\Kick 01.wav" }, temp.getFile());

        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_TRUE (result.matches.empty());
            continue;
        }

        // Has to be an ASSERT, because the next line reads the first match and there may be none.
        ASSERT_EQ (result.matches.size(), 1u);
        EXPECT_EQ (result.matches[0].second.getRelativePathFrom (temp.getFile()), c.expected);
    }
}

TEST (FolderScan, AnEmptyNameMatchesNothingAndAStoppedScanMatchesNothing)
{
    TempFolder temp;
    makeFile (temp / "anything.wav", 16);

    // The first name has only separators before its extension, the second has no extension and the
    // third is empty. If a name with nothing left to compare counted as part of others,
    // anything.wav would be matched here.
    EXPECT_TRUE (FolderScan::run ({ "/x/-_ .wav", "/x/noext", "" }, temp.getFile()).matches.empty());

    ScanControl stop;
    stop.shouldStop = [] { return true; };
    const auto stopped = FolderScan::run ({ "/x/anything.wav" }, temp.getFile(), stop);
    EXPECT_TRUE (stopped.cancelled);
    EXPECT_TRUE (stopped.matches.empty());
}

TEST (LastSampleFolder, RemembersTheScannedFolderAndFallsBackToDocuments)
{
    // Both redirections must be in place before the first call below, or the test would read and
    // overwrite the real user's remembered folder.
    RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);
    RedirectedFolder documents (Velmora::Platform::Folder::userDocuments);
    TempFolder scanned;

    EXPECT_EQ (LastSampleFolder::getInitialFolder(), documents.getFile());

    ASSERT_TRUE (LastSampleFolder::remember (scanned.getFile()));
    EXPECT_EQ ((appData / "Velmora/last_sample_folder.txt").loadFileAsString(), scanned.getFile().getFullPathName());
    EXPECT_EQ (LastSampleFolder::getInitialFolder(), scanned.getFile());

    // These texts are written straight into the settings file, past `remember`, to test the
    // reading side: blank text, a relative path and a folder that no longer exists each lead back
    // to the documents folder.
    for (const auto* text : { "", "  ", "relative/path", "/no/such/folder" })
    {
        (appData / "Velmora/last_sample_folder.txt").replaceWithText (text);
        EXPECT_EQ (LastSampleFolder::getInitialFolder(), documents.getFile()) << text;
    }
}

TEST (MissingAssetCheck, RepairsImagePathsFromTheAssetsFolderAndNearTheProject)
{
    TempFolder temp;
    const auto assets = temp / "Assets";
    makeFile (assets.getChildFile ("knob.png"), 16);
    makeFile (temp / "b/proj/Images/strip.png", 16);
    makeFile (temp / "b/proj/Images/photo.jpg", 16);
    (temp / "aFolder").createDirectory();

    juce::ValueTree project (IDs::VELMORA_STATE);
    juce::ValueTree gui (IDs::GUI);
    project.appendChild (gui, nullptr);

    // A ValueTree is a handle to shared data, so the returned element is the same node that sits
    // below `gui`. That is why the checks further down can read the repaired paths from these
    // variables.
    auto addElement = [&] (const juce::Identifier& type, const juce::Identifier& property, const juce::String& path)
    {
        juce::ValueTree element (type);
        element.setProperty (property, path, nullptr);
        gui.appendChild (element, nullptr);
        return element;
    };

    const auto fromAssets = addElement (IDs::KNOB, IDs::stripImagePath, "C:\\Old\\knob.png");
    const auto moved = addElement (IDs::FADER, IDs::stripImagePath, (temp / "a/proj/Images/strip.png").getFullPathName());
    const auto byName = addElement (IDs::STATICIMAGE, IDs::staticImagePath, "/lost/photo.jpg");
    // This path exists but is a folder. It must come through unchanged, and it must not make the
    // second run below return true.
    const auto aFolder = addElement (IDs::VUMETER, IDs::stripImagePath, (temp / "aFolder").getFullPathName());
    const auto lost = addElement (IDs::KNOB, IDs::stripImagePath, "/lost/none.png");

    EXPECT_TRUE (MissingAssetCheck::run (project, assets, temp / "b/proj"));

    EXPECT_EQ (fromAssets[IDs::stripImagePath].toString(), (assets.getChildFile ("knob.png")).getFullPathName());
    EXPECT_EQ (moved[IDs::stripImagePath].toString(), (temp / "b/proj/Images/strip.png").getFullPathName());
    EXPECT_EQ (byName[IDs::staticImagePath].toString(), (temp / "b/proj/Images/photo.jpg").getFullPathName());
    EXPECT_EQ (aFolder[IDs::stripImagePath].toString(), (temp / "aFolder").getFullPathName());
    EXPECT_EQ (lost[IDs::stripImagePath].toString(), "/lost/none.png");

    gui.removeChild (lost, nullptr);
    // With the one path that could not be repaired gone, the check has nothing more to report,
    // which also shows that the three paths written by the first run now count as present.
    EXPECT_FALSE (MissingAssetCheck::run (project, assets, temp / "b/proj"));
}
}
