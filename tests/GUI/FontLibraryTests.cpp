// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/FontLibrary.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <VelmoraBinaryData.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace FontLibraryTests
{
using namespace Velmora;

namespace
{
    /** An assets folder of its own (user application data / Velmora / Assets) and the library
        references taken through it, released when the test ends. */
    class FontLibraryTest : public ::testing::Test
    {
    protected:
        FontLibraryTest()
        {
            Platform::setFolderOverride (Platform::Folder::userApplicationData, appData.getFile());
            fonts = appData / "Velmora/Assets/Fonts";
            fonts.createDirectory();
        }

        ~FontLibraryTest() override
        {
            while (references-- > 0)
                FontLibrary::removeRef();

            Platform::setFolderOverride (Platform::Folder::userApplicationData, {});
        }

        void addRef()    { FontLibrary::addRef(); ++references; }
        void removeRef() { FontLibrary::removeRef(); --references; }

        static juce::File writeFont (const juce::File& file, const char* data, int size)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithData (data, (size_t) size);
            return file;
        }

        juce::File writeRobotoBold (const juce::String& relativePath) const
        {
            return writeFont (fonts.getChildFile (relativePath), VelmoraBinaryData::RobotoBold_ttf,
                              VelmoraBinaryData::RobotoBold_ttfSize);
        }

        static bool isDefaultFont (const juce::Font& font)
        {
            return font.getTypefaceName() == juce::Font().getTypefaceName();
        }

        Testing::TempFolder appData;
        juce::File fonts;
        int references = 0;
    };

    juce::ValueTree label (const juce::String& typeface)
    {
        return juce::ValueTree ("LABEL", { { "labelTypeface", typeface } });
    }
}

TEST_F (FontLibraryTest, AssetFontsLoadWithTheFirstReferenceAndGoWithTheLast)
{
    writeRobotoBold ("Display/Headline.ttf");
    writeFont (fonts.getChildFile ("Body.ttf"), VelmoraBinaryData::LiberationSansRegular_ttf,
               VelmoraBinaryData::LiberationSansRegular_ttfSize);
    ASSERT_TRUE (fonts.getChildFile ("README.txt").replaceWithText ("not a font"));
    ASSERT_TRUE (fonts.createSymbolicLink (fonts.getChildFile ("Display/Loop"), true));

    addRef();
    addRef();
    ASSERT_EQ (FontLibrary::getAssetFonts().size(), 2u);
    EXPECT_EQ (FontLibrary::getAssetFonts()[0].file.getFileName(), "Body.ttf");
    EXPECT_EQ (FontLibrary::getLibraryTypefaceNames(), juce::StringArray ({ "Liberation Sans Regular", "Roboto Bold" }));

    removeRef();
    EXPECT_EQ (FontLibrary::getAssetFonts().size(), 2u);
    removeRef();
    EXPECT_TRUE (FontLibrary::getAssetFonts().empty());

    addRef();
    EXPECT_EQ (FontLibrary::getAssetFonts().size(), 2u);
}

TEST_F (FontLibraryTest, NamesResolveThroughSystemAssetsBuiltInsAndDefault)
{
    const auto systemNames = juce::Font::findAllTypefaceNames();
    writeRobotoBold ("Headline.ttf");
    addRef();
    const auto headline = FontLibrary::getAssetFonts().at (0).font;

    // A typeface name with another style word still finds the asset of that typeface.
    for (const auto* name : { "Roboto Bold", "Roboto Italic", "Roboto" })
    {
        SCOPED_TRACE (name);
        const auto font = FontLibrary::getFont (name, 21.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 21.0f);
        EXPECT_EQ (font.getTypefaceName(), "Roboto");

        if (! systemNames.contains (name))
        {
            EXPECT_EQ (font.getTypefacePtr(), headline.getTypefacePtr());
        }
    }

    // Fonts that cannot be shipped fall back to the built-in free fonts.
    struct Case { const char* name; const char* typeface; const char* style; };
    for (const auto& c : { Case { "Arial Regular", "Liberation Sans", "Regular" }, Case { "Arial Bold", "Liberation Sans", "Bold" },
                           Case { "Arial-BoldMT", "Liberation Sans", "Bold" }, Case { "Qualy Bold", "Roboto", "Bold" } })
    {
        SCOPED_TRACE (c.name);
        const auto font = FontLibrary::getFont (c.name, 15.0f);
        EXPECT_EQ (font.getTypefaceName(), c.typeface);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    }

    // Nothing matches: the framework's default font at the asked height.
    for (const auto* name : { "", "Nonexistent Face", "Arialish", "<Sans-Serif>" })
    {
        SCOPED_TRACE (name);
        const auto font = FontLibrary::getFont (name, 12.0f);
        EXPECT_TRUE (isDefaultFont (font)) << font.getTypefaceName();
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    }

    // The built-ins are there only while a reference is held.
    removeRef();
    EXPECT_TRUE (isDefaultFont (FontLibrary::getFont ("Arial Regular", 15.0f)));
}

