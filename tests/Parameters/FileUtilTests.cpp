// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FileUtil.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace FileUtilTests
{
using namespace Velmora;
using Folder = Platform::Folder;

namespace
{
    /** Points one platform folder at a fresh temporary folder for the life of the object. */
    struct ScopedFolder
    {
        // Members are built before the constructor body runs, so temp already exists when its path
        // is handed to the platform.
        explicit ScopedFolder (Folder k) : kind (k) { Platform::setFolderOverride (kind, temp.getFile()); }
        // Runs before the members are destroyed, so the override is lifted while the folder still
        // exists. It clears the override and does not restore an earlier one, so two objects for
        // the same kind of folder must not be nested.
        ~ScopedFolder() { Platform::setFolderOverride (kind, {}); }

        juce::File operator/ (const juce::String& child) const { return temp / child; }
        const juce::File& getFile() const { return temp.getFile(); }

        Folder kind;
        Testing::TempFolder temp;
    };

    // Checks the executable's folder and the seven above it, as many folders as the asset search
    // visits. Tests of the fallback places depend on this being true, because a real folder found
    // there would be chosen first.
    bool nothingNearExecutable (const char* relative)
    {
        auto folder = Platform::getExecutableFile().getParentDirectory();

        for (int i = 0; i < 8; ++i, folder = folder.getParentDirectory())
            if (folder.getChildFile (relative).exists())
                return false;

        return true;
    }
}

TEST (FileUtil, SettingsTemplatesAndAudioSettingsAreCreatedInTheirFolders)
{
    ScopedFolder appData (Folder::userApplicationData);
    ScopedFolder programFiles (Folder::programFiles);

    // The call makes the parent folder but not the file, so a caller has to expect that the
    // settings do not exist yet.
    const auto settings = FileUtil::getVelmoraAppDataFileWindows();
    EXPECT_EQ (settings, appData / "Thornquill/VelmoraAppData.xml");
    EXPECT_TRUE (settings.getParentDirectory().isDirectory());
    EXPECT_FALSE (settings.exists());

    EXPECT_EQ (FileUtil::getTemplatesDirectory(), appData / "Thornquill/Velmora/Templates");
    EXPECT_TRUE ((appData / "Thornquill/Velmora/Templates").isDirectory());

    // Unlike the settings file above, this one is created at once, as an empty file, so its
    // existence does not mean that it holds XML.
    const auto audio = FileUtil::getAudioSettingsFile();
    EXPECT_EQ (audio, appData / "Thornquill/Velmora/Preferences/velmora_audio_preferences.xml");
    EXPECT_TRUE (audio.existsAsFile());
    EXPECT_EQ (audio.getSize(), 0);

    // An existing file is left as it is.
    ASSERT_TRUE (audio.replaceWithText ("<AUDIO/>"));
    EXPECT_EQ (FileUtil::getAudioSettingsFile().loadFileAsString(), "<AUDIO/>");
}

TEST (FileUtil, FindsAssetsNextToABinaryInsideABundle)
{
    Testing::TempFolder temp;
    // From here the search climbs from x86_64-linux to Contents and finds Resources/Assets there,
    // although that folder is not itself a parent of the binary.
    const auto binary = temp / "Velmora.vst3/Contents/x86_64-linux/Velmora.so";
    ASSERT_TRUE (binary.create());
    const auto assets = temp / "Velmora.vst3/Contents/Resources/Assets";
    ASSERT_TRUE (assets.createDirectory());

    EXPECT_EQ (FileUtil::findAssetsNear (binary), assets);
    // The start may be the binary or the folder it lies in; both lead to the same result.
    EXPECT_EQ (FileUtil::findAssetsNear (binary.getParentDirectory()), assets);

    // A plain Assets folder closer to the start wins over the bundle's.
    const auto nearer = temp / "Velmora.vst3/Contents/x86_64-linux/Assets";
    ASSERT_TRUE (nearer.createDirectory());
    EXPECT_EQ (FileUtil::findAssetsNear (binary), nearer);
}

TEST (FileUtil, AssetSearchStopsAfterEightFolders)
{
    Testing::TempFolder temp;
    ASSERT_TRUE ((temp / "Assets").createDirectory());

    auto start = temp.getFile();
    // At depth 7 the search visits d7 to d1 and then temp, eight folders in all, and finds the
    // assets. At depth 8 its eight visits end at d1, one short of temp.
    for (int depth = 1; depth <= 8; ++depth)
    {
        start = start.getChildFile ("d" + juce::String (depth));
        ASSERT_TRUE (start.createDirectory());

        SCOPED_TRACE (depth);
        // From depth d the search visits d, d-1, ... : temp is the (d+1)th folder.
        EXPECT_EQ (FileUtil::findAssetsNear (start), depth < 8 ? temp / "Assets" : juce::File());
    }

    // A start that does not exist gives nothing, although temp, with its Assets folder, is only
    // three levels above it.
    EXPECT_EQ (FileUtil::findAssetsNear (temp / "does/not/exist"), juce::File());
}

TEST (FileUtil, AssetsFolderFallsBackThroughTheInstalledPlacesInOrder)
{
    // The search near the executable comes before the places tested here, so a folder found there
    // would win each round.
    if (! nothingNearExecutable ("Assets") || ! nothingNearExecutable ("Resources/Assets"))
        GTEST_SKIP() << "an assets folder lies near the test executable";

    ScopedFolder appData (Folder::userApplicationData);
    ScopedFolder documents (Folder::userDocuments);

    // Last fallback first: nothing exists, the default place is returned all the same.
    EXPECT_EQ (FileUtil::getAssetsFile(), appData / "Velmora/Assets");

    // Created from lowest to highest priority; each new one must win.
    const juce::File places[] = { documents / "Velmora/Assets",
                                  appData / "Thornquill/Velmora/Resources/Assets",
                                  appData / "Thornquill/Velmora/Assets",
                                  appData / "Velmora/GuiAssets",
                                  appData / "Velmora/Assets" };

    // Earlier places stay on disk, so each round the new folder competes with all the lower ones.
    // The last is the same path that was returned at the start as the default; now it wins because
    // it exists.
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.getFullPathName());
        ASSERT_TRUE (place.createDirectory());
        EXPECT_EQ (FileUtil::getAssetsFile(), place);
    }
}

