// SPDX-License-Identifier: GPL-3.0-or-later
// Where an export keeps its working files, and what another account sharing that place, or the
// export folder, can do to them: every route works in a private folder made where its results
// go, never in the temporary folder (which may be a RAM disk far smaller than an instrument),
// so that a full disk is the export folder's and is named so; the temporary folder TMPDIR
// names is taken only where no other account may rename within it; the export's private
// folder is used through its descriptor wherever another account moves it; and Publish makes
// its container there, never beside `<Name>.rom`, which it neither writes nor needs.
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "export/ResourceExportThread.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/FileUtil.h"
#include "Support/AsNobody.h"
#include "Support/NobodysProcess.h"
#include "Support/PrivateMounts.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ExportWorkFolderTests
{
using namespace Velmora::Testing;
using Velmora::Platform::Folder;

namespace
{
    constexpr uid_t nobodyId = 65534;

    /** TMPDIR as given for the life of the object (unset for an empty value). */
    struct ScopedTmpdir
    {
        explicit ScopedTmpdir (const std::string& value)
        {
            if (const auto* before = std::getenv ("TMPDIR"))
                saved = before;

            if (value.empty())
                ::unsetenv ("TMPDIR");
            else
                ::setenv ("TMPDIR", value.c_str(), 1);
        }

        ~ScopedTmpdir()
        {
            if (saved.empty())
                ::unsetenv ("TMPDIR");
            else
                ::setenv ("TMPDIR", saved.c_str(), 1);
        }

        std::string saved;
    };

    /** The names of every entry made or moved into `folder` while the object watches it. */
    class EntriesMadeIn
    {
    public:
        explicit EntriesMadeIn (const juce::File& folder)
            : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            if (fd >= 0)
                ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO);
        }

        ~EntriesMadeIn()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isWatching() const noexcept { return fd >= 0; }

        juce::StringArray names()
        {
            alignas (inotify_event) char buffer[8192];

            for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
                for (char* at = buffer; at < buffer + got;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (at);

                    if (event->len > 0)
                        seen.addIfNotAlreadyThere (juce::String::fromUTF8 (event->name));

                    at += sizeof (inotify_event) + event->len;
                }

            return seen;
        }

    private:
        int fd;
        juce::StringArray seen;
    };

    /** The export form's route: the plug-in "Alpha" of `fixture`, with its data, into `folder`. */
    bool exportWithTheForm (const ExportProject& fixture, const juce::File& folder, ExportManager& manager)
    {
        fixture.fillOptions (manager.getOptions(), folder.getChildFile ("unused"), false);
        const bool exported = manager.exportPluginToFolder (folder);
        return exported;
    }

    /** Publish of the bundle and the data of "Alpha" into `folder`, on this thread. */
    bool publish (const ExportProject& fixture, const juce::File& folder, ExportManager& manager, juce::String& status)
    {
        fixture.fillOptions (manager.getOptions(), folder, false);
        manager.getOptions().exportWindows = true;
        ExportBuildSequence sequence (manager);
        const auto ok = sequence.runSequence();
        status = sequence.getStatusText();
        return ok;
    }

    juce::MemoryBlock entryBytes (const juce::File& zipFile, const juce::String& name)
    {
        juce::ZipFile zip (zipFile);
        juce::MemoryBlock bytes;
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (name)));

        if (in != nullptr)
            in->readIntoMemoryBlock (bytes);

        return bytes;
    }

    /** Whether `bytes` are a data container whose project is the fixture's. */
    bool isTheProjectsContainer (const juce::MemoryBlock& bytes, const juce::File& scratch)
    {
        if (! scratch.replaceWithData (bytes.getData(), bytes.getSize()))
            return false;

        const auto project = Dadaduzo::Reader (scratch).getInstrument();
        return project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET)[IDs::presetName].toString() == "Low";
    }

    /** Another account ("nobody"), in a process of its own, that watches a folder while the
        user exports and does to the user's new entries there what its `Deed` says:
        - moveFolders: each working folder of the user's (a hidden one: the results are the
          user's to share there) is moved aside (".moved-" + its name) and one of its own
          (0777) put in its place; whatever the user then writes there, it reads, and a zip or
          a data container it replaces with its own (`ownZip`, `ownData`);
        - linkContainers, replaceContainers: each file of the user's whose name holds ".rom"
          is replaced by a link to `victim` or by its own data.
        `stop` gives its report, one line each: "moved N", "read N", "replaced N", or why it
        could not do its part. */
    class OtherAccount
    {
    public:
        enum class Deed { moveFolders, linkContainers, replaceContainers };

        OtherAccount (Deed deedToDo, std::string watchedFolder, std::string ownZipFile, std::string ownDataFile, std::string victimFile = {})
            : deed (deedToDo), watched (std::move (watchedFolder)), ownZip (std::move (ownZipFile)),
              ownData (std::move (ownDataFile)), victim (std::move (victimFile))
        {
        }

        /** Starts the account's process and waits until it watches; false (with the reason in
            `error`) when it could not. */
        bool start (std::string& error)
        {
            return process.start ([this] (int control, int out) { return doItsDeed (control, out); }, "watching", error);
        }

        std::string stop() { return process.stop(); }

    private:
        static bool isUsers (const std::string& path, struct stat& info)
        {
            return ::lstat (path.c_str(), &info) == 0 && info.st_uid != nobodyId;
        }

        /** Puts a copy of `source` (or a link to `target`) in the place of `path`. */
        static bool replaceWith (const std::string& path, const std::string& source, bool asLink)
        {
            const auto fresh = path + ".theirs";
            ::unlink (fresh.c_str());

            if (asLink)
            {
                if (::symlink (source.c_str(), fresh.c_str()) != 0)
                    return false;
            }
            else
            {
                const auto in = ::open (source.c_str(), O_RDONLY | O_CLOEXEC);
                const auto out = ::open (fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                char buffer[65536];
                bool copied = in >= 0 && out >= 0;

                for (ssize_t got; copied && (got = ::read (in, buffer, sizeof (buffer))) > 0;)
                    copied = ::write (out, buffer, (size_t) got) == got;

                if (in >= 0)
                    ::close (in);

                if (out >= 0)
                    ::close (out);

                if (! copied)
                    return false;
            }

            return ::rename (fresh.c_str(), path.c_str()) == 0;
        }

        /** Reads and replaces what the user wrote into one of the folders put in place. */
        void takeWhatIsIn (const std::string& folder, int out, std::set<std::string>& read, std::set<std::string>& replaced)
        {
            auto* listing = ::opendir (folder.c_str());

            if (listing == nullptr)
                return;

            std::vector<std::string> names;

            while (const auto* entry = ::readdir (listing))
                if (const std::string name (entry->d_name); name != "." && name != "..")
                    names.push_back (name);

            ::closedir (listing);

            for (const auto& name : names)
            {
                const auto path = folder + "/" + name;
                struct stat info {};

                if (! isUsers (path, info) || ! S_ISREG (info.st_mode))
                    continue;

                if (const auto fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                {
                    char byte = 0;

                    if (::read (fd, &byte, 1) >= 0 && read.insert (path).second)
                        NobodysProcess::say (out, "read " + path);

                    ::close (fd);
                }

                const auto isZip = name.find (".zip") != std::string::npos, isData = name.find (".rom") != std::string::npos;

                if ((isZip || isData) && replaceWith (path, isZip ? ownZip : ownData, false) && replaced.insert (path).second)
                    NobodysProcess::say (out, "replaced " + path);
            }
        }

        /** The account's part, as nobody: its exit status is 0 when it did it. */
        int doItsDeed (int control, int out)
        {
            const auto events = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

            if (events < 0 || ::inotify_add_watch (events, watched.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            {
                NobodysProcess::say (out, "could not watch " + watched + ": " + std::strerror (errno));
                return 1;
            }

            NobodysProcess::say (out, "watching");
            std::vector<std::string> planted;
            std::set<std::string> read, replaced, handled;
            alignas (inotify_event) char buffer[16384];

            for (;;)
            {
                pollfd ready[2] { { control, POLLIN, 0 }, { events, POLLIN, 0 } };
                ::poll (ready, 2, 2);

                if ((ready[0].revents & POLLIN) != 0)
                    break;

                for (ssize_t got; (got = ::read (events, buffer, sizeof (buffer))) > 0;)
                {
                    for (char* at = buffer; at < buffer + got;)
                    {
                        const auto* event = reinterpret_cast<const inotify_event*> (at);
                        at += sizeof (inotify_event) + event->len;

                        if (event->len == 0)
                            continue;

                        const std::string name (event->name);
                        const auto path = watched + "/" + name;
                        struct stat info {};

                        if (name.rfind (".moved-", 0) == 0 || name.find (".theirs") != std::string::npos || ! isUsers (path, info))
                            continue;

                        if (deed == Deed::moveFolders && S_ISDIR (info.st_mode) && name.front() == '.' && handled.insert (name).second)
                        {
                            if (::rename (path.c_str(), (watched + "/.moved-" + name).c_str()) == 0
                                && ::mkdir (path.c_str(), 0777) == 0 && ::chmod (path.c_str(), 0777) == 0)
                            {
                                planted.push_back (path);
                                NobodysProcess::say (out, "moved " + name);
                            }
                        }
                        else if (deed != Deed::moveFolders && S_ISREG (info.st_mode) && name.find (".rom") != std::string::npos)
                        {
                            const auto asLink = deed == Deed::linkContainers;

                            if (replaceWith (path, asLink ? victim : ownData, asLink) && replaced.insert (path).second)
                                NobodysProcess::say (out, "replaced " + path);
                        }
                    }
                }

                for (const auto& folder : planted)
                    takeWhatIsIn (folder, out, read, replaced);
            }

            NobodysProcess::say (out, "end");
            return 0;
        }

        Deed deed;
        std::string watched, ownZip, ownData, victim;
        NobodysProcess process;
    };

    /** The lines of a report that begin with `start`. */
    juce::StringArray linesStartingWith (const std::string& report, const char* start)
    {
        juce::StringArray found;

        for (const auto& line : juce::StringArray::fromLines (juce::String (report)))
            if (line.startsWith (start))
                found.add (line);

        return found;
    }

    /** Frames per sample of an instrument whose container (about 15 bytes a frame, its
        samples being noise) is three times a temporary folder of one megabyte. */
    constexpr int noisyFrames = 200000;

    /** The bytes the file system of `folder` holds (what is taken of it). */
    juce::int64 bytesTakenOn (const juce::File& folder)
    {
        struct statvfs info {};
        return ::statvfs (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) (info.f_blocks - info.f_bfree) * (juce::int64) info.f_frsize
                                                                               : -1;
    }

    /** Whether `container` holds the fixture's project and every one of its samples. */
    bool holdsTheInstrument (const juce::File& container, const ExportProject& fixture)
    {
        Dadaduzo::Reader reader (container);
        const auto project = reader.getInstrument();

        if (project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET)[IDs::presetName].toString() != "Low")
            return false;

        for (const auto& sample : fixture.samples)
            if (std::unique_ptr<juce::InputStream> (reader.findSample (Dadaduzo::getUniqueID (sample.getFullPathName()))) == nullptr)
                return false;

        return true;
    }

    /** The routes that write a container, each as a user takes it. */
    enum class Route
    {
        publish,           ///< Publish, the whole sequence on this thread, with the bundle
        publishDataStage,  ///< Publish's data-file stage alone, which writes and places the container
        quickTest,         ///< "Test as Velmora"
        exportForm         ///< the export form's "Export Plugin"
    };

    const char* labelOf (Route route)
    {
        switch (route)
        {
            case Route::publish:          return "Publish";
            case Route::publishDataStage: return "Publish's data-file stage";
            case Route::quickTest:        return "Test as Velmora";
            case Route::exportForm:       break;
        }

        return "Export Plugin";
    }

    /** Where `route` puts the container, its results going to `folder` (the quick test's go
        to the application-data folder of the installed template). */
    juce::File containerOf (Route route, const juce::File& folder)
    {
        switch (route)
        {
            case Route::publish:
            case Route::publishDataStage: return folder.getChildFile ("Alpha_Data/PluginData.rom");
            case Route::quickTest:        return FileUtil::getPluginAppDataDir ("Thornquill", "Velmora").getChildFile ("PluginData.rom");
            case Route::exportForm:       break;
        }

        return folder.getChildFile ("Alpha.vst3/Contents/Resources/PluginData.rom");
    }

    /** The export of `fixture` by `route` into `folder`: whether it succeeded, with what it
        said (the status text, or the form's failure) in `message`. */
    bool exportBy (Route route, const ExportProject& fixture, const juce::File& folder, ExportManager& manager, juce::String& message)
    {
        auto& options = manager.getOptions();

        if (route == Route::exportForm)
        {
            fixture.fillOptions (options, folder.getChildFile ("unused"), false);
            const auto exported = manager.exportPluginToFolder (folder);
            message = exported.getErrorMessage();
            return exported.wasOk();
        }

        const auto quick = route == Route::quickTest;
        fixture.fillOptions (options, quick ? FileUtil::getPluginAppDataDir ("Thornquill", "Velmora") : folder, quick);
        options.exportWindows = route == Route::publish;

        if (route == Route::publishDataStage)
        {
            ExportManager::ResourceExportThread stage (manager.getMemoryLog());
            stage.setOptions (&options);
            const auto ok = stage.runStage();
            message = stage.getStatusText();
            return ok;
        }

        ExportBuildSequence sequence (manager);
        const auto ok = sequence.runSequence();
        message = sequence.getStatusText();
        return ok;
    }

    /** Every file and folder below `folder` (hidden ones too), as paths relative to it. */
    juce::StringArray everythingBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    /** The other account's own bundle (a module named after the plug-in) and data. */
    struct TheirOwnFiles
    {
        explicit TheirOwnFiles (const juce::File& folder)
            : zip (folder.getChildFile ("own.zip")), data (folder.getChildFile ("own.rom"))
        {
            juce::ZipFile::Builder builder;
            builder.addEntry (new juce::MemoryInputStream ("the other account's module", 26, true), 0,
                              "Alpha.vst3/Contents/x86_64-linux/Alpha.so", juce::Time::getCurrentTime());

            {
                juce::FileOutputStream out (zip);
                ready = out.openedOk() && builder.writeToStream (out, nullptr);
            }

            ready = ready && data.replaceWithText ("the other account's data")
                 && ::chown (zip.getFullPathName().toRawUTF8(), nobodyId, nobodyId) == 0
                 && ::chown (data.getFullPathName().toRawUTF8(), nobodyId, nobodyId) == 0;
        }

        juce::File zip, data;
        bool ready = false;
    };
}

// TMPDIR names the temporary folder only where its owner is root or this account and no other
// account may rename within it (others may write to a folder whose sticky bit is set). In a
// 1777 folder another account owns, or its 0777 folder, that account could move a private
// folder made there away and put its own in its place: the system's own temporary folder is
// used instead. The export itself makes nothing in any of them: it works where its results go.
TEST (ExportWorkFolder, TmpdirIsTakenOnlyWhereNoOtherAccountMayRenameWithinIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another account can only be made as root";

    TempFolder samples;
    const ExportProject fixture (samples.getFile(), 480);

    struct Case { const char* label; uid_t owner; mode_t mode; bool taken; };
    const Case cases[] = {
        { "a 1777 folder another account owns",  nobodyId, 01777, false },
        { "another account's 0777 folder",       nobodyId, 0777,  false },
        { "another account's 0755 folder",       nobodyId, 0755,  false },
        { "this account's 0777 folder",          0,        0777,  false },
        { "this account's 1777 folder",          0,        01777, true },
        { "this account's 0700 folder",          0,        0700,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FolderOfAccount named ("velmora-tmpdir", c.owner, c.mode);
        ASSERT_NE (named.folder, juce::File());
        const ScopedTmpdir tmpdir (named.folder.getFullPathName().toStdString());

        EXPECT_EQ (Velmora::Platform::getFolder (Folder::temporary), c.taken ? named.folder : juce::File ("/tmp"));

        EntriesMadeIn watch (named.folder);
        ASSERT_TRUE (watch.isWatching());
        TempFolder home;
        ExportManager manager ("tester", {});
        ASSERT_TRUE (exportWithTheForm (fixture, home / "Exports", manager)) << manager.getMemoryLog().getBuffer();

        EXPECT_EQ (watch.names(), juce::StringArray()) << "the export makes nothing in the temporary folder";
        EXPECT_EQ (Velmora::Platform::listFolder (named.folder, juce::File::findFilesAndDirectories).size(), 0) << "nothing is left";
    }

    // A path that leads to no folder, or none, names none.
    for (const char* value : { "/nowhere/velmora-tmp", "" })
    {
        const ScopedTmpdir tmpdir (value);
        EXPECT_EQ (Velmora::Platform::getFolder (Folder::temporary), juce::File ("/tmp")) << value;
    }
}

// A relative TMPDIR names a place that depends on the folder the program was started from: it
// is not taken, and nothing is made in the working folder.
TEST (ExportWorkFolder, ARelativeTmpdirMakesNothingInTheWorkingFolder)
{
    TempFolder samples, working, home;
    const ExportProject fixture (samples.getFile(), 480);
    const auto before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (working.getFile().setAsCurrentWorkingDirectory());
    const juce::ScopeGuard back { [&before] { before.setAsCurrentWorkingDirectory(); } };

    for (const char* value : { "scratch", "./scratch", "../scratch" })
    {
        SCOPED_TRACE (value);
        const ScopedTmpdir tmpdir (value);
        EXPECT_EQ (Velmora::Platform::getFolder (Folder::temporary), juce::File ("/tmp"));

        ExportManager manager ("tester", {});
        ASSERT_TRUE (exportWithTheForm (fixture, home / "Exports", manager)) << manager.getMemoryLog().getBuffer();
        EXPECT_EQ (Velmora::Platform::listFolder (working.getFile(), juce::File::findFilesAndDirectories).size(), 0);
        EXPECT_FALSE (working.getFile().getSiblingFile ("scratch").exists());
    }
}

// Another account that may rename within the export folder (here one it owns, a team's folder
// as it were) moves each private folder the export makes there away and puts one of its own in
// its place, reads whatever appears in it and replaces every zip and data container there with
// its own. The export uses its folders through the descriptors they were made with: the other
// account reads nothing of the user's working files, and the bundle holds the template's
// module and the project's data.
TEST (ExportWorkFolder, AnotherAccountThatMovesThePrivateFolderAwayGetsNothingAndPutsNothingInTheBundle)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account to move the folders can only be had as root";

    const auto moduleBytes = templateModuleBytes();
    ASSERT_GT (moduleBytes.getSize(), 0u);

    TempFolder samples;
    const ExportProject fixture (samples.getFile(), 4800);

    for (const auto route : { "the export form", "Publish" })
    {
        SCOPED_TRACE (route);
        FolderOfAccount shared ("velmora-shared", nobodyId, 01777), theirs ("velmora-peer", nobodyId, 0755);
        ASSERT_NE (shared.folder, juce::File());
        ASSERT_NE (theirs.folder, juce::File());
        const TheirOwnFiles own (theirs.folder);
        ASSERT_TRUE (own.ready);

        OtherAccount other (OtherAccount::Deed::moveFolders, shared.folder.getFullPathName().toStdString(),
                            own.zip.getFullPathName().toStdString(), own.data.getFullPathName().toStdString());
        std::string error;
        ASSERT_TRUE (other.start (error)) << error;

        TempFolder scratch;
        juce::MemoryBlock module, data;

        {
            ExportManager manager ("tester", {});

            if (juce::String (route) == "the export form")
            {
                ASSERT_TRUE (exportWithTheForm (fixture, shared.folder, manager)) << manager.getMemoryLog().getBuffer();
                const auto bundle = shared.folder.getChildFile ("Alpha.vst3");
                bundle.getChildFile ("Contents/x86_64-linux/Alpha.so").loadFileAsData (module);
                bundle.getChildFile ("Contents/Resources/PluginData.rom").loadFileAsData (data);
            }
            else
            {
                juce::String status;
                ASSERT_TRUE (publish (fixture, shared.folder, manager, status)) << status << "\n" << manager.getMemoryLog().getBuffer();
                const auto zip = shared.folder.getChildFile ("Alpha_VST3.zip");
                module = entryBytes (zip, "Alpha.vst3/Contents/x86_64-linux/Alpha.so");
                data = entryBytes (zip, "Alpha.vst3/Contents/Resources/PluginData.rom");
            }
        }

        const auto report = other.stop();
        EXPECT_FALSE (linesStartingWith (report, "moved ").isEmpty()) << "the other account moved no folder away: " << report;
        EXPECT_TRUE (linesStartingWith (report, "read ").isEmpty()) << "the other account read the user's export:\n" << report;
        EXPECT_TRUE (linesStartingWith (report, "could").isEmpty() && linesStartingWith (report, "the other").isEmpty()) << report;
        EXPECT_TRUE (module == moduleBytes) << "the bundle holds the template's module, not the other account's";
        EXPECT_TRUE (isTheProjectsContainer (data, scratch / "read back.rom")) << "the bundle holds the project's data";

        // Nothing of the user's went into the folders the other account put in place.
        for (const auto& item : Velmora::Platform::listFolder (shared.folder, juce::File::findDirectories))
        {
            if (struct stat info {}; ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0 && info.st_uid == nobodyId)
            {
                EXPECT_EQ (namesNotOfNobody (item), juce::StringArray()) << item.getFullPathName();
            }
        }
    }
}

// Publish's container is made in the export's private folder, not beside `<Name>.rom`, which it
// never writes: whatever stands at that name (a read-only file, a folder, a named pipe, or the
// user's own link to a file elsewhere) stays as it is, nothing is made where a link leads, and
// the export succeeds.
TEST (ResourceExport, PublishNeitherWritesNorNeedsTheNameOfItsContainer)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 480);
    const auto elsewhere = folder / "Elsewhere";
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto linked = elsewhere.getChildFile ("theirs.rom");
    ASSERT_TRUE (linked.replaceWithText ("kept"));

    struct Case { const char* label; std::function<bool (const juce::File&)> make; std::function<bool (const juce::File&)> unchanged; };
    const auto keptText = [] (const juce::File& f) { return f.loadFileAsString() == "kept"; };
    const Case cases[] = {
        { "a read-only file", [] (const juce::File& f) { return f.replaceWithText ("kept") && ::chmod (f.getFullPathName().toRawUTF8(), 0444) == 0; },
          keptText },
        { "a folder", [] (const juce::File& f) { return f.getChildFile ("inside").create().wasOk(); },
          [] (const juce::File& f) { return f.getChildFile ("inside").existsAsFile(); } },
        { "a named pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; },
          [] (const juce::File& f) { struct stat info {}; return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode); } },
        { "the user's own link to a file in another folder", [&linked] (const juce::File& f) { return linked.createSymbolicLink (f, true); },
          [&linked] (const juce::File& f) { return f.getLinkedTarget() == linked && linked.loadFileAsString() == "kept"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto exportFolder = folder / ("Export of " + juce::String (c.label));
        ASSERT_TRUE (exportFolder.createDirectory().wasOk());
        const auto named = exportFolder.getChildFile ("Alpha.rom");
        ASSERT_TRUE (c.make (named));

        EntriesMadeIn watchElsewhere (elsewhere);
        ExportManager manager;
        fixture.fillOptions (manager.getOptions(), exportFolder, false, ExportManager::ExportOptions::fxType);
        ExportManager::ResourceExportThread stage (manager.getMemoryLog());
        stage.setOptions (&manager.getOptions());

        EXPECT_TRUE (stage.runStage()) << stage.getStatusText() << "\n" << manager.getMemoryLog().getBuffer();
        EXPECT_EQ (stage.getStatusText(), "Export complete!");
        EXPECT_TRUE (c.unchanged (named));
        EXPECT_TRUE (exportFolder.getChildFile ("Alpha_Data/PluginData.rom").existsAsFile());
        EXPECT_EQ (watchElsewhere.names(), juce::StringArray()) << "nothing is made where the link leads";

        juce::StringArray names;

        for (const auto& item : Velmora::Platform::listFolder (exportFolder, juce::File::findFilesAndDirectories))
            names.add (item.getFileName());

        names.sort (false);
        EXPECT_EQ (names, juce::StringArray ({ "Alpha.rom", "Alpha_Data" }));
    }
}

// In an export folder another account may write (root's, 0777), that account swaps every file of
// the user's whose name holds ".rom" for a link to a file of the user's, or for its own file,
// as soon as it appears. Publish makes no such file there: the user's file stays as it was and
// both copies of the container hold the project.
TEST (ResourceExport, AnotherAccountThatSwapsTheContainerInASharedExportFolderReachesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second account to swap the files can only be had as root";

    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    const auto victim = folder / "victim.txt";

    for (const auto deed : { OtherAccount::Deed::linkContainers, OtherAccount::Deed::replaceContainers })
    {
        SCOPED_TRACE (deed == OtherAccount::Deed::linkContainers ? "for a link to the user's file" : "for a file of its own");
        ASSERT_TRUE (victim.replaceWithText ("the user's own words"));
        FolderOfAccount exportFolder ("velmora-export", 0, 0777), theirs ("velmora-peer", nobodyId, 0755);
        ASSERT_NE (exportFolder.folder, juce::File());
        const TheirOwnFiles own (theirs.folder);
        ASSERT_TRUE (own.ready);

        OtherAccount other (deed, exportFolder.folder.getFullPathName().toStdString(), own.zip.getFullPathName().toStdString(),
                            own.data.getFullPathName().toStdString(), victim.getFullPathName().toStdString());
        std::string error;
        ASSERT_TRUE (other.start (error)) << error;

        ExportManager manager;
        fixture.fillOptions (manager.getOptions(), exportFolder.folder, false);
        ExportManager::ResourceExportThread stage (manager.getMemoryLog());
        stage.setOptions (&manager.getOptions());
        const auto ok = stage.runStage();
        const auto report = other.stop();

        EXPECT_TRUE (ok) << stage.getStatusText();
        EXPECT_EQ (victim.loadFileAsString(), "the user's own words");
        EXPECT_TRUE (linesStartingWith (report, "could").isEmpty()) << report;

        for (const auto& copy : { exportFolder.folder.getChildFile ("Alpha_Data/PluginData.rom"),
                                  FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom") })
        {
            juce::MemoryBlock bytes;
            EXPECT_TRUE (copy.loadFileAsData (bytes) && isTheProjectsContainer (bytes, folder / "read back.rom")) << copy.getFullPathName();
        }
    }
}

// Where the temporary folder is a RAM disk far smaller than the instrument (here a tmpfs of
// one megabyte, the container three), Publish, "Test as Velmora" and "Export Plugin" still
// export it, whole: each writes its container, and every other working file, in a private
// folder where its results go, and nothing at all in the temporary folder.
TEST (ExportWorkFolder, AnInstrumentLargerThanTheTemporaryFolderExportsAndLeavesThatFolderUnused)
{
    TempFolder samples, home;
    const ExportProject fixture (samples.getFile(), noisyFrames);
    fixture.makeSamplesNoise (noisyFrames);

    // The mounts go before the folders they are in.
    PrivateMounts mounts;

    if (! mounts.isReady())
        GTEST_SKIP() << mounts.why;

    const auto small = home / "small tmp";
    ASSERT_TRUE (small.createDirectory().wasOk());
    ASSERT_TRUE (mounts.mountTmpfs (small, "size=1m,mode=1777")) << std::strerror (errno);
    const ScopedTmpdir tmpdir (small.getFullPathName().toStdString());
    ASSERT_EQ (Velmora::Platform::getFolder (Folder::temporary), small);

    for (const auto route : { Route::publish, Route::quickTest, Route::exportForm })
    {
        SCOPED_TRACE (labelOf (route));
        const auto folder = home / ("Exports of " + juce::String (labelOf (route)));
        EntriesMadeIn watch (small);
        ASSERT_TRUE (watch.isWatching());

        ExportManager manager ("tester", {});
        juce::String message;
        ASSERT_TRUE (exportBy (route, fixture, folder, manager, message)) << message << "\n" << manager.getMemoryLog().getBuffer();

        const auto container = containerOf (route, folder);
        EXPECT_GT (container.getSize(), (juce::int64) 2 << 20) << "the instrument is larger than the temporary folder";
        EXPECT_TRUE (holdsTheInstrument (container, fixture)) << container.getFullPathName();

        if (route == Route::publish)
        {
            EXPECT_TRUE (folder.getChildFile ("Alpha_VST3.zip").existsAsFile());
            EXPECT_TRUE (holdsTheInstrument (FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom"), fixture));
        }

        EXPECT_EQ (watch.names(), juce::StringArray()) << "nothing is made in the temporary folder";
        EXPECT_EQ (bytesTakenOn (small), 0);

        // The working folders are hidden ones.
        for (const auto& name : everythingBelow (route == Route::quickTest ? container.getParentDirectory() : folder))
            EXPECT_FALSE (name.startsWithChar ('.') || name.contains ("/.")) << "a working file or folder is left: " << name;
    }
}

// A disk filled while the samples are packed (a tmpfs of one megabyte holding the export
// folder, the application data and the temporary folder, against a container of three) fails
// every route with the place the container was going to and the system's reason, "No space
// left on device", in its message and in the report, and leaves nothing behind: no working
// folder, no half container, no bundle.
TEST (ExportWorkFolder, AFullDiskFailsTheExportNamingWhereTheContainerGoesAndWhy)
{
    TempFolder samples, home;
    const ExportProject fixture (samples.getFile(), noisyFrames);
    fixture.makeSamplesNoise (noisyFrames);

    PrivateMounts mounts;

    if (! mounts.isReady())
        GTEST_SKIP() << mounts.why;

    const auto disk = home / "disk";
    ASSERT_TRUE (disk.createDirectory().wasOk());
    ASSERT_TRUE (mounts.mountTmpfs (disk, "size=1m")) << std::strerror (errno);
    ASSERT_EQ (::mkdir (disk.getChildFile ("tmp").getFullPathName().toRawUTF8(), 0700), 0);
    const ScopedTmpdir tmpdir (disk.getChildFile ("tmp").getFullPathName().toStdString());
    Velmora::Platform::setFolderOverride (Folder::userApplicationData, disk.getChildFile ("AppData"));
    const juce::ScopeGuard back { [] { Velmora::Platform::setFolderOverride (Folder::userApplicationData, {}); } };

    const auto full = juce::String (std::strerror (ENOSPC));

    for (const auto route : { Route::publishDataStage, Route::quickTest, Route::exportForm })
    {
        SCOPED_TRACE (labelOf (route));
        const auto folder = disk.getChildFile ("Exports of " + juce::String (labelOf (route)));

        ExportManager manager ("tester", {});
        juce::String message;
        EXPECT_FALSE (exportBy (route, fixture, folder, manager, message));

        const auto said = containerOf (route, folder).getFullPathName() + ": " + full;
        EXPECT_TRUE (message.contains (said)) << "expected \"" << said << "\" in:\n" << message;
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains (said)) << manager.getMemoryLog().getBuffer();

        const auto resultsFolder = route == Route::quickTest ? containerOf (route, folder).getParentDirectory() : folder;
        EXPECT_EQ (everythingBelow (resultsFolder), juce::StringArray()) << "nothing is left where the results go";
        EXPECT_EQ (everythingBelow (disk.getChildFile ("tmp")), juce::StringArray());
    }
}

// An enciphered sample is deciphered into the export's working folder beside where the container
// goes, not into the temporary folder: with a temporary folder far smaller than the deciphered
// sample, Publish exports it whole and makes nothing there; where the export folder's disk is
// too small for it, the failure names the deciphered copy where it was going and the system's
// reason, not a missing sample at a path through /proc.
TEST (ExportWorkFolder, AnEncipheredSampleIsDecipheredBesideTheContainerAndAFullDiskSaysWhereAndWhy)
{
    TempFolder samples, home;
    ExportProject fixture (samples.getFile(), noisyFrames);
    fixture.makeSamplesNoise (noisyFrames);

    PrivateMounts mounts;

    if (! mounts.isReady())
        GTEST_SKIP() << mounts.why;

    const auto small = home / "small tmp", disk = home / "disk";
    ASSERT_TRUE (small.createDirectory().wasOk() && disk.createDirectory().wasOk());
    ASSERT_TRUE (mounts.mountTmpfs (small, "size=256k,mode=1777")) << std::strerror (errno);
    ASSERT_TRUE (mounts.mountTmpfs (disk, "size=512k")) << std::strerror (errno);
    const ScopedTmpdir tmpdir (small.getFullPathName().toStdString());
    Velmora::Platform::setFolderOverride (Folder::userApplicationData, home / "AppData");
    const juce::ScopeGuard back { [] { Velmora::Platform::setFolderOverride (Folder::userApplicationData, {}); } };

    // "Low Sine.wav" (600 kB deciphered) is kept only as the instrument's enciphered copy.
    auto instrument = fixture.project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::companyName, "Beta", nullptr);
    instrument.setProperty (IDs::instrumentName, "Alpha", nullptr);
    const juce::String key ("Key of the copy");
    auto sample = instrument.getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER).getChildWithName (IDs::SAMPLE);
    ASSERT_EQ (sample[IDs::sampleName].toString(), "Low Sine.wav");
    sample.setProperty (IDs::hasBeenCopied, true, nullptr);
    sample.setProperty (IDs::sampleIsEncrypted, true, nullptr);
    sample.setProperty (IDs::sampleEncryptionKey, key, nullptr);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixture.samples[0].loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), (size_t) 512 << 10) << "the deciphered sample is larger than either small folder";
    juce::BlowFish (key.toRawUTF8(), (int) key.getNumBytesAsUTF8()).encrypt (bytes);
    const auto copies = FileUtil::getPluginSamplesFolder ("Beta", "Alpha");
    ASSERT_TRUE (copies.createDirectory().wasOk());
    ASSERT_TRUE (copies.getChildFile ("Low Sine_enc.renc").replaceWithData (bytes.getData(), bytes.getSize()));

    const struct { const char* label; juce::File folder; bool exports; } cases[] = {
        { "a temporary folder smaller than the deciphered sample", home / "Exports", true },
        { "an export folder on a disk too small for it", disk.getChildFile ("Exports"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EntriesMadeIn watch (small);
        ASSERT_TRUE (watch.isWatching());

        ExportManager manager ("tester", {});
        juce::String message;
        const auto exported = exportBy (Route::publishDataStage, fixture, c.folder, manager, message);
        EXPECT_EQ (exported, c.exports) << message << "\n" << manager.getMemoryLog().getBuffer();
        EXPECT_EQ (watch.names(), juce::StringArray()) << "nothing is made in the temporary folder";

        if (c.exports)
        {
            EXPECT_TRUE (holdsTheInstrument (containerOf (Route::publishDataStage, c.folder), fixture));
        }
        else
        {
            const auto line = message.upToFirstOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (line.contains ("Low Sine.wav") && line.contains (c.folder.getFullPathName() + "/") && line.contains (std::strerror (ENOSPC)))
                << message;
            EXPECT_FALSE (message.contains ("/proc/")) << message;
        }

        EXPECT_EQ (everythingBelow (c.folder).joinIntoString (" | ").contains ("temp_"), false) << "no deciphered copy is left";
    }
}
}
