// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/ImageStore.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

namespace
{
    // Says how far a file search goes: brief stops at the stored path and the assets folder, full
    // goes on to FileUtil::resolveAssetFile.
    enum class Search { full, brief };

    // An entry counts even if its image is null, so a name whose data could not be decoded is not
    // looked up again.
    bool has (const ImageStore& store, const juce::String& name)
    {
        return findImage (store, name) != nullptr;
    }

    // Empty text, invalid base64 and zero bytes each give a null image.
    juce::Image decode (const juce::String& base64)
    {
        if (base64.isEmpty())
            return {};

        juce::MemoryBlock bytes;

        if (! bytes.fromBase64Encoding (base64) || bytes.isEmpty())
            return {};

        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }

    // A missing, zero or negative scale becomes 1.
    float scaleOf (const juce::ValueTree& imageNode)
    {
        const auto scale = TreeValues::getFloat (imageNode, IDs::imageScale, 1.0f);
        return scale > 0.0f ? scale : 1.0f;
    }

    /** The stored path as a file on this system, else the assets folder / its file name. */
    juce::File fileOrAssetNamed (const juce::String& storedPath)
    {
        const auto normalised = Velmora::Platform::normaliseStoredPath (storedPath);

        // A juce::File must be built from an absolute path, so a relative one goes straight to the
        // assets folder.
        if (juce::File::isAbsolutePath (normalised))
            if (const juce::File direct (normalised); Velmora::Platform::isRegularFile (direct))
                return direct;

        const auto fileName = Velmora::Platform::fileNameOfStoredPath (storedPath);

        // An empty name would make getChildFile return the assets folder itself.
        if (fileName.isEmpty())
            return {};

        // The file may not exist; callers check it with isRegularFile.
        return FileUtil::getAssetsFile().getChildFile (fileName);
    }

    void searchFile (const juce::String& name, const juce::String& storedPath, Search search,
                     juce::ValueTree& images, ImageStore& store)
    {
        if (name.isEmpty())
            return;

        auto file = fileOrAssetNamed (storedPath);

        if (search == Search::full && ! Velmora::Platform::isRegularFile (file))
            file = FileUtil::resolveAssetFile (storedPath);

        if (Velmora::Platform::isRegularFile (file))
        {
            // The file goes into the images tree first and is read back from there, so the store
            // is filled from the same encoded text and scale that the tree keeps. If the image
            // cannot be loaded and the tree has no such child, neither gains an entry.
            addImageFileToImagesTree (name, file, images);
            addImageFromImagesTree (name, images, store);
        }
    }

    // Tries the store, then the images tree, then the disk. Elements that share an image name
    // therefore decode it once.
    void single (const juce::ValueTree& node, const juce::Identifier& nameId, const juce::Identifier& pathId,
                 juce::ValueTree& images, ImageStore& store)
    {
        const auto name = TreeValues::getString (node, nameId);

        if (has (store, name))
            return;

        addImageFromImagesTree (name, images, store);

        if (! has (store, name))
            searchFile (name, TreeValues::getString (node, pathId), Search::full, images, store);
    }

    // Looks up a two-state element's images, each with its own file search, so one can come from
    // the tree and the other from disk.
    void pair (const juce::ValueTree& node, Search search, juce::ValueTree& images, ImageStore& store)
    {
        const auto offName = TreeValues::getString (node, IDs::offImageName);
        const auto onName = TreeValues::getString (node, IDs::onImageName);

        if (has (store, offName) && has (store, onName))
            return;

        addImageFromImagesTree (offName, images, store);
        addImageFromImagesTree (onName, images, store);

        if (! has (store, offName))
            searchFile (offName, TreeValues::getString (node, IDs::offImagePath), search, images, store);

        if (! has (store, onName))
            searchFile (onName, TreeValues::getString (node, IDs::onImagePath), search, images, store);
    }

    // The VU meter's strip is decoded directly and always gets an entry, found or not.
    void vuMeter (const juce::ValueTree& node, juce::ValueTree& images, ImageStore& store)
    {
        const auto name = TreeValues::getString (node, IDs::stripImageName);

        if (has (store, name))
            return;

        // An empty string is no valid juce::Identifier, so the tree is not asked for one.
        auto child = name.isNotEmpty() ? images.getChildWithName (name) : juce::ValueTree();

        // The file is used only when the tree holds no data for the name.
        if (! child.isValid() || TreeValues::getString (child, IDs::imageData).isEmpty())
        {
            if (const auto file = fileOrAssetNamed (TreeValues::getString (node, IDs::stripImagePath));
                name.isNotEmpty() && Velmora::Platform::isRegularFile (file))
            {
                addImageFileToImagesTree (name, file, images);
                // Fetched again, because the handle from before is still invalid if the node has
                // only just been added.
                child = images.getChildWithName (name);
            }
        }

        // An invalid child reads as empty text, which decodes to a null image and is stored with
        // scale 1.
        store.emplace_back (name, decode (TreeValues::getString (child, IDs::imageData)),
                            child.isValid() ? scaleOf (child) : 1.0f);
    }

