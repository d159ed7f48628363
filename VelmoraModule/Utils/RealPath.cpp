// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RealPath.h"

#include "Utils/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
namespace
{
    constexpr std::uint64_t hashBase = 0x100000001b3ull;

    std::uint64_t power (std::uint64_t base, std::uint32_t exponent)
    {
        std::uint64_t result = 1;

        for (; exponent != 0; exponent >>= 1, base *= base)
            if ((exponent & 1) != 0)
                result *= base;

        return result;
    }

    std::uint64_t hashOfName (std::string_view name)
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;

        for (const auto c : name)
            hash = (hash ^ (unsigned char) c) * 0x100000001b3ull;

        return hash | 1;
    }

    /** A descriptor of an item looked at, closed when it goes. */
    class Descriptor
    {
    public:
        explicit Descriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (Descriptor&& other) noexcept { std::swap (fd, other.fd); return *this; }

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }

    private:
        int fd;
    };

    struct Identity
    {
        std::uint64_t device = 0, inode = 0;
        bool operator== (const Identity& other) const noexcept { return device == other.device && inode == other.inode; }
    };

    // The folder an opened item is, if it is one.
    std::optional<Identity> folderIdentity (const Descriptor& item)
    {
        struct stat info {};

        if (! item.isOpen() || ::fstat (item.get(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return std::nullopt;

        return Identity { (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino };
    }

    /** One walk down a path, name by name from the top: each step opens one name in the folder
        reached so far (following a link, as the system does), so the walk costs the same for
        each name, however deep it lies. Where the path stops existing (or names something
        that is no folder), the rest is taken by its text. */
    class PathWalk
    {
    public:
        explicit PathWalk (const juce::File& path) : names (std::make_shared<PathNames>())
        {
            const auto text = path.getFullPathName();
            names->text.assign (text.toRawUTF8(), text.getNumBytesAsUTF8());

            absolute = juce::File::isAbsolutePath (text);

            if (! absolute)
            {
                chain.push_back ({ {}, -1 });
                push (0, (std::uint32_t) names->text.size());
                return;
            }

            folder = Descriptor (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            chain.push_back ({ folderIdentity (folder).value_or (Identity()), -1 });
        }

        /** Takes each name, calling `afterEach` after every one. */
        template <typename AfterEach>
        void walk (AfterEach&& afterEach)
        {
            if (! absolute)
                return;

            const auto& text = names->text;

            for (size_t begin = 0; begin < text.size();)
            {
                auto end = text.find ('/', begin);

                if (end == std::string::npos)
                    end = text.size();

                if (end > begin)
                {
                    step ((std::uint32_t) begin, (std::uint32_t) (end - begin));
                    afterEach();
                }

                begin = end + 1;
            }
        }


        ItemKey keyFrom (size_t index) const
        {
            const auto& from = chain[index];
            ItemKey key { from.identity.device, from.identity.inode, names, leaf, 0, 0 };
            const auto leafDepth = leaf >= 0 ? names->names[(size_t) leaf].depth : 0u;
            const auto fromDepth = from.node >= 0 ? names->names[(size_t) from.node].depth : 0u;
            const auto leafHash = leaf >= 0 ? names->names[(size_t) leaf].hash : 0u;
            const auto fromHash = from.node >= 0 ? names->names[(size_t) from.node].hash : 0u;
            key.count = leafDepth - fromDepth;
            key.hash = leafHash - fromHash * power (hashBase, key.count);
            return key;
        }

        ItemKey itemKey() const { return keyFrom (chain.size() - 1); }

        std::optional<ItemKey> keyAbove() const
        {
            if (chain.size() < 2)
                return std::nullopt;

            return keyFrom (chain.size() - 2);
        }

        std::vector<ItemKey> allKeys() const
        {
            std::vector<ItemKey> keys;

            for (auto i = chain.size(); i-- > 0;)
                keys.push_back (keyFrom (i));

            return keys;
        }

    private:
        struct Folder
        {
            Identity identity;
            int node; ///< the last name on the way to it
        };

        void push (std::uint32_t begin, std::uint32_t length)
        {
            PathNames::Name name;
            name.up = leaf;
            name.begin = begin;
            name.length = length;
            const auto* above = leaf >= 0 ? &names->names[(size_t) leaf] : nullptr;
            name.depth = (above != nullptr ? above->depth : 0u) + 1;
            name.hash = (above != nullptr ? above->hash : 0u) * hashBase
                      + hashOfName (std::string_view (names->text.data() + begin, length));
            names->names.push_back (name);
            leaf = (int) names->names.size() - 1;
        }

        void step (std::uint32_t begin, std::uint32_t length)
        {
            const std::string name (names->text.data() + begin, length);

            if (name == ".")
                return;

            // Below the part that exists, "." and ".." are taken by the text.
            const bool inRest = leaf != chain.back().node;

            if (name == "..")
            {
                if (inRest)
                {
                    leaf = names->names[(size_t) leaf].up;
                    return;
                }

                Descriptor up (folder.isOpen() ? ::openat (folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);

                if (const auto identity = folderIdentity (up))
                {
                    if (*identity == chain.back().identity)
                        return; // the top

                    if (chain.size() > 1 && chain[chain.size() - 2].identity == *identity)
                    {
                        chain.pop_back();
                        leaf = chain.back().node;
                    }
                    else
                    {
                        // Above a link, whose ".." is the parent of where it leads: the folders
                        // on the way down are no longer above.
                        chain.assign (1, { *identity, leaf });
                    }

                    folder = std::move (up);
                    return;
                }

                push (begin, length);
                return;
            }

            push (begin, length);

            if (inRest || ! folder.isOpen())
                return;

            Descriptor next (::openat (folder.get(), name.c_str(), O_PATH | O_CLOEXEC));

            if (const auto identity = folderIdentity (next))
            {
                chain.push_back ({ *identity, leaf });
                folder = std::move (next);
            }
        }

        std::shared_ptr<PathNames> names;
        std::vector<Folder> chain;  ///< the existing folders on the way, from the top
        int leaf = -1;              ///< the last name taken
        Descriptor folder;          ///< the last of chain, open
        bool absolute = false;
    };
}

std::string ItemKey::rest() const
{
    std::vector<std::string_view> parts;

    for (auto i = last; parts.size() < count && i >= 0; i = path->names[(size_t) i].up)
        parts.emplace_back (path->text.data() + path->names[(size_t) i].begin, path->names[(size_t) i].length);

    std::string joined;

    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        joined.append (joined.empty() ? "" : "/").append (*part);

    return joined;
}

bool ItemKey::operator== (const ItemKey& other) const noexcept
{
    if (device != other.device || inode != other.inode || count != other.count || hash != other.hash)
        return false;

    auto a = last, b = other.last;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto& x = path->names[(size_t) a];
        const auto& y = other.path->names[(size_t) b];

        if (std::string_view (path->text.data() + x.begin, x.length)
            != std::string_view (other.path->text.data() + y.begin, y.length))
            return false;

        a = x.up;
        b = y.up;
    }

    return true;
}

size_t ItemKeyHash::operator() (const ItemKey& key) const noexcept
{
    auto hash = (size_t) key.hash;

    for (const auto part : { key.device, key.inode, (std::uint64_t) key.count })
        hash ^= std::hash<std::uint64_t>() (part) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);

    return hash;
}

std::vector<ItemKey> keysOf (const juce::File& path)
{
    PathWalk walk (path);
    walk.walk ([] {});
    return walk.allKeys();
}

std::vector<KeysOnTheWay> keysAlong (const juce::File& path)
{
    PathWalk walk (path);
    std::vector<KeysOnTheWay> keys { { walk.itemKey(), walk.keyAbove() } };
    walk.walk ([&] { keys.push_back ({ walk.itemKey(), walk.keyAbove() }); });
    return keys;
}

bool keysMeet (const std::vector<ItemKey>& a, const std::vector<ItemKey>& b)
{
    const auto& [fewer, more] = a.size() <= b.size() ? std::tie (a, b) : std::tie (b, a);

    if (fewer.size() <= 4)
    {
        for (const auto& key : fewer)
            if (std::find (more.begin(), more.end(), key) != more.end())
                return true;

        return false;
    }

    const std::unordered_set<ItemKey, ItemKeyHash> known (more.begin(), more.end());
    return std::any_of (fewer.begin(), fewer.end(), [&] (const ItemKey& key) { return known.count (key) != 0; });
}

bool isSameItem (const juce::File& a, const juce::File& b)
{
    return a == b || keysMeet (keysOf (a), keysOf (b));
}

//==============================================================================
bool ItemSet::add (const juce::File& item)
{
    auto itemKeys = keysOf (item);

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
    for (const auto& key : keysOf (path))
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

bool isRegularFile (const juce::File& path)
{
    struct stat info {};
    return path != juce::File() && ::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
}