TEST (FileUtil, SamplesFolderFallsBackToDocuments)
{
    // The samples may lie near the executable in three forms, and any of them would be chosen
    // before the documents folder.
    if (! nothingNearExecutable ("Samples") || ! nothingNearExecutable ("Assets/Samples")
        || ! nothingNearExecutable ("Resources/Assets/Samples"))
        GTEST_SKIP() << "a samples folder lies near the test executable";

    ScopedFolder documents (Folder::userDocuments);
    // The path is returned although the fresh folder is empty, so a caller cannot take the result
    // as proof that the folder exists.
    EXPECT_EQ (FileUtil::getSamplesFile(), documents / "Velmora/Samples");
}

TEST (FileUtil, UserExpansionsFolderPrefersExistingPlacesAndCreatesTheCandidate)
{
    ScopedFolder documents (Folder::userDocuments);

    // Neither exists: the candidate is created (without plug-in name: company / Expansions).
    EXPECT_EQ (FileUtil::getUserExpansionsFolder ("Acme", ""), documents / "Acme/Expansions");
    EXPECT_TRUE ((documents / "Acme/Expansions").isDirectory());

    // The shared Velmora folder is used when the candidate is missing.
    ASSERT_TRUE ((documents / "Velmora/Expansions").createDirectory());
    // The plug-in name adds a level, so the candidate is now Acme/Pads/Expansions, which is
    // missing. The Acme/Expansions folder made above does not count for it.
    EXPECT_EQ (FileUtil::getUserExpansionsFolder ("Acme", "Pads"), documents / "Velmora/Expansions");
    // Falling back must not create the candidate along the way: an empty one would win over the
    // shared folder on the next call.
    EXPECT_FALSE ((documents / "Acme/Pads").exists());

    // An existing candidate wins over the shared folder.
    ASSERT_TRUE ((documents / "Acme/Pads/Expansions").createDirectory());
    EXPECT_EQ (FileUtil::getUserExpansionsFolder ("Acme", "Pads"), documents / "Acme/Pads/Expansions");

    // A condition and not a skip, because the checks above do not depend on what lies near the
    // executable; this last one does.
    if (nothingNearExecutable ("Expansions") && nothingNearExecutable ("Assets/Expansions"))
    {
        EXPECT_EQ (FileUtil::getExpansionsFolder ("Acme", "Pads"), documents / "Acme/Pads/Expansions");
    }
}

