// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/Platform.h"
#include "Utils/FolderListing.h"
#include "Utils/PlatformModuleOverride.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RealPath.h"
#include "Utils/SystemTexts.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
namespace
{
    // Answers where things lie on a Linux system: standard folders, the running binary,
    // environment values, and files searched for by name, pattern or stored path. A folder request
    // looks first in a mutex-guarded table of overrides, then works the place out from JUCE, the
    // XDG variables or TMPDIR. The recursive searches list one folder at a time and pass a single
    // ItemSet down the recursion, which together with a depth count makes them end when links form
    // a cycle. Stored paths are first rewritten with forward slashes and then, if nothing exists
    // there, matched one component at a time ignoring case. Overrides have to be set before the
    // lookups that should see them.
    constexpr size_t numFolders = static_cast<size_t> (Folder::userState) + 1;

    struct Overrides
    {
        // Guards both members below; the getters and setters that touch them take it first.
        std::mutex lock;
        // Indexed by the enumerator's value, with a default File meaning no override. The size is
        // userState + 1, so userState has to stay the last enumerator: one added after it would
        // index past the end.
        std::array<juce::File, numFolders> folders;
        juce::File runningModule;
    };

    Overrides& getOverrides()
    {
        // Built on first use, which C++ makes thread-safe, so it is ready even for a caller that
        // runs during static initialisation.
        static Overrides overrides;
        return overrides;
    }

    // JUCE expands a lone "~" to the user's home folder.
    juce::File homeFolder()
    {
        return juce::File ("~");
    }

    // Only a value starting with a slash is used; unset, empty and relative ones fall back. With
    // XDG_DATA_HOME set to "data", the result is ~/.local/share.
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        // A value that is not valid UTF-8 names no folder a string can hold: the default.
        if (const auto value = getEnvironmentText (variable); value.startsWithChar ('/'))
            return juce::File (value);