TEST_F (FontLibraryTest, SystemFontsAreFoundOnlyByTheirExactName)
{
    const auto systemNames = juce::Font::findAllTypefaceNames();
    if (systemNames.isEmpty())
        GTEST_SKIP() << "no system fonts";

    addRef();
    const auto name = systemNames[0];
    EXPECT_EQ (FontLibrary::getFont (name, 30.0f).getTypefaceName(), name);
    EXPECT_FLOAT_EQ (FontLibrary::getFont (name, 30.0f).getHeight(), 30.0f);

    const auto changed = name.toUpperCase() == name ? name.toLowerCase() : name.toUpperCase();
    if (! systemNames.contains (changed))
    {
        EXPECT_NE (FontLibrary::getFont (changed, 30.0f).getTypefaceName(), name);
    }
}

TEST_F (FontLibraryTest, ImportsAcceptOnlyReadableTtfAndOtfFiles)
{
    addRef();
    Testing::TempFolder elsewhere;
    const auto regular = [] (const juce::File& f)
    { return writeFont (f, VelmoraBinaryData::RobotoRegular_ttf, VelmoraBinaryData::RobotoRegular_ttfSize); };

    const auto good = regular (elsewhere / "Good.ttf");
    const auto upper = regular (elsewhere / "Upper.TTF");
    const auto text = regular (elsewhere / "Notes.txt");
    const auto broken = elsewhere / "Broken.otf";
    ASSERT_TRUE (broken.replaceWithText ("not a font"));

    struct Case { juce::File file; bool accepted; };
    for (const auto& c : { Case { good, true }, Case { upper, false }, Case { text, false }, Case { broken, false },
                           Case { elsewhere / "Missing.ttf", false } })
    {
        SCOPED_TRACE (c.file.getFileName());
        const auto before = FontLibrary::getAssetFonts().size();
        EXPECT_EQ (FontLibrary::importUserAssetFont (c.file), c.accepted);
        EXPECT_EQ (FontLibrary::getAssetFonts().size(), before + (c.accepted ? 1 : 0));
    }

    EXPECT_EQ (FontLibrary::getAssetFonts().back().file, good);
    EXPECT_EQ (FontLibrary::getAssetFonts().back().getFullFontName(), "Roboto Regular");

    // Imports that repeat a file add it again; a path saved on Windows still finds the file.
    const auto windowsPath = "C:" + good.getFullPathName().replaceCharacter ('/', '\\');
    juce::ValueTree gui ("GUI");
    for (const auto& path : { good.getFullPathName(), text.getFullPathName(), (elsewhere / "Missing.ttf").getFullPathName(),
                              windowsPath, juce::String ("Fonts\\relative.ttf") })
        gui.appendChild (juce::ValueTree ("IMPORTEDFONT", { { "importedFontPath", path } }), nullptr);

    FontLibrary::loadImportedFonts (gui);
    ASSERT_EQ (FontLibrary::getAssetFonts().size(), 3u);
    EXPECT_EQ (FontLibrary::getAssetFonts().back().file, good);
}

