// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RealPath.h"

#include "Utils/Utf8.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace Velmora::Platform
{
std::string realPathBytes (const juce::File& path)
{
    char resolved[PATH_MAX];

    if (::realpath (path.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return resolved;

    return path.getFullPathName().toStdString();
}

juce::File realPath (const juce::File& path)
{
    juce::StringArray missingParts;
    auto existing = path;

    while (! existing.exists() && ! isLink (existing) && existing.getParentDirectory() != existing)
    {
        missingParts.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }

    const auto real = Utf8::decode (realPathBytes (existing).c_str());
    auto result = real.has_value() ? juce::File (*real) : existing;

    for (const auto& part : missingParts)
        result = result.getChildFile (part);

    return result;
}

//==============================================================================
size_t ItemKeyHash::operator() (const ItemKey& key) const noexcept
{
    auto hash = std::hash<std::string>() (key.rest);

    for (const auto part : { key.device, key.inode })
        hash ^= std::hash<std::uint64_t>() (part) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);

    return hash;
}

std::vector<ItemKey> ItemKeys::of (const juce::File& path)
{
    const auto text = path.getFullPathName();

    // Only absolute paths name an item; anything else is known by its text alone.
    if (! juce::File::isAbsolutePath (text))
        return { ItemKey { 0, 0, text.toStdString() } };

    std::vector<ItemKey> keys;
    struct stat info {};

    // Followed through a link: a link to a folder names that folder.
    if (::stat (text.toRawUTF8(), &info) == 0)
        keys.push_back ({ (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino, {} });

    const auto parent = path.getParentDirectory();

    if (parent == path)
        return keys;

    const auto name = path.getFileName().toStdString();

    for (const auto& above : ofFolder (parent))
        keys.push_back ({ above.device, above.inode, above.rest.empty() ? name : above.rest + "/" + name });

    return keys;
}

const std::vector<ItemKey>& ItemKeys::ofFolder (const juce::File& folder)
{
    const auto text = folder.getFullPathName();

    if (const auto found = folders.find (text); found != folders.end())
        return found->second;

    auto keys = of (folder);
    return folders.emplace (text, std::move (keys)).first->second;
}

std::vector<ItemKey> keysOf (const juce::File& path)
{
    return ItemKeys().of (path);
}

bool keysMeet (const std::vector<ItemKey>& a, const std::vector<ItemKey>& b)
{
    for (const auto& key : a)
        for (const auto& other : b)
            if (key == other)
                return true;

    return false;
}

bool isSameItem (const juce::File& a, const juce::File& b)
{
    return a == b || keysMeet (keysOf (a), keysOf (b));
}

//==============================================================================
bool ItemSet::add (const juce::File& item)
{
    auto itemKeys = keys.of (item);

    for (const auto& key : itemKeys)
        if (index.count (key) != 0)
            return false;

    // The first two keys: the item itself (or its nearest folder), and its place in its folder.
    if (itemKeys.size() > 2)
        itemKeys.resize (2);

    for (const auto& key : itemKeys)
        index.emplace (key, items.size());

    items.add (item);
    storedKeys.push_back (std::move (itemKeys));
    return true;
}

int ItemSet::indexOf (const juce::File& path) const
{
    for (const auto& key : keys.of (path))
        if (const auto found = index.find (key); found != index.end())
            return found->second;

    return -1;
}

void ItemSet::keepOnly (const std::function<bool (const juce::File&)>& keep)
{
    juce::Array<juce::File> keptItems;
    std::vector<std::vector<ItemKey>> keptKeys;
    index.clear();

    for (int i = 0; i < items.size(); ++i)
    {
        if (! keep (items.getReference (i)))
            continue;

        for (const auto& key : storedKeys[(size_t) i])
            index.emplace (key, keptItems.size());

        keptItems.add (items.getReference (i));
        keptKeys.push_back (std::move (storedKeys[(size_t) i]));
    }

    items.swapWith (keptItems);
    storedKeys.swap (keptKeys);
}

bool isLink (const juce::File& path)
{
    struct stat info {};
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

bool isItem (const juce::File& path)
{
    struct stat info {};
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
}
}
