// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

/** Whether two paths name the same file or folder, and whether an item is a link, decided in
    one place for the program, the plug-ins and the installer. An item is known by its device
    and inode, however its path is spelled (through a link to a folder, a linked parent, a bind
    mount, a folder whose name is not UTF-8), and an item that is not there yet by its nearest
    existing folder and the names below it. Any thread but the audio thread. */
namespace Velmora::Platform
{
    /** `path` with symbolic links and ".." resolved as far as it exists, the rest appended as
        written: its real path. A path whose real path is not valid UTF-8 (a link to a folder
        named on another system) stays as given, since no string can hold the other. For showing
        and walking a path; whether two paths are one item is isSameItem's to say. */
    juce::File realPath (const juce::File& path);

    /** The real path of an existing item as the system spells it, byte for byte (a link may
        lead to a name that is not valid UTF-8, which no string can hold): for telling whether an
        item lies inside a folder as the system spells them. The path as given when it cannot be
        resolved. */
    std::string realPathBytes (const juce::File& path);

    /** One way of naming an item: an existing folder or file by its device and inode, and the
        names below it as written ("" for the item itself). */
    struct ItemKey
    {
        std::uint64_t device = 0, inode = 0;
        std::string rest;

        bool operator== (const ItemKey& other) const noexcept
        {
            return device == other.device && inode == other.inode && rest == other.rest;
        }
    };

    struct ItemKeyHash
    {
        size_t operator() (const ItemKey& key) const noexcept;
    };

    /** The keys of an item, nearest first: the item's own when it exists (a symbolic link is
        followed: the item is what it leads to), then one for each existing folder above it,
        with the names below that folder. Two paths name the same item when their keys meet;
        at one time that is exactly when their first keys are equal (the item by its device and
        inode, or an item not yet there by its nearest existing folder and the rest of its path).
        The keys further up keep an item found after it or a folder on its way has been made.

        This works out the keys of many paths that share folders, each folder's once, as it
        was when first looked at: for the items of one list or one run. */
    class ItemKeys
    {
    public:
        std::vector<ItemKey> of (const juce::File& path);

        /** The same for a folder, kept for the paths below it. */
        const std::vector<ItemKey>& ofFolder (const juce::File& folder);

    private:
        std::unordered_map<juce::String, std::vector<ItemKey>> folders;
    };

    /** The keys of `path`, looked at now. */
    std::vector<ItemKey> keysOf (const juce::File& path);

    /** Whether two lists of keys meet: the rule by which two paths name the same item. */
    bool keysMeet (const std::vector<ItemKey>& a, const std::vector<ItemKey>& b);

    /** Whether `a` and `b` name the same item (see ItemKey). */
    bool isSameItem (const juce::File& a, const juce::File& b);

    /** Items kept once each, by the rule of isSameItem, in the order first added (as first
        spelled), found again in time that does not grow with their number. Each item is kept
        under its first two keys, as they were when it was added (an item replaced through a
        temporary file since is still found through its folder). Plain data; one thread. */
    class ItemSet
    {
    public:
        /** Adds `item` unless the same item is already there; true when it was added. */
        bool add (const juce::File& item);

        /** The position of the item that `path` names, or -1. */
        int indexOf (const juce::File& path) const;
        bool contains (const juce::File& path) const { return indexOf (path) >= 0; }

        const juce::Array<juce::File>& getItems() const noexcept { return items; }
        int size() const noexcept { return items.size(); }
        bool isEmpty() const noexcept { return items.isEmpty(); }

        /** Keeps the items for which `keep` holds, in their order. */
        void keepOnly (const std::function<bool (const juce::File&)>& keep);

    private:
        juce::Array<juce::File> items;
        std::vector<std::vector<ItemKey>> storedKeys; // in step with items
        std::unordered_map<ItemKey, int, ItemKeyHash> index;
        mutable ItemKeys keys;
    };

    /** Whether the item at `path` is itself a symbolic link, whatever its target names. The
        framework's isSymbolicLink reads the target, and one that is not valid UTF-8 is no text
        for it (SystemTexts): a decision that must not pass through a link asks here. */
    bool isLink (const juce::File& path);

    /** Whether an item (a file, a folder, a link whatever its target names, any other kind) is
        at `path` itself. The framework's exists asks through a link, and a broken one reads as
        nothing there. */
    bool isItem (const juce::File& path);
}