        return homeFolder().getChildFile (fallbackBelowHome);
    }

    /** The folder TMPDIR names when it is a full path to a folder where no one but this
        account and root may rename what this account puts there (judgeWorkingPlace: another
        account's folder, or one it may change, would let it move a private folder of this
        account's away and put its own in its place); else the system's own. A relative path
        names no place this program could be sure of: the system's own too. */
    juce::File temporaryFolder()
    {
        const juce::File systemsOwn ("/tmp");
        const auto named = getEnvironmentText ("TMPDIR");

        if (! named.startsWithChar ('/'))
            return systemsOwn;

        // Opened first so that the judgement is made on the folder itself through its descriptor.
        // O_DIRECTORY makes a TMPDIR that names a plain file fail here and fall back to /tmp.
        const auto fd = ::open (named.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return systemsOwn;

        const auto judged = judgeWorkingPlace (fd, named);
        ::close (fd);
        return judged.wasOk() ? juce::File (named) : systemsOwn;
    }

    juce::File defaultFolder (Folder kind)
    {
        using SL = juce::File::SpecialLocationType;

        switch (kind)
        {
            // Read strictly from the user's folders file (the call is wrapped: SystemTexts.h).
            case Folder::userApplicationData:   return juce::File::getSpecialLocation (SL::userApplicationDataDirectory);
            case Folder::userDocuments:         return juce::File::getSpecialLocation (SL::userDocumentsDirectory);
            case Folder::userDesktop:           return juce::File::getSpecialLocation (SL::userDesktopDirectory);
            case Folder::temporary:             return temporaryFolder();
            // JUCE maps these to /usr and /opt here, which an ordinary user cannot write.
            case Folder::programFiles:          return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("Programs");
            case Folder::commonApplicationData: return xdgFolder ("XDG_DATA_HOME", ".local/share");
            case Folder::commonVST3:            return homeFolder().getChildFile (".vst3");
            case Folder::traces:                return xdgFolder ("XDG_STATE_HOME", ".local/state").getChildFile ("Thornquill").getChildFile ("Traces");
            case Folder::applicationMenu:       return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile ("applications");
            case Folder::userState:             return xdgFolder ("XDG_STATE_HOME", ".local/state");
        }

        // Reached only by a value that is none of the enumerators.
        return {};
    }

    // A folder reached again (through a link, a bind mount) is one already visited: the same
    // item by isSameItem's rule, which ItemSet keeps.
    juce::File searchFolder (const juce::File& folder, const juce::String& name, int depthLeft, ItemSet& visited)
    {
        // A depth of 0 still searches this folder but none below it. The depth is tested first, so
        // a folder that lies too deep is not marked as visited.
        if (depthLeft < 0 || ! visited.add (folder))
            return {};

        // A match directly in this folder wins over one further down. A folder that bears the name
        // is no match, and the search goes on into the subfolders.
        if (auto direct = findChildIgnoringCase (folder, name); Velmora::Platform::isRegularFile (direct))
            return direct;

        for (const auto& sub : listFolder (folder, juce::File::findDirectories))
            if (auto found = searchFolder (sub, name, depthLeft - 1, visited); found != juce::File())
                return found;

        return {};
    }

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& wildcard)
    {
        auto children = listFolder (folder, whatToFind, wildcard);
        // Natural order compares runs of digits as numbers: "take2" comes before "take10". Sorting
        // also keeps results independent of the order in which the file system lists entries.
        std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareNatural (b.getFileName()) < 0; });
        return children;
    }

    void collectFiles (const juce::File& folder, const juce::String& wildcard, int depthLeft,
                       ItemSet& visited, juce::Array<juce::File>& found)
    {
        // The same guard as in searchFolder: depth first, then the visited set, so a folder
        // reached by two routes adds its files once.
        if (depthLeft < 0 || ! visited.add (folder))
            return;

        found.addArray (sortedChildren (folder, juce::File::findFiles, wildcard));

        for (const auto& sub : sortedChildren (folder, juce::File::findDirectories, "*"))
            collectFiles (sub, wildcard, depthLeft - 1, visited, found);
    }
}

juce::File getFolder (Folder kind)
{
    {
        auto& overrides = getOverrides();
        const std::lock_guard<std::mutex> guard (overrides.lock);

        if (const auto& folder = overrides.folders[static_cast<size_t> (kind)]; folder != juce::File())
            return folder;
    }

    // The lock is released by now, so opening and judging TMPDIR does not hold up other threads.
    // The default is worked out afresh on each call and follows changes in the environment.
    return defaultFolder (kind);
}

void setFolderOverride (Folder kind, const juce::File& folder)
{
    auto& overrides = getOverrides();
    const std::lock_guard<std::mutex> guard (overrides.lock);
    // Storing a default File is what removes an override, since getFolder reads it as none.
    overrides.folders[static_cast<size_t> (kind)] = folder;
}

void setRunningModuleOverride (const juce::File& module)
{
    auto& overrides = getOverrides();
    const std::lock_guard<std::mutex> guard (overrides.lock);
    overrides.runningModule = module;
}

juce::File getRunningModuleFile()
{
    {
        auto& overrides = getOverrides();
        const std::lock_guard<std::mutex> guard (overrides.lock);

        // Checked before the binary's own path, so an override is reported even when that path
        // cannot be held as text.
        if (overrides.runningModule != juce::File())
            return overrides.runningModule;
    }

    // No string can name a binary whose path is not UTF-8 or unknown, nor anything beside it.
    if (! isOwnPathText())
        return {};

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File getExecutableFile()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
}

juce::String getBundleBinaryFolderName()
{
    return "x86_64-linux";
}

juce::String getBundleModuleExtension()
{
    return ".so";
}

juce::String getEnvironmentText (const char* name)
{
    return Utf8::decode (std::getenv (name)).value_or (juce::String());
}

