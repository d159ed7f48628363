// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RealPath.h"

#include <algorithm>
#include <string_view>

namespace Velmora::Platform
{
namespace
{
    // The names a kept key is compared by are only those below its folder. The keys an item is
    // kept under (all ending at its last name) point into one list of the most names any of them
    // has, top down, or into the list kept for the item before when that begins with the same
    // names: the folders of one path, kept one after the other from the deepest up (the
    // thousands an install made one in the other), share one list, however deep the path.
    void keepNamesBelow (std::vector<ItemKey>& keys, std::shared_ptr<const PathNames>& keptBefore)
    {
        const auto longest = std::max_element (keys.begin(), keys.end(),
                                               [] (const ItemKey& a, const ItemKey& b) { return a.count < b.count; });

        if (longest == keys.end() || longest->path == nullptr)
            return;

        const auto& from = *longest->path;
        std::vector<int> below;

        for (auto i = longest->last; below.size() < longest->count && i >= 0; i = from.names[(size_t) i].up)
            below.push_back (i);

        std::reverse (below.begin(), below.end());

        const auto nameOf = [] (const PathNames& names, size_t i)
        {
            return std::string_view (names.text.data() + names.names[i].begin, names.names[i].length);
        };

        bool same = keptBefore != nullptr && keptBefore->names.size() >= below.size();

        for (size_t i = 0; same && i < below.size(); ++i)
            same = nameOf (*keptBefore, i) == nameOf (from, (size_t) below[i]);

        if (! same)
        {
            auto kept = std::make_shared<PathNames>();
            kept->names.reserve (below.size());

            for (const auto i : below)
            {
                auto name = from.names[(size_t) i];
                name.up = (int) kept->names.size() - 1;
                name.begin = (std::uint32_t) kept->text.size();
                kept->text.append (nameOf (from, (size_t) i));
                kept->names.push_back (name);
            }

            keptBefore = std::move (kept);
        }

        for (auto& key : keys)
        {
            key.path = keptBefore;
            key.last = (int) below.size() - 1;
        }
    }
}

// Only the keys of a path that can meet a kept key are looked up: kept keys have at most
// largestCount names below their folders (those of existing items none or one).
bool ItemSet::add (const juce::File& item)
{
    auto itemKeys = keysOf (item, largestCount);

    for (const auto& key : itemKeys)
        if (index.count (key) != 0)
            return false;

    // The first two keys: the item itself (or its nearest folder), and its place in its folder.
    if (itemKeys.size() > 2)
        itemKeys.resize (2);

    keepNamesBelow (itemKeys, keptNames);

    for (const auto& key : itemKeys)
    {
        index.emplace (key, items.size());
        largestCount = std::max (largestCount, key.count);
    }

    items.add (item);
    storedKeys.push_back (std::move (itemKeys));
    return true;
}

int ItemSet::indexOf (const juce::File& path) const
{
    if (index.empty())
        return -1;

    for (const auto& key : keysOf (path, largestCount))
        if (const auto found = index.find (key); found != index.end())
            return found->second;

    return -1;
}

int ItemSet::indexOf (const ItemKey& key) const
{
    const auto found = index.find (key);
    return found != index.end() ? found->second : -1;
}

void ItemSet::keepOnly (const std::function<bool (const juce::File&)>& keep)
{
    juce::Array<juce::File> keptItems;
    std::vector<std::vector<ItemKey>> keptKeys;
    index.clear();
    largestCount = 0;

    for (int i = 0; i < items.size(); ++i)
    {
        if (! keep (items.getReference (i)))
            continue;

        for (const auto& key : storedKeys[(size_t) i])
        {
            index.emplace (key, keptItems.size());
            largestCount = std::max (largestCount, key.count);
        }

        keptItems.add (items.getReference (i));
        keptKeys.push_back (std::move (storedKeys[(size_t) i]));
    }

    items.swapWith (keptItems);
    storedKeys.swap (keptKeys);
}
}
