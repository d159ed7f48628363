// SPDX-License-Identifier: GPL-3.0-or-later
// A bundle archive unpacked into a folder held by its descriptor: every folder and file made
// anew below it through descriptors, never through a name that could lead elsewhere.
#include "export/BundleArchive.h"

#include "Utils/DescriptorWrites.h"
#include "Utils/FileReplacement.h"
#include "Utils/PrivateFolder.h"
#include "Utils/SystemError.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

    /** A descriptor that closes itself. */
    struct OwnedDescriptor
    {
        // A negative value means that nothing is owned, and the destructor then closes nothing.
        explicit OwnedDescriptor (int fdToOwn = -1) noexcept : fd (fdToOwn) {}
        ~OwnedDescriptor() { if (fd >= 0) ::close (fd); }
        // The source is left at -1, so the descriptor is closed once, by its new owner.
        OwnedDescriptor (OwnedDescriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        // Swapping hands the descriptor held before to the source, whose destructor closes it.
        // When unpack moves inner into current, the parent folder is therefore closed at the end
        // of that pass.
        OwnedDescriptor& operator= (OwnedDescriptor&& other) noexcept { std::swap (fd, other.fd); return *this; }
        int fd;
        JUCE_DECLARE_NON_COPYABLE (OwnedDescriptor)
    };

    /** Gives the item open as `fd` the permission bits `mode`; where its file system holds no
        modes (or refuses them) it keeps those it has. Empty when done, else the system's reason. */
    juce::String giveMode (int fd, int mode)
    {
        // Unlike the mode passed to mkdirat or openat, the one given to fchmod is not cut down by
        // the process's umask.
        if (::fchmod (fd, (mode_t) mode) == 0 || Velmora::FileReplacement::fileSystemHoldsNone (errno))
            return {};

        return Velmora::Platform::systemErrorText (errno);
    }

    juce::String octal (int mode)
    {
        return juce::String::formatted ("%04o", mode);
    }

    /** Opens the folder `name` of the folder open as `parent`, making it (0755) when missing,
        never following a link. */
    juce::Result enterFolder (int parent, const juce::String& name, const juce::File& shown, OwnedDescriptor& entered)
    {
        const auto bytes = name.toStdString();
        // Remembered so that only a folder made here has its permissions set; one that was there
        // before keeps its own.
        const auto made = ::mkdirat (parent, bytes.c_str(), 0755) == 0;

        // An existing name is no error yet: the open below decides whether it is a real folder.
        if (! made && errno != EEXIST)
            return juce::Result::fail ("Could not make the folder " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        // O_NOFOLLOW and O_DIRECTORY make this fail when the name is a link or a plain file, so
        // the walk cannot leave the tree through an item already there.
        OwnedDescriptor folder (::openat (parent, bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (folder.fd < 0)
            return juce::Result::fail ("Could not open the folder " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        // With a umask of 077 mkdirat would have made the folder 0700; this brings it to 0755.
        if (made)
            if (const auto why = giveMode (folder.fd, 0755); why.isNotEmpty())
                return juce::Result::fail ("Could not give the folder " + shown.getFullPathName() + " the permissions 0755: " + why);

        // The caller's descriptor changes only on success; every failure above leaves it as it
        // was.
        entered = std::move (folder);
        return juce::Result::ok();
    }

    /** The parts of an entry's name, or none when it would lead out of the folder. */
    std::optional<juce::StringArray> partsOf (const juce::String& entryName)
    {
        // Folder entries end in a slash, so "A/B/" gives the parts A and B. A name of slashes
        // alone becomes empty and is refused below.
        const auto name = entryName.trimCharactersAtEnd ("/");

        if (name.isEmpty() || name.startsWithChar ('/') || name.containsChar ('\\'))
            return std::nullopt;

        const auto parts = juce::StringArray::fromTokens (name, "/", "");

        // An empty part comes from a doubled slash, as in "A//B". One bad part refuses the whole
        // name; nothing is normalised.
        for (const auto& part : parts)
            if (part.isEmpty() || part == "." || part == "..")
                return std::nullopt;

        return parts;
    }

    // Writes one file entry into a new file. The order matters: contents first, then permissions,
    // then the time, each through a descriptor rather than by name again. A failure leaves the
    // file made so far in place.
    juce::Result writeEntry (juce::ZipFile& zip, int index, int folder, const juce::String& name, const juce::File& shown, int mode)
    {
        const auto bytes = name.toStdString();
        // O_EXCL refuses any name that exists, so an archive that lists the same file twice fails
        // at the second. Until the contents are complete only the owner may open the file (0600).
        OwnedDescriptor file (::openat (folder, bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (file.fd < 0)
            return juce::Result::fail ("Could not make " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return juce::Result::fail ("Could not read " + zip.getEntry (index)->filename + " from the bundle archive");

        // The output stream works on a duplicate of the descriptor, so file.fd is still there for
        // the permissions and the time once the stream has been closed.
        const auto own = ::fcntl (file.fd, F_DUPFD_CLOEXEC, 0);

        if (own < 0)
            return juce::Result::fail ("Could not write " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        Velmora::Platform::DescriptorOutputStream out (own);
        const auto size = (juce::int64) zip.getEntry (index)->uncompressedSize;

        // The -1 reads to the end of the entry, and the count must equal the size the archive
        // states. If the stream reports no write error, the reading side is what fell short, and
        // the message says so.
        if (out.writeFromInputStream (*in, -1) != size || ! out.close())
            return juce::Result::fail ("Could not write " + shown.getFullPathName() + ": "
                                       + (out.writesOk() ? juce::String ("the archive's entry could not be read whole")
                                                         : Velmora::Platform::systemErrorText (out.getError())));

        // Done after writing because a write can clear set-user-ID bits. A read-only mode does no
        // harm here, as the descriptor is already open.
        if (const auto why = giveMode (file.fd, mode); why.isNotEmpty())
            return juce::Result::fail ("Could not give " + shown.getFullPathName() + " the permissions " + octal (mode) + ": " + why);

        // The time the archive stores; a file system that keeps none keeps its own.
        const auto stored = zip.getEntry (index)->fileTime.toMilliseconds();
        // UTIME_OMIT leaves the access time alone. The stored milliseconds are split in two: 1500
        // becomes 1 second and 500000000 nanoseconds.
        const struct timespec times[2] { { 0, UTIME_OMIT }, { (time_t) (stored / 1000), (long) (stored % 1000) * 1000000 } };
        (void) ::futimens (file.fd, times);

        // Some file systems report a failed write only on close, so the result is checked. The
        // exchange leaves -1 behind, which keeps the destructor from closing the same number
        // again.
        if (::close (std::exchange (file.fd, -1)) != 0)
            return juce::Result::fail ("Could not write " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        return juce::Result::ok();
    }
}

// Entries are unpacked in archive order and the first failure ends the work, with earlier entries
// left on disk. The descriptor `folder` stays the caller's, `shown` serves the messages, and a
// non-empty `topAs` replaces the first part of each entry's name.
juce::Result BundleArchive::unpack (juce::InputStream& archive, int folder, const juce::File& shown, const juce::String& topAs)
{
    juce::ZipFile zip (archive);

    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("The bundle archive holds nothing (or is no zip archive)");

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto parts = partsOf (entry->filename);

        if (! parts.has_value())
            return juce::Result::fail ("The bundle archive names " + entry->filename + ", which would lead out of " + shown.getFullPathName());

        // The upper 16 bits hold the Unix mode: 0x81A40000 gives 0x81A4, which is octal 100644, a
        // regular file with permissions 0644.
        const auto attributes = entry->externalFileAttributes >> 16;
        const auto isFolder = entry->filename.endsWithChar ('/');

        // A link's entry holds its target as contents, so it would otherwise be written out as a
        // small text file.
        if ((attributes & S_IFMT) == S_IFLNK)
            return juce::Result::fail ("The bundle archive holds a link, " + entry->filename);

        const auto storedMode = (int) (attributes & 07777);
        // Archives made without Unix modes store 0 here, which would leave an item nobody may
        // open, so usual permissions stand in.
        const auto mode = storedMode != 0 ? storedMode : isFolder ? 0755 : 0644;

        // Down the folders of the entry, each entered through the one above it.
        OwnedDescriptor current (::fcntl (folder, F_DUPFD_CLOEXEC, 0));
        auto path = shown;
        // For a file the last part is its own name: "A/B/c" enters A and B, and so does the folder
        // entry "A/B/".
        const auto numFolders = isFolder ? parts->size() : parts->size() - 1;

        if (current.fd < 0)
            return juce::Result::fail ("Could not open " + shown.getFullPathName() + ": " + Velmora::Platform::systemErrorText (errno));

        for (int p = 0; p < numFolders; ++p)
        {
            // Used for messages only. It keeps the archive's names, even where topAs names the
            // folder on disk.
            path = path.getChildFile ((*parts)[p]);
            OwnedDescriptor inner;

            if (const auto entered = enterFolder (current.fd, p == 0 && topAs.isNotEmpty() ? topAs : (*parts)[p], path, inner); entered.failed())
                return entered;

            current = std::move (inner);
        }

        if (isFolder)
        {
            // Folders made on the way to a deeper entry start at 0755; the stored mode is applied
            // when the folder's own entry comes.
            if (const auto why = giveMode (current.fd, mode); why.isNotEmpty())
                return juce::Result::fail ("Could not give the folder " + path.getFullPathName() + " the permissions " + octal (mode) + ": " + why);

            continue;
        }

        // A file at the top level enters no folder, so the loop above never applied topAs and it
        // is applied here.
        const auto fileName = parts->size() == 1 && topAs.isNotEmpty() ? topAs : parts->strings.getLast();

        if (const auto written = writeEntry (zip, i, current.fd, fileName, path.getChildFile (parts->strings.getLast()), mode);
            written.failed())
            return written;
    }

    return juce::Result::ok();
}