std::optional<std::string> getEnvironmentBytes (const char* name)
{
    // No variable has an empty name or one with "=" in it. Without this test, asking for "A=B"
    // would match the entry "A=B=c" and return "c".
    if (name == nullptr || *name == 0 || std::strchr (name, '=') != nullptr)
        return std::nullopt;

    const auto length = std::strlen (name);

    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp (*entry, name, length) == 0 && (*entry)[length] == '=')
            return std::string (*entry + length + 1);

    return std::nullopt;
}

juce::String getPlatformName()
{
    return "Linux";
}

namespace
{
    // What the system says, or the usual when it does not say.
    size_t longestNameOr255 (long longest)
    {
        constexpr size_t usual = 255;
        // pathconf and fpathconf return -1 both on an error and when there is no fixed limit;
        // either way the answer is 255.
        return longest > 0 ? (size_t) longest : usual;
    }
}

size_t getLongestNameIn (const juce::File& folder)
{
    return longestNameOr255 (::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
}

size_t getLongestNameIn (int openFolder)
{
    return longestNameOr255 (::fpathconf (openFolder, _PC_NAME_MAX));
}

juce::String firstBytesOf (const juce::String& name, size_t maxBytes)
{
    const auto* bytes = name.toRawUTF8();
    auto length = std::strlen (bytes);

    if (length <= maxBytes)
        return name;

    length = maxBytes;

    // Back to the start of the character the cut falls into.
    while (length > 0 && (static_cast<unsigned char> (bytes[length]) & 0xc0) == 0x80)
        --length;

    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));
}

PrivateFolder createPrivateFolder (const juce::File& parent, const juce::String& prefix, juce::String* error)
{
    return PrivateFolder::makeIn (parent, prefix, error);
}

bool setPermissions (const juce::File& item, int mode)
{
    // A link's own mode means nothing; the target is not ours to change through it.
    if (isLink (item))
        return false;

    // chmod follows links, hence the test above. The mask keeps the nine permission bits and the
    // set-user-ID, set-group-ID and sticky bits, and drops anything higher.
    return ::chmod (item.getFullPathName().toRawUTF8(), (mode_t) (mode & 07777)) == 0;
}

juce::Array<juce::File> getSystemVST3Folders()
{
    return { juce::File ("/usr/local/lib/vst3"), juce::File ("/usr/lib/vst3") };
}

juce::String normaliseStoredPath (const juce::String& storedPath)
{
    // A backslash counts as a separator here even though a Linux file name may contain one.
    // "C:\Kits\\a.wav" becomes "C:/Kits//a.wav", then loses its drive, and ends as "/Kits/a.wav".
    auto path = storedPath.trim().replaceCharacter ('\\', '/');

    if (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':')
        path = path.substring (2);

    // One pass can leave a pair behind, as "///" becomes "//", so it repeats until none is left.
    while (path.contains ("//"))
        path = path.replace ("//", "/");

    return path;
}

juce::String fileNameOfStoredPath (const juce::String& storedPath)
{
    // A path without a separator is returned whole, and one that ends in a separator gives an
    // empty name.
    return normaliseStoredPath (storedPath).fromLastOccurrenceOf ("/", false, false);
}

juce::File findChildIgnoringCase (const juce::File& folder, const juce::String& name)
{
    // getChildFile would follow a name with a slash into other folders, or take one that starts
    // with a slash as a full path, so the result would not be a direct child.
    if (name.isEmpty() || name.containsChar ('/') || ! folder.isDirectory())
        return {};

    if (auto exact = folder.getChildFile (name); exact.exists())
        return exact;

    // Where several names differ only in case, the first one listed is taken.
    for (const auto& child : listFolder (folder, juce::File::findFilesAndDirectories))
        if (child.getFileName().equalsIgnoreCase (name))
            return child;

    return {};
}

