// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/FontLibrary.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/Platform.h"
#include "Utils/RegularFile.h"

#include <VelmoraBinaryData.h>

#include <algorithm>
#include <map>
#include <new>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
    /** Names used by stored faces whose fonts cannot be shipped, and the built-in family that
        stands in for each. The built-in families answer to their own names too. */
    struct Substitute { const char* requested; const char* builtInFamily; };
    // findBuiltIn tries the rows from the top and stops at the first that fits. Each row maps to a
    // family name, which must equal the typeface name the built-in font reports once loaded, or
    // the row finds nothing.
    constexpr Substitute substitutes[] = {
        { "Liberation Sans", "Liberation Sans" },
        { "Arial",           "Liberation Sans" },   // metric-compatible with Arial
        { "Roboto",          "Roboto" },
        { "Qualy",           "Roboto" },
    };

    /** The framework's FreeType typeface (JUCE 7.0.5) dereferences the face without checking
        it, so bytes that FreeType cannot open, or a face without a family name or character
        map, would crash it. Other platforms' font loaders fail cleanly. */
    bool frameworkCanLoadFont (const void* data, size_t numBytes)
    {
       #if JUCE_LINUX || JUCE_BSD
        // Library and face are local to the call, so callers on different threads share no
        // FreeType state here.
        FT_Library library = nullptr;

        if (FT_Init_FreeType (&library) != 0)
            return false;

        FT_Face face = nullptr;
        // The order of the tests matters: the face is read only after the open has succeeded and
        // the pointer is known to be set. Index 0 asks for the first face in the data.
        bool usable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0
                      && face != nullptr && face->family_name != nullptr && face->num_charmaps > 0;

        // The face goes before the library that owns it; both are released whether or not the font
        // is usable.
        if (face != nullptr)
            FT_Done_Face (face);

        FT_Done_FreeType (library);
        return usable;
       #else
        juce::ignoreUnused (data, numBytes);
        return true;
       #endif
    }

    juce::String firstWordOf (const juce::String& name)
    {
        return name.upToFirstOccurrenceOf (" ", false, false);
    }

    // Depth first, with a node's label typeface ahead of its drop-down one. Repeated names are
    // kept, so a caller that needs distinct names filters them itself.
    void collectTypefaceNames (const juce::ValueTree& node, juce::Array<juce::var>& names)
    {
        for (const auto& id : { IDs::labelTypeface, IDs::dropDownTypeface })
            if (node.hasProperty (id))
                names.add (node[id]);

        for (const auto& child : node)
            collectTypefaceNames (child, names);
    }
}

//==============================================================================
AssetFont AssetFont::fromFontData (const void* data, size_t numBytes)
{
    // Each early or failed exit returns this asset with its name still empty, which is what
    // isValid tests.
    AssetFont asset;

    if (data == nullptr || numBytes == 0 || ! frameworkCanLoadFont (data, numBytes))
        return asset;

    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);
        typeface != nullptr && typeface->getName().isNotEmpty())
    {
        asset.font = juce::Font (typeface);
        asset.fullFontName = typeface->getName();

        // A typeface "Roboto" with style "Bold" becomes "Roboto Bold"; with a one-letter or empty
        // style it stays "Roboto". Stored names are compared with this text, so changing how it is
        // built stops existing GUI trees from finding their fonts.
        if (const auto style = typeface->getStyle(); style.length() >= 2)
            asset.fullFontName << ' ' << style;
    }

    return asset;
}

AssetFont AssetFont::fromFontFile (const juce::File& file)
{
    AssetFont asset;

    // A file larger than any font is refused unread; one there is no memory for is no font.
    try
    {
        // A refused or unreadable file becomes an empty block, which fromFontData turns into an
        // invalid asset.
        const auto bytes = Velmora::Platform::readRegularFile (file, Velmora::FileSizeLimits::font).value_or (juce::MemoryBlock());
        asset = fromFontData (bytes.getData(), bytes.getSize());
    }
    catch (const std::bad_alloc&)
    {
        asset = {};
    }

    // The path is set even on an invalid asset. The bytes are not kept, so embedFontsToValueTree
    // needs this path to read the file again.
    asset.file = file;
    return asset;
}

void VelmoraFontAssets::loadAllFonts()
{
    const auto fonts = FileUtil::getAssetsFile().getChildFile ("Fonts");

    for (const auto& file : Velmora::Platform::findFilesRecursively (fonts, "*"))
    {
        // Recorded before the font is tried, so this list also holds files that give no font and
        // its indices do not line up with assetFonts.
        assetFiles.add (file);

        // Files that hold no font (a README, a broken download) are skipped.
        if (auto asset = AssetFont::fromFontFile (file); asset.isValid())
            assetFonts.push_back (std::move (asset));
    }
}