    bool isContainer (const juce::ValueTree& node)
    {
        // The container types that held elements in older faces (the face builders keep
        // elements directly in the GUI node).
        for (const auto* type : { "Panel", "PanelContainer", "TabbedContainer", "Tabs", "Tab" })
            if (node.getType().toString() == type)
                return true;

        return false;
    }

    // Recurses into containers and picks the name and path properties by element type; other types
    // are passed over. Entries are added in tree order.
    void walk (const juce::ValueTree& parent, juce::ValueTree& images, ImageStore& store)
    {
        for (const auto& child : parent)
        {
            if (isContainer (child))
                walk (child, images, store);

            const auto type = child.getType();

            if (type == IDs::KNOB)
                single (child, IDs::stripImageName, IDs::stripImagePath, images, store);
            else if (type == IDs::FADER)
                single (child, IDs::faderImageName, IDs::faderImagePath, images, store);
            else if (type == IDs::BUTTON)
                pair (child, Search::full, images, store);
            else if (type == IDs::METER || type == IDs::MIDIMETER)
                pair (child, Search::brief, images, store);
            else if (type == IDs::VUMETER)
                vuMeter (child, images, store);
            else if (type == IDs::DRUMPAD)
                single (child, IDs::drumImageName, IDs::drumImagePath, images, store);
            else if (type == IDs::STATICIMAGE)
                single (child, IDs::staticImageName, IDs::staticImagePath, images, store);
        }
    }
}

// The first entry with the name wins, so a later duplicate is not seen. The pointer refers to the
// store's own entry and must not be kept past a reload, which clears the store.
const NamedImage* findImage (const ImageStore& store, const juce::String& name)
{
    for (const auto& entry : store)
        if (entry.getName() == name)
            return &entry;

    return nullptr;
}

// Does not check for an existing entry; callers do that where it matters. A node whose data is
// missing or unreadable still adds an entry, with a null image.
void addImageFromImagesTree (const juce::String& name, const juce::ValueTree& imagesState, ImageStore& store)
{
    if (name.isEmpty())
        return;

    const auto child = imagesState.getChildWithName (name);

    if (! child.isValid())
        return;

    store.emplace_back (name, decode (TreeValues::getString (child, IDs::imageData)), scaleOf (child));
}

void addImageFileToImagesTree (const juce::String& name, const juce::File& file, juce::ValueTree& imagesState)
{
    if (name.isEmpty() || ! Velmora::Platform::isRegularFile (file))
        return;

    const auto image = Velmora::Platform::loadImage (file);

    // A file that does not load as an image leaves the tree as it was.
    if (! image.isValid())
        return;

    const auto text = getStringFromImage (image, file);
    auto child = imagesState.getChildWithName (name);

    if (child.isValid())
    {
        // Only the data is replaced, so a scale already set on the node survives.
        child.setProperty (IDs::imageData, text, nullptr);
        return;
    }

    // The image's name serves as the node's type, which is what getChildWithName searches by. The
    // null undo manager keeps the change out of undo.
    juce::ValueTree added { juce::Identifier (name) };
    added.setProperty (IDs::imageData, text, nullptr);
    added.setProperty (IDs::imageScale, 1.0, nullptr);
    imagesState.appendChild (added, nullptr);
}

// The images tree is passed by value, but a ValueTree is a handle to shared data, so images read
// from files also appear in the caller's tree.
void storeImagesToMemory (const juce::ValueTree& guiState, juce::ValueTree imagesState, ImageStore& store)
{
    // Cleared before the type check, so a wrong node leaves an empty store and not the previous
    // face's images.
    store.clear();

    if (! guiState.hasType (IDs::GUI) || ! imagesState.hasType (IDs::IMAGES))
        return;

    const auto background = TreeValues::getString (guiState, IDs::bgImageName);
    addImageFromImagesTree (background, imagesState, store);

    // The background belongs to the GUI node itself, which walk does not examine, so it is handled
    // here.
    if (! has (store, background))
        searchFile (background, TreeValues::getString (guiState, IDs::bgImagePath), Search::full, imagesState, store);

    walk (guiState, imagesState, store);
}