TEST_F (FontLibraryTest, EmbeddingWritesOneFontNodePerTypefaceAndReplacesOldOnes)
{
    const auto headline = writeRobotoBold ("Headline.ttf");
    addRef();

    juce::ValueTree gui ("GUI");
    auto panel = label ("Roboto Bold");
    panel.setProperty ("dropDownTypeface", "Missing Face", nullptr);
    panel.appendChild (label ("Roboto Bold"), nullptr);
    gui.appendChild (panel, nullptr);
    gui.appendChild (label ("Roboto Bold"), nullptr);
    gui.appendChild (juce::ValueTree ("DROPDOWN", { { "dropDownTypeface", "Arial Regular" } }), nullptr);

    EXPECT_EQ (FontLibrary::getAllTypefaceNames (gui),
               juce::Array<juce::var> ({ "Roboto Bold", "Missing Face", "Roboto Bold", "Roboto Bold", "Arial Regular" }));

    juce::MemoryBlock original;
    ASSERT_TRUE (headline.loadFileAsData (original));

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass);
        FontLibrary::embedFontsToValueTree (gui);

        juce::Array<juce::ValueTree> nodes;
        for (const auto& child : gui)
            if (child.hasType ("FONT"))
                nodes.add (child);

        ASSERT_EQ (nodes.size(), 3);
        EXPECT_EQ (nodes[0]["fontName"].toString(), "Roboto Bold");
        EXPECT_EQ (nodes[0]["fontFileExtension"].toString(), ".ttf");

        juce::MemoryBlock embedded;
        ASSERT_TRUE (embedded.fromBase64Encoding (nodes[0]["fontData"].toString()));
        EXPECT_EQ (embedded, original);

        // Not among the asset fonts: embedded by name only.
        EXPECT_EQ (nodes[1]["fontName"].toString(), "Missing Face");
        EXPECT_EQ (nodes[2]["fontName"].toString(), "Arial Regular");

        for (int i : { 1, 2 })
        {
            EXPECT_EQ (nodes[i]["fontData"].toString(), juce::MemoryBlock().toBase64Encoding());
            EXPECT_EQ (nodes[i]["fontFileExtension"].toString(), "");
        }
    }

    // With its file gone, a font keeps the bytes the tree already carried for it.
    ASSERT_TRUE (headline.deleteFile());
    FontLibrary::embedFontsToValueTree (gui);
    const auto kept = gui.getChildWithProperty ("fontName", "Roboto Bold");
    ASSERT_TRUE (kept.isValid());
    juce::MemoryBlock keptBytes;
    ASSERT_TRUE (keptBytes.fromBase64Encoding (kept["fontData"].toString()));
    EXPECT_EQ (keptBytes, original);
    EXPECT_EQ (kept["fontFileExtension"].toString(), ".ttf");
}

TEST_F (FontLibraryTest, AFontTheAssetsLackKeepsTheBytesItsTreeCarries)
{
    writeRobotoBold ("Headline.ttf");
    addRef();

    juce::ValueTree gui ("GUI");
    gui.appendChild (label ("Roboto Bold"), nullptr);
    FontLibrary::embedFontsToValueTree (gui);

    // The tree names a font by a name no asset has, and then the asset fonts are gone.
    auto carried = gui.createCopy();
    carried.getChildWithName ("FONT").setProperty ("fontName", "Studio Display", nullptr);
    carried.getChildWithName ("LABEL").setProperty ("labelTypeface", "Studio Display", nullptr);

    removeRef();
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (fonts));
    addRef();
    ASSERT_TRUE (FontLibrary::getAssetFonts().empty());

    // Embedding again keeps the bytes the tree carried instead of emptying them.
    FontLibrary::embedFontsToValueTree (carried);
    EXPECT_EQ (carried.getChildWithName ("FONT")["fontData"], gui.getChildWithName ("FONT")["fontData"]);
    EXPECT_EQ (carried.getChildWithName ("FONT")["fontFileExtension"].toString(), ".ttf");
}

TEST_F (FontLibraryTest, ReferencesTakenOnOneThreadWhileAnotherLooksFontsUpAreSafe)
{
    // Plug-in instances are built and destroyed on the host's thread while another instance's
    // face looks fonts up on the message thread: the lists the first and the last reference
    // fill and empty must never be read while they change.
    std::atomic<bool> done { false };

    std::thread reader ([&]
    {
        while (! done.load())
            for (const auto* name : { "Arial", "Roboto Bold", "Qualy Bold" })
                FontLibrary::getFont (name, 12.0f);
    });

    // ThreadSanitizer reports an unguarded pair of accesses the first time it happens, so a
    // sanitized build needs only a few of the rounds that make a crash likely in a plain one.
    const int rounds = Velmora::Testing::sanitizerSlowdown() > 1.0 ? 20 : 200;

    for (int round = 0; round < rounds; ++round)
    {
        addRef();
        removeRef();
    }

    done.store (true);
    reader.join();

    addRef();
    EXPECT_EQ (FontLibrary::getFont ("Roboto Bold", 12.0f).getTypefaceName(), "Roboto");
}
}
