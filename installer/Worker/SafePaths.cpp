// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/SafePaths.h"

#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#if __has_include(<linux/openat2.h>)
 #include <linux/openat2.h>
#endif

namespace Velmora::Installer::SafePaths
{
namespace
{
    /** A file descriptor, closed when it goes. */
    class Descriptor
    {
    public:
        explicit Descriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~Descriptor() { reset(); }
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

        Descriptor& operator= (Descriptor&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                fd = std::exchange (other.fd, -1);
            }

            return *this;
        }

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }

    private:
        void reset() noexcept
        {
            if (fd >= 0)
                ::close (fd);

            fd = -1;
        }

        int fd;
    };

    Kind kindOf (const struct stat& info)
    {
        if (S_ISLNK (info.st_mode)) return Kind::symbolicLink;
        if (S_ISREG (info.st_mode)) return Kind::regularFile;
        if (S_ISDIR (info.st_mode)) return Kind::folder;
        return Kind::other;
    }

    /** The folder holding the last step, opened by walking the steps before it from the
        anchor, each without following a link. When the walk cannot reach it, `parent` is -1
        and `result` says why (or that a step is absent). */
    struct Walk
    {
        Descriptor owned;   ///< the folder reached, when the walk opened one below the anchor
        int parent = -1;    ///< the folder holding the last step: owned's, or the anchor's
        std::string name;
        Inspection result;
        juce::File anchor;
        std::string below;  ///< the steps walked, each after a "/"

        bool reached() const noexcept { return parent >= 0; }

        /** The path walked so far, for a message: the anchor's real path and the steps below it,
            spelled out only here (so that walking a deep path costs no more than its length),
            leaving the system's reason for the last failure as it was. */
        juce::File path() const
        {
            const auto reason = errno;
            const auto real = Velmora::Platform::realPath (anchor);
            errno = reason;
            return juce::File (real.getFullPathName() + juce::String::fromUTF8 (below.data(), (int) below.size()));
        }
    };
}

/** What a StartingFolder holds, shared by its copies. */
struct StartingFolder::State
{
    int folder = -1;        ///< the folder held, opened only to walk from (O_PATH)
    struct stat info {};    ///< what it was when opened
    int openError = 0;      ///< why it could not be opened (0: it was, or nothing was there)
    bool replaced = false;
    juce::String work;      ///< what holds it, for the message when it is replaced

    State() = default;
    State (const State&) = delete;
    ~State() { if (folder >= 0) ::close (folder); }
};

/** The walks from a starting folder, which alone reach into what it holds. */
struct Walking
{
    static const StartingFolder::State& of (const StartingFolder& start) { return *start.state; }

    static Inspection inspect (const StartingFolder& anchor, const juce::StringArray& steps);
    static juce::Result removeFile (const StartingFolder& anchor, const juce::StringArray& steps);
    static bool removeEmptyFolder (const StartingFolder& anchor, const juce::StringArray& steps, bool lookAtPath);
    static bool removeEmptyFolderAt (const juce::File& folder, const StartingFolder* mustBe);
    static TemporariesLeft removeTemporaries (const StartingFolder& anchor, const juce::StringArray& folderSteps,
                                              const std::vector<std::string>& names);