//==============================================================================
FontLibrary::FontLibrary()
    : defaultSystemFonts (juce::Font::findAllTypefaceNames())
{
}

FontLibrary& FontLibrary::Get()
{
    // Built on the first call, which is also when the system's typeface names are listed; a font
    // installed later is not noticed while the process runs.
    static FontLibrary instance;
    return instance;
}

void FontLibrary::addRef()
{
    auto& library = Get();
    const std::lock_guard<std::mutex> guard (library.m_mutex);

    // Only the step from 0 to 1 loads. The mutex is held during the load, so a second caller waits
    // and then finds the lists filled.
    if (++library.m_refCount == 1)
        library.loadFonts();
}

void FontLibrary::removeRef()
{
    auto& library = Get();
    const std::lock_guard<std::mutex> guard (library.m_mutex);

    // An unmatched release must not wrap the count round and keep the fonts forever.
    if (library.m_refCount == 0)
    {
        jassertfalse;
        return;
    }

    if (--library.m_refCount == 0)
        library.releaseFonts();
}

// Call with m_mutex held. The mutex is not recursive, so nothing called from here may take it
// again.
void FontLibrary::loadFonts()
{
    assets.loadAllFonts();

    const std::pair<const char*, int> resources[] = {
        { VelmoraBinaryData::LiberationSansRegular_ttf, VelmoraBinaryData::LiberationSansRegular_ttfSize },
        { VelmoraBinaryData::LiberationSansBold_ttf,    VelmoraBinaryData::LiberationSansBold_ttfSize },
        { VelmoraBinaryData::RobotoRegular_ttf,         VelmoraBinaryData::RobotoRegular_ttfSize },
        { VelmoraBinaryData::RobotoBold_ttf,            VelmoraBinaryData::RobotoBold_ttfSize },
    };

    for (const auto& [data, size] : resources)
        if (auto asset = AssetFont::fromFontData (data, (size_t) size); asset.isValid())
            builtInFonts.push_back (std::move (asset));
}

// Call with m_mutex held. Imported fonts sit in the same list as the asset fonts and go too; the
// next addRef reloads only the assets folder and the built-in fonts.
void FontLibrary::releaseFonts()
{
    assets.assetFonts.clear();
    assets.assetFiles.clear();
    builtInFonts.clear();
}

// Call with m_mutex held; the pointer is into builtInFonts and is good only while that list is
// unchanged. "Arial Bold" fits the "Arial" row, leaves " Bold" and gives the bold Liberation Sans.
const AssetFont* FontLibrary::findBuiltIn (const juce::String& name) const
{
    for (const auto& substitute : substitutes)
    {
        const juce::String requested (substitute.requested);

        if (! name.startsWithIgnoreCase (requested))
            continue;

        const auto rest = name.substring (requested.length());

        // The requested name must end at a word boundary: "Arial-BoldMT" passes, "Arialic" does
        // not.
        if (rest.isNotEmpty() && rest[0] != ' ' && rest[0] != '-')
            continue;

        const auto style = rest.containsIgnoreCase ("bold") ? "Bold" : "Regular";
        const AssetFont* sameFamily = nullptr;

        for (const auto& builtIn : builtInFonts)
        {
            if (builtIn.font.getTypefaceName() != substitute.builtInFamily)
                continue;

            if (builtIn.font.getTypefaceStyle() == style)
                return &builtIn;

            // Remembers the family's first font, so a missing style still gives the right family.
            if (sameFamily == nullptr)
                sameFamily = &builtIn;
        }

        // The first fitting row decides, even when its family has no loaded font and the result is
        // null; getFont then falls back to the default font.
        return sameFamily;
    }

    return nullptr;
}

//==============================================================================
bool FontLibrary::isValidFontFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension == ".otf" || extension == ".ttf";
}

juce::StringArray FontLibrary::getLibraryTypefaceNames()
{
    auto& library = Get();
    juce::StringArray names;

    {
        const std::lock_guard<std::mutex> guard (library.m_mutex);

        for (const auto& asset : library.assets.assetFonts)
            names.add (asset.getFullFontName());
    }

    names.sort (true);
    return names;
}

