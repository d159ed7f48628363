// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/ImageStore.h"
#include "Support/TestEnvironment.h"

#include "Parameters/Identifiers.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace ImageStoreTests
{
using namespace Velmora::Testing;

namespace
{
    // A cleared image with one red pixel. The drawing never varies, so the tests tell images apart
    // by their size, or only by name where sizes match.
    juce::Image pixels (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.setPixelAt (0, 0, juce::Colours::red);
        return image;
    }

    // Encodes in memory. The returned block is a copy of the stream's bytes, so it outlives the
    // stream.
    juce::MemoryBlock png (int w, int h)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (pixels (w, h), out);
        return out.getMemoryBlock();
    }

    // The parent folder is created first because the file cannot be written into a missing one;
    // this lets callers name nested paths such as Skins/Deep directly. The file is returned so
    // that a caller can keep its path.
    juce::File writePng (const juce::File& file, int w, int h)
    {
        file.getParentDirectory().createDirectory();
        const auto data = png (w, h);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    // An image's name is the type of its node, not a property, so it must be a valid identifier.
    // The data string is stored as given, which lets a test pass text that is not an image.
    juce::ValueTree imageNode (const juce::String& name, const juce::String& data, juce::var scale = 1.0)
    {
        return juce::ValueTree (juce::Identifier (name), { { IDs::imageData, data }, { IDs::imageScale, scale } });
    }

    juce::ValueTree element (const juce::Identifier& type, std::initializer_list<juce::NamedValueSet::NamedValue> properties)
    {
        return juce::ValueTree (type, properties);
    }

    // The smallest tree that storeImagesToMemory accepts. Value trees are shared handles, so the
    // images member and the child inside gui are the same node, and whatever the store builder
    // adds there shows through either one.
    struct Face
    {
        juce::ValueTree gui { IDs::GUI };
        juce::ValueTree images { IDs::IMAGES };

        Face() { gui.appendChild (images, nullptr); }

        // Fills a new store on each call, but works on the face's own trees: images loaded from
        // disk stay behind in the images node.
        ImageStore build()
        {
            ImageStore store;
            storeImagesToMemory (gui, images, store);
            return store;
        }
    };

    // The assets folder lies outside the temporary folder, so it is created before and deleted
    // after each test. A file written for one test would otherwise be found by the next.
    class ImageStoreTest : public ::testing::Test
    {
    protected:
        TempFolder folder;
        const juce::File assets = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                      .getChildFile ("Velmora/Assets");

        void SetUp() override { assets.createDirectory(); }
        void TearDown() override { Velmora::Platform::deleteRecursively (assets); }
    };
}

TEST_F (ImageStoreTest, ImagesInTheTreeAreDecodedWithTheirScale)
{
    Face face;
    face.gui.setProperty (IDs::bgImageName, "bg", nullptr);
    face.images.appendChild (imageNode ("bg", png (8, 6).toBase64Encoding(), 2.0), nullptr);
    // A scale of zero is not usable and has to come out as 1.0.
    face.images.appendChild (imageNode ("strip", png (4, 40).toBase64Encoding(), 0.0), nullptr);
    // The text begins like JUCE's own encoding, a byte count and a dot, but holds no picture. The
    // entry must still be made, with an image of width 0.
    face.images.appendChild (imageNode ("broken", "12.not base64 at all"), nullptr);
    // Without a scale property the scale has to default to 1.0.
    face.images.appendChild (juce::ValueTree ("unscaled", { { IDs::imageData, png (2, 2).toBase64Encoding() } }), nullptr);
    // The path leads nowhere on purpose: image data in the tree has to be enough.
    face.gui.appendChild (element (IDs::KNOB, { { IDs::stripImageName, "strip" }, { IDs::stripImagePath, "/nowhere/strip.png" } }), nullptr);
    face.gui.appendChild (element (IDs::FADER, { { IDs::faderImageName, "broken" } }), nullptr);
    face.gui.appendChild (element (IDs::STATICIMAGE, { { IDs::staticImageName, "unscaled" } }), nullptr);

    const auto store = face.build();
    ASSERT_EQ (store.size(), 4u);

    struct Expected { const char* name; int width; float scale; };
    for (const auto& e : { Expected { "bg", 8, 2.0f }, Expected { "strip", 4, 1.0f },
                           Expected { "broken", 0, 1.0f }, Expected { "unscaled", 2, 1.0f } })
    {
        SCOPED_TRACE (e.name);
        const auto* entry = findImage (store, e.name);
        // Stops the test here, since the entry is dereferenced next.
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getImage().getWidth(), e.width);
        EXPECT_FLOAT_EQ (entry->getScale(), e.scale);
    }

    EXPECT_EQ (findImage (store, "Strip"), nullptr) << "names compare exactly";
    EXPECT_EQ (face.images.getNumChildren(), 4) << "nothing was loaded from disk";
}