namespace
{
    // The state of one findFilesBelow call. The two callbacks are held by reference, so the scan
    // must not outlive that call's arguments.
    struct BoundedScan
    {
        std::string rootRealPath;
        juce::String wildcard;
        const std::function<bool()>& shouldStop;
        const std::function<void (const juce::File&)>& onFolder;
        ItemSet visited;
        juce::Array<juce::File> found;

        bool liesInsideRoot (const std::string& realPath) const
        {
            if (realPath == rootRealPath || rootRealPath == "/")
                return true;

            // The slash keeps out siblings that share a beginning: with the root "/a/lib",
            // "/a/library/x" is outside. A root of "/" is handled above because its prefix would
            // become "//".
            const auto prefix = rootRealPath + "/";
            return realPath.compare (0, prefix.size(), prefix) == 0;
        }

        void collect (const juce::File& folder, int depthLeft)
        {
            // Nothing records a stop: while the recursion unwinds, the remaining sibling folders
            // ask again, so shouldStop has to keep answering true.
            if (depthLeft < 0 || (shouldStop && shouldStop()))
                return;

            const auto realPath = realPathBytes (folder);

            // Tested before onFolder is called, so a link leading out of the root, or back to a
            // folder already scanned, is neither reported nor listed.
            if (! liesInsideRoot (realPath) || ! visited.add (folder))
                return;

            if (onFolder)
                onFolder (folder);

            found.addArray (sortedChildren (folder, juce::File::findFiles, wildcard));

            for (const auto& sub : sortedChildren (folder, juce::File::findDirectories, "*"))
                collect (sub, depthLeft - 1);
        }
    };
}

juce::Array<juce::File> findFilesBelow (const juce::File& folder, const juce::String& wildcard,
                                        const std::function<bool()>& shouldStop,
                                        const std::function<void (const juce::File&)>& onFolder, int maxDepth)
{
    if (! folder.isDirectory())
        return {};

    // Filled in the order the members are declared; the two empty braces are the visited set and
    // the found files.
    BoundedScan scan { realPathBytes (folder), wildcard, shouldStop, onFolder, {}, {} };
    scan.collect (folder, maxDepth);
    return scan.found;
}

juce::File findFileRecursivelyIgnoringCase (const juce::File& folder, const juce::String& name, int maxDepth)
{
    if (! folder.isDirectory() || name.isEmpty())
        return {};

    // A new set for each search, so folders seen by an earlier call are searched again.
    ItemSet visited;
    return searchFolder (folder, name, maxDepth, visited);
}

juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard, int maxDepth)
{
    juce::Array<juce::File> found;

    if (folder.isDirectory())
    {
        ItemSet visited;
        collectFiles (folder, wildcard, maxDepth, visited, found);
    }

    return found;
}

juce::File resolveStoredPath (const juce::String& storedPath)
{
    const auto path = normaliseStoredPath (storedPath);

    // A relative path gives no starting point for the walk from the root below.
    if (! juce::File::isAbsolutePath (path))
        return {};

    if (juce::File direct (path); direct.exists())
        return direct;

    auto current = juce::File ("/");

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        // The leading slash yields an empty first token, which findChildIgnoringCase would refuse,
        // ending the walk at once.
        if (part.isEmpty())
            continue;

        // One child is settled on at each level and not reconsidered. "/music/kit.wav" finds
        // "/Music/Kit.wav" by way of "/Music".
        current = findChildIgnoringCase (current, part);

        if (current == juce::File())
            return {};
    }

    return current;
}

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    // xdg-open hands the folder to the desktop's file manager and ends. Openers are kept until
    // a later call sees them finished, which collects their exit status.
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    // The list is static and has no lock, which is why calls belong on the message thread.
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& p) { return ! p->isRunning(); }),
                   openers.end());

    auto opener = std::make_unique<juce::ChildProcess>();

    // The flags value 0 captures neither of the opener's output streams, as nothing here reads
    // them. Success means that xdg-open was started, not that a window appeared.
    if (! opener->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        return false;

    openers.push_back (std::move (opener));
    return true;
}
}