// The reference is returned without the lock. An import may reallocate the vector and the last
// removeRef empties it, so keep no reference or iterator across either.
const std::vector<AssetFont>& FontLibrary::getAssetFonts()
{
    return Get().assets.assetFonts;
}

juce::Font FontLibrary::getFont (const juce::String& name, float height)
{
    auto& library = Get();

    // Needs no lock: this list is filled in the constructor and not changed afterwards.
    if (library.defaultSystemFonts.contains (name))
        return juce::Font (name, juce::Font().getHeight(), juce::Font::plain).withHeight (height);

    const auto typeface = firstWordOf (name);
    const std::lock_guard<std::mutex> guard (library.m_mutex);

    // The first match in list order wins, by full name or by family. For "Foo Light" the first
    // word is "Foo", so an earlier "Foo Bold" asset is returned even if "Foo Light" follows.
    for (const auto& asset : library.assets.assetFonts)
        if (asset.getFullFontName() == name || asset.font.getTypefaceName() == typeface)
            return asset.font.withHeight (height);

    if (const auto* builtIn = library.findBuiltIn (name))
        return builtIn->font.withHeight (height);

    return juce::Font().withHeight (height);
}

bool FontLibrary::importUserAssetFont (const juce::File& file)
{
    if (! isValidFontFile (file))
        return false;

    // The file is read and parsed before the lock is taken, so other threads' lookups do not wait
    // for the disk.
    auto asset = AssetFont::fromFontFile (file);

    if (! asset.isValid())
        return false;

    auto& library = Get();
    const std::lock_guard<std::mutex> guard (library.m_mutex);
    // Importing the same file twice adds it twice.
    library.assets.assetFonts.push_back (std::move (asset));
    return true;
}

void FontLibrary::loadImportedFonts (const juce::ValueTree& guiTree)
{
    // Only direct children of the tree are looked at, unlike the recursive search for typeface
    // names.
    for (const auto& child : guiTree)
        if (child.hasType (IDs::IMPORTEDFONT))
            importUserAssetFont (Velmora::Platform::resolveStoredPath (child[IDs::importedFontPath].toString()));
}

juce::Array<juce::var> FontLibrary::getAllTypefaceNames (const juce::ValueTree& guiTree)
{
    juce::Array<juce::var> names;
    collectTypefaceNames (guiTree, names);
    return names;
}

void FontLibrary::embedFontsToValueTree (juce::ValueTree& guiTree)
{
    // What the tree carries already stays when a font's file can no longer be read.
    std::map<juce::String, juce::ValueTree> carried;

    // Backwards, so a removal does not shift the children still to be visited. When two FONT
    // children share a name, the one nearer the front is stored last and is kept.
    for (int i = guiTree.getNumChildren(); --i >= 0;)
    {
        const auto child = guiTree.getChild (i);

        if (child.hasType (IDs::FONT))
        {
            carried[child[IDs::fontName].toString()] = child;
            guiTree.removeChild (i, nullptr);
        }
    }

    juce::StringArray names;

    for (const auto& name : getAllTypefaceNames (guiTree))
        names.addIfNotAlreadyThere (name.toString());

    auto& library = Get();

    for (const auto& name : names)
    {
        juce::MemoryBlock bytes;
        juce::String extension;
        // Taken anew for each name and held while the file is read, since the iterator below
        // points into the shared list.
        const std::lock_guard<std::mutex> guard (library.m_mutex);

        const auto asset = std::find_if (library.assets.assetFonts.begin(), library.assets.assetFonts.end(),
                                         [&name] (const AssetFont& a) { return a.getFullFontName() == name; });

        if (asset != library.assets.assetFonts.end())
        {
            bytes = Velmora::Platform::readRegularFile (asset->file, Velmora::FileSizeLimits::font).value_or (juce::MemoryBlock());

            extension = asset->file.getFileExtension();
        }

        juce::ValueTree font (IDs::FONT);
        font.setProperty (IDs::fontName, name, nullptr);
        font.setProperty (IDs::fontData, bytes.toBase64Encoding(), nullptr);
        font.setProperty (IDs::fontFileExtension, extension, nullptr);

        // Empty bytes cover both a name with no asset font and a file that could not be read. Data
        // and extension are taken over together so they stay a pair.
        if (const auto kept = carried.find (name); bytes.isEmpty() && kept != carried.end())
        {
            font.setProperty (IDs::fontData, kept->second[IDs::fontData], nullptr);
            font.setProperty (IDs::fontFileExtension, kept->second[IDs::fontFileExtension], nullptr);
        }

        guiTree.appendChild (font, nullptr);
    }
}