TEST (FileUtil, PluginSamplesFolderCreatesOnlyTheInstrumentFolder)
{
    ScopedFolder appData (Folder::userApplicationData);

    const auto samples = FileUtil::getPluginSamplesFolder ("Acme", "Grand Piano");
    // The Samples path is returned without being made, while its parent, the instrument's folder,
    // is created.
    EXPECT_EQ (samples, appData / "Acme/Grand Piano/Samples");
    EXPECT_TRUE ((appData / "Acme/Grand Piano").isDirectory());
    EXPECT_FALSE (samples.exists());
}

TEST (FileUtil, NamesBecomeSafeFolderNamesAndLocationsStayInsideTheirFolders)
{
    ScopedFolder appData (Folder::userApplicationData);
    ScopedFolder documents (Folder::userDocuments);

    // `folder` is the safe form; null where nothing safe is left of the name.
    struct Case { const char* name; const char* folder; };
    // Slashes, backslashes and colons become underscores, but spaces and the bar stay, unlike in
    // the folder names of expansion packs. Dots are harmless inside a longer name and refused
    // where "." or ".." is the whole name. A name of blanks counts as empty.
    const Case cases[] = {
        { "Grand Piano", "Grand Piano" }, { "Pads: Vol|2", "Pads_ Vol|2" }, { "v1.2", "v1.2" },
        { "Keys 1/2", "Keys 1_2" }, { "a\\b", "a_b" }, { "../../etc", ".._.._etc" }, { ".hidden", ".hidden" },
        { "x..y", "x..y" }, { "", nullptr }, { "   ", nullptr }, { "..", nullptr }, { ".", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto check = FileUtil::checkFolderName (c.name);
        EXPECT_EQ (check.wasOk(), c.folder != nullptr);

        if (c.folder != nullptr)
        {
            EXPECT_EQ (FileUtil::toSafeFolderName (c.name), c.folder);
            // The name is tried in the company's place and in the plug-in's, since each becomes a
            // folder level of its own.
            EXPECT_EQ (FileUtil::getPluginSamplesFolder ("Acme", c.name), appData / ("Acme/" + juce::String (c.folder) + "/Samples"));
            EXPECT_EQ (FileUtil::getPluginSamplesFolder (c.name, "Piano"), appData / (juce::String (c.folder) + "/Piano/Samples"));
            EXPECT_EQ (FileUtil::getUserExpansionsFolder (c.name, ""), documents / (juce::String (c.folder) + "/Expansions"));
            EXPECT_EQ (FileUtil::getPluginAppDataDir ("Acme", c.name), appData / ("Acme/" + juce::String (c.folder)));
            continue;
        }

        // The location functions still give a place, leaving the name out; the others refuse.
        EXPECT_TRUE (check.getErrorMessage().isNotEmpty());
        // The level is dropped and not replaced, so Acme/<name>/Samples shrinks to Acme/Samples.
        EXPECT_EQ (FileUtil::getPluginSamplesFolder ("Acme", c.name), appData / "Acme/Samples");
        EXPECT_EQ (FileUtil::getPluginSamplesFolder (c.name, "Piano"), appData / "Piano/Samples");
        EXPECT_EQ (FileUtil::getUserExpansionsFolder (c.name, "Pads"), documents / "Pads/Expansions");
        // An empty File is the refusal here, so callers of these functions have to check for it
        // before they build a path on the result.
        EXPECT_EQ (FileUtil::getPluginAppDataDir ("Acme", c.name), juce::File());
        EXPECT_EQ (FileUtil::getPluginAppDataDir (c.name, "Piano"), juce::File());
        EXPECT_EQ (FileUtil::getPluginDadaduzoFile ("Acme", c.name), juce::File());
    }

    // Nothing was made outside the two folders.
    EXPECT_FALSE (appData.getFile().getParentDirectory().getChildFile ("etc").exists());
    EXPECT_FALSE (documents.getFile().getParentDirectory().getChildFile ("Expansions").exists());
    EXPECT_FALSE (appData.getFile().getParentDirectory().getChildFile ("Samples").exists());
}

TEST (FileUtil, ImagesBecomeBase64PngOrJpegByExtension)
{
    juce::Image image (juce::Image::ARGB, 8, 4, true);
    image.setPixelAt (1, 1, juce::Colours::red);

    // Without an image the result is an empty string, whatever the extension says.
    EXPECT_EQ (getStringFromImage ({}, juce::File ("/x/a.png")), "");

    struct Case { const char* file; bool jpeg; };
    // The extension is compared without regard to letter case, and a name without one falls back
    // to PNG.
    for (const auto& c : { Case { "/x/a.png", false }, Case { "/x/a.JPG", true }, Case { "/x/a.jpeg", true },
                           Case { "/x/noext", false } })
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock bytes;
        // MemoryBlock reads JUCE's own text form, which starts with the byte count and a dot. It
        // is not standard Base64, so a general decoder would not accept it.
        ASSERT_TRUE (bytes.fromBase64Encoding (getStringFromImage (image, juce::File (c.file))));

        // The stream reads straight from the block without copying it, so bytes must outlive it.
        juce::MemoryInputStream in (bytes, false);
        // The format is recognised from the data itself, which shows that the encoder really
        // changed and not just a label.
        auto* format = juce::ImageFileFormat::findImageFormatForStream (in);
        ASSERT_NE (format, nullptr);
        EXPECT_EQ (format->getFormatName(), c.jpeg ? "JPEG" : "PNG");

        const auto decoded = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        // Only the size is compared, because JPEG is lossy and its pixels need not come back
        // exactly.
        EXPECT_EQ (decoded.getWidth(), 8);
        EXPECT_EQ (decoded.getHeight(), 4);
    }
}

