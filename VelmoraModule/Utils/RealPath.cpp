// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RealPath.h"

#include "Utils/Utf8.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
namespace
{
    // The real path of an existing item, or none. The system resolves the path in one walk and
    // names what it opened; the C library's realpath asks for each name's link on its own,
    // walking the path from the top again for each: a path thousands of folders deep took a
    // second, and an uninstall that resolves each of its folders once took minutes.
    std::optional<std::string> resolvedPath (const char* text)
    {
        if (const auto fd = ::open (text, O_PATH | O_CLOEXEC); fd >= 0)
        {
            char resolved[PATH_MAX];
            struct stat info {};
            const auto link = "/proc/self/fd/" + std::to_string (fd);
            const auto length = ::readlink (link.c_str(), resolved, sizeof (resolved));

            // An item removed meanwhile is named with a note after it: no path.
            const bool named = length > 0 && (size_t) length < sizeof (resolved) && resolved[0] == '/'
                            && ::fstat (fd, &info) == 0 && info.st_nlink > 0;
            ::close (fd);

            if (named)
                return std::string (resolved, (size_t) length);
        }

        char resolved[PATH_MAX];

        if (::realpath (text, resolved) != nullptr)
            return std::string (resolved);

        return std::nullopt;
    }
}

std::string realPathBytes (const juce::File& path)
{
    const auto text = path.getFullPathName();
    return resolvedPath (text.toRawUTF8()).value_or (text.toStdString());
}

juce::File realPath (const juce::File& path)
{
    // An item that is there at once; else its nearest existing folder, with the rest as written.
    if (const auto whole = resolvedPath (path.getFullPathName().toRawUTF8()))
    {
        const auto real = Utf8::decode (whole->c_str());
        return real.has_value() ? juce::File (*real) : path;
    }

    juce::StringArray missingParts;
    auto existing = path;

    while (! existing.exists() && ! isLink (existing) && existing.getParentDirectory() != existing)
    {
        missingParts.add (existing.getFileName());
        existing = existing.getParentDirectory();
    }

    const auto real = Utf8::decode (realPathBytes (existing).c_str());
    auto result = real.has_value() ? juce::File (*real) : existing;

    for (int i = missingParts.size(); --i >= 0;)
        result = result.getChildFile (missingParts[i]);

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

    /** Which folder each name opened in a folder led to (a name that led to no folder is not
        kept), for the walks of one thread while a ScopedWalkMemory lives. */
    struct RememberedStep
    {
        Identity folder;
        std::string name;
        bool operator== (const RememberedStep& other) const noexcept { return folder == other.folder && name == other.name; }
    };

    struct RememberedStepHash
    {
        size_t operator() (const RememberedStep& step) const noexcept
        {
            return std::hash<std::string>() (step.name) ^ (std::hash<std::uint64_t>() (step.folder.inode) * 31u)
                 ^ (std::hash<std::uint64_t>() (step.folder.device) * 131u);
        }
    };

    using RememberedSteps = std::unordered_map<RememberedStep, Identity, RememberedStepHash>;

    thread_local RememberedSteps* rememberedSteps = nullptr;

    /** One walk down a path, name by name from the top: each step opens one name in the folder
        reached so far (following a link, as the system does), so the walk costs the same for
        each name, however deep it lies. Where the path stops existing (or names something
        that is no folder), the rest is taken by its text.

        While the thread remembers its steps, a name opened in the same folder before is taken
        from there without opening it; the folder the walk stands in is opened by its path only
        when a step not remembered needs it, or at the end, and a walk that then finds another
        folder there than it remembered is not whole (the memory is forgotten). */
    class PathWalk
    {
    public:
        PathWalk (const juce::File& path, RememberedSteps* memoryToUse)
            : names (std::make_shared<PathNames>()), remembered (memoryToUse), memory (memoryToUse)
        {
            const auto text = path.getFullPathName();
            names->text.assign (text.toRawUTF8(), text.getNumBytesAsUTF8());
            const auto slashes = (size_t) std::count (names->text.begin(), names->text.end(), '/');
            names->names.reserve (slashes + 1);
            chain.reserve (slashes + 1);

            absolute = juce::File::isAbsolutePath (text);

            if (! absolute)
            {
                chain.push_back ({ {}, -1, 0 });
                push (0, (std::uint32_t) names->text.size());
                return;
            }

            folder = Descriptor (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            chain.push_back ({ folderIdentity (folder).value_or (Identity()), -1, 0 });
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

            // What was taken from memory is checked once: the folder reached is opened again.
            if (unchecked)
                standInFolder();
        }

        /** False when what the walk remembered was no longer so: its keys are not to be used. */
        bool isWhole() const noexcept { return whole; }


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
            return keysUpTo (std::numeric_limits<std::uint32_t>::max());
        }

        /** The keys nearest first, each with more names below its folder than the one before:
            the first two, then those with at most `largestCount` names below their folders. */
        std::vector<ItemKey> keysUpTo (std::uint32_t largestCount) const
        {
            std::vector<ItemKey> keys;
            keys.reserve (std::min<size_t> (chain.size(), (size_t) largestCount + 2));

            for (auto i = chain.size(); i-- > 0;)
            {
                auto key = keyFrom (i);

                if (keys.size() >= 2 && key.count > largestCount)
                    break;

                keys.push_back (std::move (key));
            }

            return keys;
        }

    private:
        struct Folder
        {
            Identity identity;
            int node;          ///< the last name on the way to it
            size_t textEnd;    ///< the text up to here leads the system to it
        };

        // The folder the walk stands in, opened when the steps before were remembered: by the
        // text that led there, which must lead to the folder remembered.
        bool standInFolder()
        {
            if (! unchecked)
                return folder.isOpen();

            unchecked = false;
            const auto& here = chain.back();
            const auto text = here.textEnd > 0 ? names->text.substr (0, here.textEnd) : std::string ("/");
            Descriptor opened (::open (text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

            if (! (folderIdentity (opened) == std::optional<Identity> (here.identity)))
            {
                whole = false;

                if (remembered != nullptr)
                    remembered->clear();

                memory = nullptr;
                return false;
            }

            folder = std::move (opened);
            return true;
        }

        // The folder `name` leads to from the folder stood in, remembered or opened. A step is
        // taken from memory only where the text up to it (`textEnd`) is a path the system
        // takes, by which the walk can then stand in the folder.
        std::optional<Identity> open (const std::string& name, size_t textEnd, Descriptor& opened)
        {
            const bool mayRemember = memory != nullptr && textEnd < PATH_MAX;

            if (mayRemember)
                if (const auto found = memory->find ({ chain.back().identity, name }); found != memory->end())
                {
                    unchecked = true;
                    return found->second;
                }

            if (! standInFolder())
                return std::nullopt;

            opened = Descriptor (::openat (folder.get(), name.c_str(), (name == ".." ? O_DIRECTORY : 0) | O_PATH | O_CLOEXEC));
            const auto identity = folderIdentity (opened);

            if (identity.has_value() && mayRemember)
                memory->emplace (RememberedStep { chain.back().identity, name }, *identity);

            return identity;
        }

        // Past a step whose folder was opened, or remembered (the descriptor then closed).
        void standIn (Descriptor&& opened)
        {
            folder = std::move (opened);
        }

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
            const auto textEnd = (size_t) begin + length;

            if (name == "..")
            {
                if (inRest)
                {
                    leaf = names->names[(size_t) leaf].up;

                    // Back where the path exists, the text that led there is no path the
                    // system takes: the walk goes on without its memory.
                    if (leaf == chain.back().node)
                        memory = nullptr;

                    return;
                }

                Descriptor up;

                if (const auto identity = open (name, textEnd, up))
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
                        chain.assign (1, { *identity, leaf, textEnd });
                    }

                    standIn (std::move (up));
                    return;
                }

                push (begin, length);
                return;
            }

            push (begin, length);

            if (inRest || ! whole)
                return;

            Descriptor next;

            if (const auto identity = open (name, textEnd, next))
            {
                chain.push_back ({ *identity, leaf, textEnd });
                standIn (std::move (next));
            }
        }

        std::shared_ptr<PathNames> names;
        std::vector<Folder> chain;  ///< the existing folders on the way, from the top
        int leaf = -1;              ///< the last name taken
        Descriptor folder;          ///< the last of chain, open (unless it was remembered)
        bool absolute = false;
        RememberedSteps* const remembered; ///< the thread's remembered steps, or none
        RememberedSteps* memory;    ///< the same while the walk may use them
        bool unchecked = false;     ///< the last of chain was remembered, not opened
        bool whole = true;
    };

    // A walk that found the memory out of date walks again with what it has learnt since (the
    // memory then forgotten), and then without it.
    template <typename Walk>
    void walkWhole (const juce::File& path, Walk&& walk)
    {
        for (int attempt = 0;; ++attempt)
        {
            PathWalk pathWalk (path, attempt < 2 ? rememberedSteps : nullptr);

            if (walk (pathWalk))
                return;
        }
    }
}