    // Name by name, each looked at first, so that a step that is a link or no folder is named.
    static void walkByHand (Walk& walk, int top, const juce::StringArray& steps)
    {
        int folder = top;
        Descriptor current;

        for (int i = 0; i < steps.size() - 1; ++i)
        {
            const auto step = steps[i].toStdString();
            walk.below.append ("/").append (step);
            struct stat info {};

            if (::fstatat (folder, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    walk.result.problem = walk.path().getFullPathName() + " cannot be read (" + systemError() + ")";

                return;
            }

            if (S_ISLNK (info.st_mode))
            {
                walk.result.problem = walk.path().getFullPathName() + " is a symbolic link";
                return;
            }

            if (! S_ISDIR (info.st_mode))
            {
                walk.result.problem = walk.path().getFullPathName() + " is not a folder";
                return;
            }

            // Opened without following a link, so a folder swapped for one since the look
            // above is refused here.
            Descriptor next (::openat (folder, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! next.isOpen())
            {
                walk.result.problem = walk.path().getFullPathName() + " cannot be opened (" + systemError() + ")";
                return;
            }

            current = std::move (next);
            folder = current.get();
        }

        walk.owned = std::move (current);
        walk.parent = folder;
    }

    // The steps before the last in one call: the system walks them from the anchor, refusing
    // any link and anything that would lead above the anchor. False when it could not say
    // (no such call, or a step it refused, which the walk by hand then names).
    static bool walkBeneath (Walk& walk, int top, const juce::StringArray& steps)
    {
       #if defined (SYS_openat2) && defined (RESOLVE_NO_SYMLINKS)
        std::string rest;

        for (int i = 0; i < steps.size() - 1; ++i)
            rest.append (i > 0 ? "/" : "").append (steps[i].toStdString());

        struct open_how how {};
        how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const auto opened = (int) ::syscall (SYS_openat2, top, rest.c_str(), &how, sizeof (how));

        if (opened >= 0)
        {
            walk.owned = Descriptor (opened);
            walk.parent = opened;
            walk.below.append ("/").append (rest);
            return true;
        }

        // A step that is not there: the file is not there either.
        if (errno == ENOENT)
        {
            walk.below.append ("/").append (rest);
            return true;
        }

        return false;
       #else
        juce::ignoreUnused (walk, top, steps);
        return false;
       #endif
    }

    // `lookAtPath`: whether the path must still lead to the folder (before a removal from a
    // folder held); a folder found replaced before stays refused in any case.
    static Walk walkToLastStep (const StartingFolder& start, const juce::StringArray& steps, bool lookAtPath)
    {
        Walk walk;
        walk.anchor = start.getPath();

        if (const auto unchanged = lookAtPath || start.wasReplaced() ? start.checkUnchanged() : juce::Result::ok(); unchanged.failed())
        {
            walk.result.problem = unchanged.getErrorMessage();
            return walk;
        }

        const auto& state = of (start);

        if (state.folder < 0)
        {
            if (state.openError != 0)
            {
                errno = state.openError;
                walk.result.problem = "the folder " + walk.path().getFullPathName() + " cannot be opened (" + systemError() + ")";
            }

            return walk;
        }

        if (steps.size() == 1)
            walk.parent = state.folder;
        else if (! walkBeneath (walk, state.folder, steps))
            walkByHand (walk, state.folder, steps);

        if (! walk.reached())
            return walk;

        walk.name = steps[steps.size() - 1].toStdString();
        walk.below.append ("/").append (walk.name);
        return walk;
    }
};

namespace
{
    bool isOwnedByUs (const struct stat& info)
    {
        return info.st_uid == ::geteuid() || info.st_uid == 0;
    }

    // The rule for a folder that a walk or a record depends on: this account's or root's,
    // and no one else may change it (others may write to a folder whose sticky bit is set,
    // where they cannot replace what they do not own). `accessListPath` reaches the folder
    // itself for its access list.
    juce::Result judgeFolder (const juce::String& folderPath, const struct stat& info, const char* accessListPath,
                              const OtherUsers::Accounts& accounts)
    {
        if (! isOwnedByUs (info))
            return juce::Result::fail ("the folder " + folderPath + " belongs to another user");

        if (OtherUsers::canChange (info, AccessList::of (accessListPath), accounts, true))
            return juce::Result::fail ("the folder " + folderPath + " can be changed by other users");

        return juce::Result::ok();
    }
}

juce::String systemError()
{
    return Velmora::Platform::systemErrorText (errno);
}

//==============================================================================
size_t longestPath()
{
    return PATH_MAX - 1;
}

juce::String briefly (const juce::File& path, size_t longestWhole)
{
    constexpr int shownCharacters = 64;
    const auto text = path.getFullPathName();

    return text.getNumBytesAsUTF8() <= longestWhole ? text : text.substring (0, shownCharacters) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

std::optional<juce::String> whyTooLong (const juce::File& path)
{
    const auto bytes = path.getFullPathName().getNumBytesAsUTF8();

    if (bytes <= longestPath())
        return std::nullopt;

    return briefly (path) + ", which is " + juce::String ((juce::uint64) bytes) + " bytes long, longer than the system takes ("
           + juce::String ((juce::uint64) longestPath()) + " bytes)";
}

//==============================================================================
bool holdsNoDotStep (const juce::StringArray& steps)
{
    for (const auto& step : steps)
        if (step.isEmpty() || step == "." || step == "..")
            return false;

    return true;
}

juce::StringArray namesOf (const juce::File& path)
{
    juce::StringArray names;
    names.addTokens (path.getFullPathName(), "/", {});
    names.removeEmptyStrings (false);
    return names;
}

Spelling::Spelling (const juce::File& pathToUse) : path (pathToUse) {}

std::optional<juce::StringArray> Spelling::stepsByText (const juce::File& folder) const
{
    if (folder == juce::File())
        return std::nullopt;

    if (path == folder)
        return juce::StringArray();

    return stepsBelow (folder, path);
}

std::optional<juce::StringArray> Spelling::stepsByItem (const std::vector<Velmora::Platform::ItemKey>& folderKeys) const
{
    if (folderKeys.empty() || ! juce::File::isAbsolutePath (path.getFullPathName()))
        return std::nullopt;

    // The path is looked at once for all of its folders.
    const auto along = Velmora::Platform::keysAlong (path);
    return stepsByItem (folderKeys, along.data(), along.size());
}

std::optional<juce::StringArray> Spelling::stepsByItem (const std::vector<Velmora::Platform::ItemKey>& folderKeys,
                                                        const Velmora::Platform::KeysOnTheWay* along, size_t count) const
{
    if (folderKeys.empty() || ! juce::File::isAbsolutePath (path.getFullPathName()))
        return std::nullopt;

    // The path itself, then each folder above it: the first that is the folder's item has the
    // path's own last names below it. The names are spelled out only then, so that a path
    // thousands of folders deep costs no more than its length.
    const std::unordered_set<Velmora::Platform::ItemKey, Velmora::Platform::ItemKeyHash> folder (folderKeys.begin(), folderKeys.end());
    const auto text = path.getFullPathName();
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    size_t nameCount = 0;

    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '/' && (i == 0 || bytes[i - 1] == '/'))
            ++nameCount;

    for (size_t below = 0; below < count && below <= nameCount; ++below)
    {
        const auto& keys = along[count - 1 - below];

        if (folder.count (keys.item) == 0 && ! (keys.above.has_value() && folder.count (*keys.above) != 0))
            continue;

        // The last `below` names, taken from the end.
        std::vector<juce::String> last;
        auto end = bytes.size();

        while (last.size() < below)
        {
            while (end > 0 && bytes[end - 1] == '/')
                --end;

            auto begin = end;

            while (begin > 0 && bytes[begin - 1] != '/')
                --begin;

            last.push_back (juce::String::fromUTF8 (bytes.data() + begin, (int) (end - begin)));
            end = begin;
        }

        juce::StringArray steps;

        for (auto name = last.rbegin(); name != last.rend(); ++name)
            steps.add (*name);

        return holdsNoDotStep (steps) ? std::optional<juce::StringArray> (steps) : std::nullopt;
    }

    return std::nullopt;
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder,
                                                      const std::vector<Velmora::Platform::ItemKey>& folderKeys) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByItem (folderKeys);
}

std::optional<juce::StringArray> Spelling::stepsFrom (const juce::File& folder) const
{
    if (auto steps = stepsByText (folder))
        return steps;

    return stepsByItem (Velmora::Platform::keysOf (folder));
}

std::optional<juce::StringArray> stepsBelow (const juce::File& ancestor, const juce::File& path)
{
    // By the text, which a File keeps without "//" or a "/" at its end, at once: the framework's
    // isAChildOf spells out each folder above the path, which for a path thousands of folders
    // deep cost its length times its depth.
    const auto root = ancestor.getFullPathName();
    const auto text = path.getFullPathName();
    const auto rootBytes = root.getNumBytesAsUTF8();
    const auto below = root.endsWithChar ('/') ? rootBytes : rootBytes + 1;

    if (ancestor == juce::File() || text.getNumBytesAsUTF8() <= below
        || std::memcmp (text.toRawUTF8(), root.toRawUTF8(), rootBytes) != 0 || text.toRawUTF8()[below - 1] != '/')
        return std::nullopt;

    const auto relative = juce::String::fromUTF8 (text.toRawUTF8() + below, (int) (text.getNumBytesAsUTF8() - below));

    juce::StringArray steps;
    steps.addTokens (relative, "/", {});

    for (const auto& step : steps)
        if (step.isEmpty() || step == "." || step == "..")
            return std::nullopt;

    if (steps.isEmpty())
        return std::nullopt;

    return steps;
}

//==============================================================================
StartingFolder::StartingFolder (const juce::File& pathToOpen, const juce::String& work)
    : path (pathToOpen), state (std::make_shared<State>())
{
    state->work = work;

    // The system follows the path's links as it opens it.
    state->folder = ::open (path.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (state->folder >= 0 && ::fstat (state->folder, &state->info) != 0)
    {
        state->openError = errno;
        ::close (state->folder);
        state->folder = -1;
    }
    else if (state->folder < 0 && errno != ENOENT)
    {
        state->openError = errno;
    }
}

bool StartingFolder::isOpen() const noexcept
{
    return state->folder >= 0;
}

bool StartingFolder::wasReplaced() const noexcept
{
    return state->replaced;
}

juce::Result StartingFolder::checkUnchanged() const
{
    const auto replaced = [this]
    {
        state->replaced = true;
        return juce::Result::fail ("the folder " + path.getFullPathName() + " was replaced since " + state->work + " began");
    };

    if (state->replaced)
        return replaced();

    struct stat now {};
    const bool there = ::stat (path.getFullPathName().toRawUTF8(), &now) == 0;
    const auto reason = there ? ENOTDIR : errno;

    if (state->folder < 0)
        return there && state->openError == 0 ? replaced() : juce::Result::ok();

    if (there && S_ISDIR (now.st_mode))
        return Velmora::Platform::isSameLookedAtItem (now, state->info) ? juce::Result::ok() : replaced();

    // No folder at the path any more: nothing is reached through it. Once the folder held is
    // removed too, it holds nothing, and the walks find nothing in it.
    struct stat held {};

    if (::fstat (state->folder, &held) == 0 && held.st_nlink == 0)
        return juce::Result::ok();

    errno = reason;
    const auto error = systemError();
    return juce::Result::fail ("the folder " + Velmora::Platform::realPath (path).getFullPathName() + " cannot be opened (" + error + ")");
}

juce::Result StartingFolder::checkTrusted (const OtherUsers::Accounts& accounts) const
{
    if (state->folder < 0)
        return juce::Result::ok();

    struct stat info {};

    if (::fstat (state->folder, &info) != 0)
        return juce::Result::fail ("the folder " + path.getFullPathName() + " cannot be read (" + systemError() + ")");

    // The access list of the folder held, through the system's name for the descriptor where
    // it has one, else through the path while that still leads to the folder held.
    const auto held = "/proc/self/fd/" + std::to_string (state->folder) + "/.";
    struct stat throughName {};
    const bool named = ::stat (held.c_str(), &throughName) == 0 && Velmora::Platform::isSameLookedAtItem (throughName, info);
    const auto throughPath = path.getFullPathName() + "/.";

    if (! named)
        if (const auto unchanged = checkUnchanged(); unchanged.failed())
            return unchanged;

    return judgeFolder (path.getFullPathName(), info, named ? held.c_str() : throughPath.toRawUTF8(), accounts);
}

//==============================================================================
Inspection inspect (const juce::File& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
    {
        const auto real = Velmora::Platform::realPath (anchor);
        return inspect (real.getParentDirectory(), { real.getFileName() });
    }

    return Walking::inspect (StartingFolder (anchor), steps);
}

Inspection inspect (const StartingFolder& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
    {
        Inspection itself;

        if (anchor.wasReplaced())
            itself.problem = anchor.checkUnchanged().getErrorMessage();
        else if (anchor.isOpen())
            itself.kind = Kind::folder;

        return itself;
    }

    return Walking::inspect (anchor, steps);
}

Inspection Walking::inspect (const StartingFolder& anchor, const juce::StringArray& steps)
{
    auto walk = walkToLastStep (anchor, steps, false);

    if (! walk.reached())
        return walk.result;

    struct stat info {};

    if (::fstatat (walk.parent, walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno != ENOENT)
            walk.result.problem = walk.path().getFullPathName() + " cannot be read (" + systemError() + ")";

        return walk.result;
    }

    walk.result.kind = kindOf (info);
    return walk.result;
}

juce::Result removeFile (const StartingFolder& anchor, const juce::StringArray& steps)
{
    return Walking::removeFile (anchor, steps);
}

juce::Result Walking::removeFile (const StartingFolder& anchor, const juce::StringArray& steps)
{
    if (steps.isEmpty())
        return juce::Result::fail ("no file named below " + anchor.getPath().getFullPathName());

    auto walk = walkToLastStep (anchor, steps, true);

    if (! walk.reached())
        return walk.result.isUsable() ? juce::Result::ok() : juce::Result::fail (walk.result.problem);

    struct stat info {};

    if (::fstatat (walk.parent, walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? juce::Result::ok()
                               : juce::Result::fail (walk.path().getFullPathName() + " cannot be read (" + systemError() + ")");

    if (S_ISLNK (info.st_mode))
        return juce::Result::fail (walk.path().getFullPathName() + " is a symbolic link");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (walk.path().getFullPathName() + " is not a regular file");

    if (::unlinkat (walk.parent, walk.name.c_str(), 0) != 0 && errno != ENOENT)
        return juce::Result::fail (walk.path().getFullPathName() + " could not be removed (" + systemError() + ")");

    return juce::Result::ok();
}

bool removeEmptyFolder (const juce::File& anchor, const juce::StringArray& steps)
{
    // The anchor itself, from the folder its path names above it: one walk down the path (the
    // folders an install made above a deep install folder are removed one by one, each walked
    // to). A link in its place is not followed.
    if (steps.isEmpty())
        return Walking::removeEmptyFolderAt (anchor, nullptr);

    return Walking::removeEmptyFolder (StartingFolder (anchor), steps, false);
}

bool removeEmptyFolder (const StartingFolder& anchor, const juce::StringArray& steps)
{
    // The anchor itself, when it is still the folder held (and no link in its place).
    if (steps.isEmpty())
        return anchor.checkUnchanged().wasOk() && anchor.isOpen() && Walking::removeEmptyFolderAt (anchor.getPath(), &anchor);

    return Walking::removeEmptyFolder (anchor, steps, true);
}

bool Walking::removeEmptyFolder (const StartingFolder& anchor, const juce::StringArray& steps, bool lookAtPath)
{
    // Removing a folder never follows a link: a link in its place fails with "not a folder".
    const auto walk = walkToLastStep (anchor, steps, lookAtPath);
    return walk.reached() && ::unlinkat (walk.parent, walk.name.c_str(), AT_REMOVEDIR) == 0;
}

// The empty folder at `folder` removed from the folder above it; when `mustBe` is given, only
// if it is still that folder.
bool Walking::removeEmptyFolderAt (const juce::File& folder, const StartingFolder* mustBe)
{
    if (folder.getParentDirectory() == folder)
        return false;

    const StartingFolder above (folder.getParentDirectory());
    const auto walk = walkToLastStep (above, { folder.getFileName() }, false);
    struct stat info {};

    if (! walk.reached())
        return false;

    if (mustBe != nullptr
        && ! (::fstatat (walk.parent, walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode)
              && Velmora::Platform::isSameLookedAtItem (info, of (*mustBe).info)))
        return false;

    return ::unlinkat (walk.parent, walk.name.c_str(), AT_REMOVEDIR) == 0;
}

TemporariesLeft removeTemporaries (const StartingFolder& anchor, const juce::StringArray& folderSteps,
                                   const std::vector<std::string>& names)
{
    return Walking::removeTemporaries (anchor, folderSteps, names);
}

TemporariesLeft Walking::removeTemporaries (const StartingFolder& anchor, const juce::StringArray& folderSteps,
                                            const std::vector<std::string>& names)
{
    TemporariesLeft left;

    if (names.empty())
        return left;

    // The folder opened for listing: the anchor itself, or the last step walked to, neither
    // through a link.
    Descriptor folder;
    juce::String folderPath;

    if (folderSteps.isEmpty())
    {
        if (anchor.checkUnchanged().failed() || of (anchor).folder < 0)
            return left;

        folder = Descriptor (::openat (of (anchor).folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto reason = errno;
        folderPath = Velmora::Platform::realPath (anchor.getPath()).getFullPathName();
        errno = reason;
    }
    else
    {
        const auto walk = walkToLastStep (anchor, folderSteps, true);

        if (! walk.reached())
            return left;

        folder = Descriptor (::openat (walk.parent, walk.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        folderPath = walk.path().getFullPathName();
    }

    if (! folder.isOpen())
    {
        // No folder there (or a link in its place, which the removals of its files name): none.
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
            left.failures.add ("the folder " + folderPath + " cannot be read (" + systemError() + ")");

        return left;
    }

    const Velmora::FileReplacement::TemporaryNames temporaries (names, Velmora::Platform::getLongestNameIn (folder.get()));
    std::vector<std::string> found;

    // Listed through a descriptor of its own, which the listing takes and closes.
    const auto own = ::fcntl (folder.get(), F_DUPFD_CLOEXEC, 0);
    auto* listing = own >= 0 ? ::fdopendir (own) : nullptr;

    if (listing == nullptr)
    {
        left.failures.add ("the folder " + folderPath + " cannot be read (" + systemError() + ")");

        if (own >= 0)
            ::close (own);

        return left;
    }

    while (const auto* entry = ::readdir (listing))
        if (temporaries.includes (entry->d_name))
            found.emplace_back (entry->d_name);

    ::closedir (listing);

    for (const auto& name : found)
    {
        const auto path = juce::File (folderPath + "/" + juce::String::fromUTF8 (name.data(), (int) name.size()));
        struct stat info {};

        if (::fstatat (folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if (info.st_uid != ::geteuid())
        {
            left.ofOthers.add (path);
            continue;
        }

        if (::unlinkat (folder.get(), name.c_str(), 0) != 0 && errno != ENOENT)
            left.failures.add (path.getFullPathName() + " could not be removed (" + systemError() + ")");
    }

    return left;
}

juce::Result checkNotWritableByOthers (const juce::File& file, const OtherUsers::Accounts& accounts)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::Result::ok() : juce::Result::fail (path + " cannot be read (" + systemError() + ")");

    if (S_ISLNK (info.st_mode))
        return juce::Result::fail (path + " is a symbolic link");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail (path + " is not a regular file");

    if (! isOwnedByUs (info))
        return juce::Result::fail (path + " belongs to another user");

    if (OtherUsers::canChange (info, AccessList::of (path.toRawUTF8()), accounts, false))
        return juce::Result::fail (path + " can be changed by other users");

    return checkFoldersNotWritableByOthers (file.getParentDirectory(), accounts);
}

juce::Result checkFoldersNotWritableByOthers (const juce::File& start, const OtherUsers::Accounts& accounts)
{
    struct stat info {};

    for (auto folder = Velmora::Platform::realPath (start);; folder = folder.getParentDirectory())
    {
        const auto folderPath = folder.getFullPathName();

        if (::stat (folderPath.toRawUTF8(), &info) != 0)
            return juce::Result::fail ("the folder " + folderPath + " cannot be read (" + systemError() + ")");

        if (const auto judged = judgeFolder (folderPath, info, folderPath.toRawUTF8(), accounts); judged.failed())
            return judged;

        if (folder.getParentDirectory() == folder)
            break;
    }

    return juce::Result::ok();
}

juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, ReadFailure* failure)
{
    bytes.reset();

    auto failed = [failure] (ReadFailure kind, const juce::String& message)
    {
        if (failure != nullptr)
            *failure = kind;

        return juce::Result::fail (message);
    };

    if (failure != nullptr)
        *failure = ReadFailure::none;

    const auto path = file.getFullPathName();

    // Opened without following a link and without waiting for a writer, then looked at.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
    {
        if (errno == ENOENT)
            return failed (ReadFailure::missing, path + " cannot be read (" + systemError() + ")");

        if (errno == ELOOP)
            return failed (ReadFailure::other, path + " is a symbolic link");

        return failed (ReadFailure::other, path + " cannot be read (" + systemError() + ")");
    }

    Velmora::Platform::RegularFileStream in (fd);
    struct stat info {};

    if (::fstat (fd, &info) != 0)
        return failed (ReadFailure::other, path + " cannot be read (" + systemError() + ")");

    if (! S_ISREG (info.st_mode))
        return failed (ReadFailure::other, path + " is not a regular file");

    // Read by the program's one bounded read of a whole file: its size is judged on the open
    // file, and reading stops as soon as it passes the limit, should it grow meanwhile.
    auto whole = Velmora::Platform::readWholeFile (in, maxBytes);

    switch (whole.outcome)
    {
        case Velmora::Platform::WholeFile::Outcome::read:
            bytes = std::move (whole.bytes);
            return juce::Result::ok();

        case Velmora::Platform::WholeFile::Outcome::tooLarge:
            return failed (ReadFailure::tooLarge, path + " is larger than " + juce::String ((juce::int64) maxBytes) + " bytes");

        case Velmora::Platform::WholeFile::Outcome::outOfMemory:
            return failed (ReadFailure::other, path + " " + whole.describeFailure());

        case Velmora::Platform::WholeFile::Outcome::missing:
        case Velmora::Platform::WholeFile::Outcome::unreadable:
        case Velmora::Platform::WholeFile::Outcome::interrupted:
            break;
    }

    return failed (ReadFailure::other, path + " cannot be read (" + Velmora::Platform::systemErrorText (whole.error) + ")");
}

bool removeWriteForOthers (const juce::File& item)
{
    const auto path = item.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0 || S_ISLNK (info.st_mode))
        return false;

    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0
        || ::chmod (path.toRawUTF8(), info.st_mode & 07755) == 0;
}
}
