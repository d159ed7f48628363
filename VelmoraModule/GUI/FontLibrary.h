// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <vector>

/** A font made from a font file (or from bytes kept in memory), with the name it is known by. */
class AssetFont
{
public:
    AssetFont() = default;

    /** Reads the whole file and makes a font from its bytes; invalid when they hold no font,
        when the file is larger than any font (FileSizeLimits::font; refused unread) and when
        there is no memory for it. */
    static AssetFont fromFontFile (const juce::File& file);

    /** A font from bytes in memory (built-in fonts, fonts restored from a GUI tree). */
    static AssetFont fromFontData (const void* data, size_t numBytes);

    bool isValid() const noexcept { return fullFontName.isNotEmpty(); }

    /** The typeface name, then a space and the style name when that has two or more letters. */
    const juce::String& getFullFontName() const noexcept { return fullFontName; }

    juce::File file;
    juce::Font font;

private:
    juce::String fullFontName;
};

/** The fonts that ship in the assets folder's Fonts folder, plus those the user imported. */
class VelmoraFontAssets
{
public:
    /** Appends a font for every valid font file below assets / Fonts, in listing order. */
    void loadAllFonts();

    std::vector<AssetFont> assetFonts;
    juce::Array<juce::File> assetFiles;
};

/** Turns a typeface name from a GUI tree into a font, and packs the fonts a GUI tree uses
    into that tree.

    Names are resolved from the system's typefaces (exact name), the asset and imported fonts,
    and finally the built-in fonts compiled into the program, which stand in for fonts that
    cannot be shipped: Liberation Sans for Arial, Roboto for Roboto and for "Qualy". Anything
    else gives the framework's default font.

    Reference counted: the asset and built-in fonts are present while at least one
    reference is held (the desktop program and each plug-in take one). The font lists are
    shared by every plug-in instance in a process, and instances are built on whatever thread
    the host chooses: every operation that changes or reads them holds the registry's mutex,
    so they may come from any thread. `getAssetFonts` hands out the list itself and is for the
    desktop program's message thread only.
*/
class FontLibrary final
{
public:
    static FontLibrary& Get();

    static void addRef();
    static void removeRef();

    /** The extension is exactly ".otf" or ".ttf". */
    static bool isValidFontFile (const juce::File& file);

    /** The full names of the asset and imported fonts, sorted ignoring case. */
    static juce::StringArray getLibraryTypefaceNames();
    static const std::vector<AssetFont>& getAssetFonts();

    static juce::Font getFont (const juce::String& name, float height);

    /** Appends the font in `file` to the asset fonts. False for a file refused by
        isValidFontFile or one that holds no readable font. */
    static bool importUserAssetFont (const juce::File& file);

    /** Imports the file of every IMPORTEDFONT child; refused and missing files are skipped.
        Paths written on another system (backslashes, drive letters, other letter case) are
        resolved through the platform layer. */
    static void loadImportedFonts (const juce::ValueTree& guiTree);

    /** Every labelTypeface and dropDownTypeface value, each node before its children. */
    static juce::Array<juce::var> getAllTypefaceNames (const juce::ValueTree& guiTree);

    /** Replaces the tree's FONT children by one per distinct typeface name the tree uses,
        carrying the font file's bytes (empty when the font is not an asset font). A font
        whose file gives no bytes keeps the bytes the tree already carried for its name. */
    static void embedFontsToValueTree (juce::ValueTree& guiTree);

private:
    FontLibrary();

    void loadFonts();
    void releaseFonts();
    const AssetFont* findBuiltIn (const juce::String& name) const;

    juce::StringArray defaultSystemFonts;
    VelmoraFontAssets assets;
    std::vector<AssetFont> builtInFonts;
    juce::uint32 m_refCount = 0;
    std::mutex m_mutex; // the reference count and every font list

    JUCE_DECLARE_NON_COPYABLE (FontLibrary)
    JUCE_DECLARE_NON_MOVEABLE (FontLibrary)
};