ScopedWalkMemory::ScopedWalkMemory()
{
    if (rememberedSteps == nullptr)
    {
        auto memory = std::make_shared<RememberedSteps>();
        rememberedSteps = memory.get();
        steps = std::move (memory);
    }
}

ScopedWalkMemory::~ScopedWalkMemory()
{
    if (steps != nullptr)
        rememberedSteps = nullptr;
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

std::vector<ItemKey> keysOf (const juce::File& path, std::uint32_t mostNamesBelow)
{
    std::vector<ItemKey> keys;

    walkWhole (path, [&] (PathWalk& walk)
    {
        walk.walk ([] {});
        keys = walk.keysUpTo (mostNamesBelow);
        return walk.isWhole();
    });

    return keys;
}

std::vector<ItemKey> keysOf (const juce::File& path)
{
    return keysOf (path, std::numeric_limits<std::uint32_t>::max());
}

std::vector<KeysOnTheWay> keysAlong (const juce::File& path)
{
    const auto text = path.getFullPathName();
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    std::vector<KeysOnTheWay> keys;

    walkWhole (path, [&] (PathWalk& walk)
    {
        keys.clear();
        keys.reserve ((size_t) std::count (bytes.begin(), bytes.end(), '/') + 1);
        keys.push_back ({ walk.itemKey(), walk.keyAbove() });
        walk.walk ([&] { keys.push_back ({ walk.itemKey(), walk.keyAbove() }); });
        return walk.isWhole();
    });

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

bool isSameLookedAtItem (const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

//==============================================================================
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

bool isRegularFile (int descriptor)
{
    struct stat info {};
    return descriptor >= 0 && ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode);
}

bool isFolder (const juce::File& path)
{
    struct stat info {};
    return path != juce::File() && ::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}
}