TEST_F (ImageStoreTest, MissingImagesAreLoadedFromFilesAndKeptInTheTree)
{
    // Found only below the assets folder, in another letter case.
    writePng (assets.getChildFile ("Skins/Deep/SHARED.PNG"), 5, 5);
    const auto absolute = writePng (folder / "knob_strip.png", 3, 30);

    struct Case
    {
        const char* label;
        juce::Identifier type;
        juce::Identifier nameProperty, pathProperty;
        juce::String path;
        bool found;
    };

    // Each shared.png case has a stored path that does not exist, so only the file name can lead
    // to Skins/Deep/SHARED.PNG, two folders down. The Windows path also needs its backslashes
    // treated as separators on every platform. Both meter types name the same file and must miss
    // it, because their search does not go into subfolders.
    const Case cases[] = {
        { "knob with its stored path", IDs::KNOB, IDs::stripImageName, IDs::stripImagePath, absolute.getFullPathName(), true },
        { "knob from a Windows path", IDs::KNOB, IDs::stripImageName, IDs::stripImagePath, "C:\\Users\\someone\\Assets\\shared.png", true },
        { "fader", IDs::FADER, IDs::faderImageName, IDs::faderImagePath, "/old/place/shared.png", true },
        { "button", IDs::BUTTON, IDs::offImageName, IDs::offImagePath, "/old/place/shared.png", true },
        { "drum pad", IDs::DRUMPAD, IDs::drumImageName, IDs::drumImagePath, "/old/place/shared.png", true },
        { "static image", IDs::STATICIMAGE, IDs::staticImageName, IDs::staticImagePath, "/old/place/shared.png", true },
        { "meter looks no deeper", IDs::METER, IDs::offImageName, IDs::offImagePath, "/old/place/shared.png", false },
        { "MIDI meter looks no deeper", IDs::MIDIMETER, IDs::offImageName, IDs::offImagePath, "/old/place/shared.png", false },
        { "nowhere", IDs::KNOB, IDs::stripImageName, IDs::stripImagePath, "/old/place/absent.png", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new face for each case. With a shared one, the "img" node kept by an earlier case
        // would satisfy the later ones without any file.
        Face face;
        face.gui.appendChild (element (c.type, { { c.nameProperty, "img" }, { c.pathProperty, c.path } }), nullptr);

        const auto store = face.build();
        const auto* entry = findImage (store, "img");
        EXPECT_EQ (entry != nullptr, c.found);

        const auto child = face.images.getChildWithName ("img");
        EXPECT_EQ (child.isValid(), c.found);

        // An image taken from a file is written back as encoded data with a scale of 1.0, so the
        // next build can take it from the tree.
        if (c.found)
        {
            EXPECT_TRUE (entry->getImage().isValid());
            EXPECT_DOUBLE_EQ ((double) child[IDs::imageScale], 1.0);
            EXPECT_TRUE (child[IDs::imageData].toString().isNotEmpty());
        }
    }
}

TEST_F (ImageStoreTest, VUMetersAlwaysGetAnEntry)
{
    // Directly in the assets folder, unlike the nested file of the previous test.
    writePng (assets.getChildFile ("vu.png"), 6, 60);

    Face face;
    face.gui.appendChild (element (IDs::VUMETER, { { IDs::stripImageName, "vu" }, { IDs::stripImagePath, "/elsewhere/vu.png" } }), nullptr);
    face.gui.appendChild (element (IDs::VUMETER, { { IDs::stripImageName, "lost" }, { IDs::stripImagePath, "/elsewhere/lost.png" } }), nullptr);

    const auto store = face.build();
    // Both meters count, although only one file exists: "lost" gets an entry without an image,
    // where other elements get none.
    ASSERT_EQ (store.size(), 2u);
    EXPECT_EQ (findImage (store, "vu")->getImage().getHeight(), 60);
    EXPECT_TRUE (face.images.getChildWithName ("vu").isValid());
    EXPECT_FALSE (findImage (store, "lost")->hasImage());
}

TEST_F (ImageStoreTest, SharedNamesAndNestedElements)
{
    Face face;
    // "off" is never referred to by an element.
    for (const auto* name : { "strip", "off", "on", "deep", "unvisited" })
        face.images.appendChild (imageNode (name, png (2, 2).toBase64Encoding()), nullptr);

    face.gui.appendChild (element (IDs::KNOB, { { IDs::stripImageName, "strip" } }), nullptr);
    face.gui.appendChild (element (IDs::KNOB, { { IDs::stripImageName, "strip" } }), nullptr);
    face.gui.appendChild (element (IDs::BUTTON, { { IDs::offImageName, "strip" }, { IDs::onImageName, "on" } }), nullptr);

    // A knob inside a panel inside a tab of an older face's tabbed container is visited; the
    // container nodes the face builders write (upper case) hold no elements and are not.
    const auto nest = [&face] (const juce::Identifier& containerType, const juce::Identifier& tabsType,
                               const juce::Identifier& tabType, const char* image)
    {
        juce::ValueTree container (containerType), tabs (tabsType), tab (tabType), panel (IDs::PanelContainer);
        panel.appendChild (element (IDs::KNOB, { { IDs::stripImageName, image } }), nullptr);
        tab.appendChild (panel, nullptr);
        tabs.appendChild (tab, nullptr);
        container.appendChild (tabs, nullptr);
        face.gui.appendChild (container, nullptr);
    };

    // The two nests differ only in the type names of their containers.
    nest ("TabbedContainer", "Tabs", "Tab", "deep");
    nest (IDs::TABBEDCONTAINER, IDs::TABS, IDs::TAB, "unvisited");

    const auto store = face.build();
    // Counts duplicates, which findImage cannot show because it returns a single entry.
    const auto count = [&] (const juce::String& name) {
        return std::count_if (store.begin(), store.end(), [&] (const NamedImage& e) { return e.getName() == name; });
    };

    // The button's off image was stored already but its on image was not: both are appended.
    EXPECT_EQ (count ("strip"), 2);
    EXPECT_EQ (count ("on"), 1);
    EXPECT_EQ (count ("deep"), 1);
    EXPECT_EQ (count ("unvisited"), 0);
    // Of the two "strip" entries the lookup must return the first. Addresses are compared, so the
    // store must not change in between.
    EXPECT_EQ (findImage (store, "strip"), &store.front());
}

TEST_F (ImageStoreTest, StoreIsEmptiedAndNeedsAFaceTree)
{
    ImageStore store;
    // An old entry is put in first, so that an empty store proves it was cleared and not just left
    // unfilled.
    store.emplace_back ("old", pixels (1, 1));

    Face face;
    storeImagesToMemory (juce::ValueTree ("NOTGUI"), face.images, store);
    EXPECT_TRUE (store.empty());

    // Filled again because the previous call emptied it. This time the face is valid and the
    // images tree has the wrong type.
    store.emplace_back ("old", pixels (1, 1));
    storeImagesToMemory (face.gui, juce::ValueTree ("NOTIMAGES"), store);
    EXPECT_TRUE (store.empty());
}
}