TEST (FileUtil, PluginDataContainerFallsBackToTheApplicationDataPath)
{
    ScopedFolder appData (Folder::userApplicationData);

    // The path is returned whether or not the container exists. A missing file therefore shows
    // only when the caller checks for it.
    const auto expected = appData / "Acme/Grand Piano/PluginData.rom";
    EXPECT_EQ (FileUtil::getPluginDadaduzoFile ("Acme", "Grand Piano"), expected);
    EXPECT_TRUE (expected.getParentDirectory().isDirectory()) << "the folder is made for the user to fill";
    EXPECT_FALSE (expected.exists());

    ASSERT_TRUE (expected.create());
    EXPECT_EQ (FileUtil::getPluginDadaduzoFile ("Acme", "Grand Piano"), expected);
}

TEST (FileUtil, AssetFilesResolveFromStoredPaths)
{
    ScopedFolder appData (Folder::userApplicationData);

    // Skipping returns from the test early, and the destructor of appData still lifts the
    // override.
    if (! nothingNearExecutable ("Assets") || ! nothingNearExecutable ("Resources/Assets"))
        GTEST_SKIP() << "an assets folder near the test binary takes precedence";

    const auto assets = appData / "Velmora/Assets";
    const auto knob = assets.getChildFile ("Knobs/Metal/Knob_Big.png");
    // Creating the file also makes the folders above it, including the assets folder itself, which
    // has to exist to be found.
    ASSERT_TRUE (knob.create());
    ASSERT_TRUE (assets.getChildFile ("top.png").create());
    const auto outside = appData / "elsewhere.png";
    ASSERT_TRUE (outside.create());

    struct Case { const char* label; juce::String path; juce::File expected; };
    // A stored path may come from another machine. An existing absolute path is taken as it is,
    // even outside the assets. If the path leads nowhere, its bare file name is looked for in the
    // assets, at any depth and ignoring letter case: D:/old/knob_big.PNG finds
    // Knobs/Metal/Knob_Big.png. An empty File means that nothing was found.
    const Case cases[] = {
        { "empty", "", {} },
        { "existing absolute path", outside.getFullPathName(), outside },
        { "relative to the assets", "Knobs/Metal/Knob_Big.png", knob },
        { "file name in the assets", "C:\\Old\\Machine\\top.png", assets.getChildFile ("top.png") },
        { "deeper, other letter case", "D:/old/knob_big.PNG", knob },
        { "relative path cannot climb out", "../elsewhere.png", {} },
        { "nowhere", "/gone/missing.png", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (FileUtil::resolveAssetFile (c.path), c.expected);
    }
}
}
