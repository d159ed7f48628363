// SPDX-License-Identifier: GPL-3.0-or-later
// Small generated payloads, temporary roots and a recording reporter for the installer tests.
#pragma once

#include "Support/TestEnvironment.h"
#include "Payload/PayloadSource.h"
#include "Worker/InstallWorker.h"
#include "Utils/OtherUsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include <grp.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** Payload resources held in memory; ids without bytes are absent. */
    class InMemoryPayload final : public Installer::PayloadSource
    {
    public:
        void set (int id, juce::MemoryBlock bytes) { resources[id] = std::move (bytes); }
        void remove (int id) { resources.erase (id); }

        Installer::PayloadBytes find (int id) const override
        {
            const auto found = resources.find (id);
            return found == resources.end() ? Installer::PayloadBytes {}
                                            : Installer::PayloadBytes { found->second.getData(), found->second.getSize() };
        }

    private:
        std::map<int, juce::MemoryBlock> resources;
    };

    /** A ZIP built in memory from (stored name, content) pairs, names kept exactly. */
    inline juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                              6, name, juce::Time::getCurrentTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** `zip` with every occurrence of `placeholder` (a stored name) replaced by bytes of the
        same length, which need not be valid UTF-8. */
    inline juce::MemoryBlock withRawName (juce::MemoryBlock zip, const char* placeholder, const char* raw)
    {
        const auto length = std::strlen (placeholder);
        auto* bytes = static_cast<char*> (zip.getData());

        for (size_t i = 0; i + length <= zip.getSize(); ++i)
            if (std::memcmp (bytes + i, placeholder, length) == 0)
                std::memcpy (bytes + i, raw, length);

        return zip;
    }

    inline juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** Every file and folder below `root`, as paths relative to it, sorted. */
    inline juce::StringArray treeBelow (const juce::File& root)
    {
        juce::StringArray paths;

        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            paths.add (f.getRelativePathFrom (root));

        paths.sort (false);
        return paths;
    }

    /** Writes `text` to `file`, making its folders first. */
    inline bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
    }

    constexpr int dataArchiveEntries = 235;

    /** The data archive's shape: 235 entries with backslash names, default images under
        Resources\Assets (one nested folder deep), templates, the module's sources and the
        export template; then `more`. */
    inline juce::MemoryBlock makeDataArchive (const std::vector<std::pair<juce::String, juce::String>>& more = {})
    {
        std::vector<std::pair<juce::String, juce::String>> entries;
        entries.emplace_back ("Resources\\Assets\\knob.png", "knob image");
        entries.emplace_back ("Resources\\Assets\\Knobs\\big knob.png", "big knob image");
        entries.emplace_back ("Template\\Default.vlmraTemplate", "<Template version=\"1\"/>");
        entries.emplace_back ("ExportTemplate\\CMakeLists.txt", "project(Export)");

        for (int i = 0; (int) entries.size() < dataArchiveEntries; ++i)
            entries.emplace_back ("VelmoraModule\\Part" + juce::String (i / 40) + "\\Source" + juce::String (i) + ".cpp",
                                  "// source " + juce::String (i));

        entries.insert (entries.end(), more.begin(), more.end());
        return makeZip (entries);
    }

    /** A test payload: a program stub, the instrument as a zipped bundle, the effect as a plain
        module, and the generated data archive. */
    inline std::shared_ptr<InMemoryPayload> makeTestPayload()
    {
        auto payload = std::make_shared<InMemoryPayload>();
        payload->set (Installer::programPayload, bytesOf ("#!/bin/sh\necho Velmora\n"));
        payload->set (Installer::instrumentPayload,
                      makeZip ({ { "Velmora.vst3/Contents/x86_64-linux/Velmora.so", "instrument module" },
                                 { "Velmora.vst3/Contents/Resources/moduleinfo.json", "{}" } }));
        payload->set (Installer::effectPayload, bytesOf ("effect module"));
        payload->set (Installer::dataPayload, makeDataArchive());
        return payload;
    }

    /** Every root in its own folder below a temporary folder. */
    inline Installer::InstallRoots makeRoots (const juce::File& base)
    {
        Installer::InstallRoots roots;
        roots.installPrefix = base.getChildFile ("programs");
        roots.vst3Folder = base.getChildFile ("vst3");
        roots.commonData = base.getChildFile ("common");
        roots.userData = base.getChildFile ("config");
        roots.desktop = base.getChildFile ("Desktop");
        roots.applicationMenu = base.getChildFile ("applications");
        roots.temporary = base.getChildFile ("tmp");

        for (const auto& root : roots.all())
            root.createDirectory();

        return roots;
    }

    //==============================================================================
    // The list of installed files and what an installation left.

    inline juce::StringArray linesOf (const juce::File& list)
    {
        juce::StringArray lines;
        lines.addLines (list.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    inline juce::MemoryBlock textOf (const juce::StringArray& lines)
    {
        return bytesOf (lines.joinIntoString ("\n") + "\n");
    }

    /** The list with `raw` (bytes that need not be valid UTF-8) put after the path of its
        `index`th line, which then names a file that is not there. */
    inline juce::MemoryBlock withRawBytesInLine (const juce::StringArray& lines, int index, const juce::MemoryBlock& raw)
    {
        auto before = lines;
        before.removeRange (index + 1, lines.size());
        auto after = lines;
        after.removeRange (0, index + 1);

        juce::MemoryBlock bytes = bytesOf (before.joinIntoString ("\n") + "/");
        bytes.append (raw.getData(), raw.getSize());
        const auto rest = bytesOf ("\n" + after.joinIntoString ("\n") + "\n");
        bytes.append (rest.getData(), rest.getSize());
        return bytes;
    }

    inline juce::MemoryBlock repeated (const char* bytes, int times)
    {
        juce::MemoryBlock block;

        for (int i = 0; i < times; ++i)
            block.append (bytes, std::strlen (bytes));

        return block;
    }

    /** Every file below `root` but the records and the asset library beside the program's
        settings (which the uninstall leaves by design). */
    inline juce::Array<juce::File> installationBelow (const juce::File& root, const Installer::InstallRoots& roots)
    {
        juce::Array<juce::File> files;

        for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (! file.isAChildOf (roots.manifestFolder()) && ! file.isAChildOf (roots.userData.getChildFile ("Velmora")))
                files.add (file);

        return files;
    }

    inline void addAllOnce (juce::Array<juce::File>& files, const juce::Array<juce::File>& more)
    {
        for (const auto& file : more)
            files.addIfNotAlreadyThere (file);
    }

    /** Files of `installed` still there that lie in none of the places the end of the uninstall
        named, relative to `base`. */
    inline juce::StringArray leftUnnamed (const juce::Array<juce::File>& installed, const juce::Array<juce::File>& named,
                                          const juce::File& base)
    {
        juce::StringArray unnamed;

        for (const auto& file : installed)
            if (file.exists() && std::none_of (named.begin(), named.end(), [&] (const juce::File& place) { return file.isAChildOf (place); }))
                unnamed.add (file.getRelativePathFrom (base));

        return unnamed;
    }

    /** Keeps every report of a worker run, in order. */
    struct RecordingReporter final : Installer::InstallWorker::Reporter
    {
        struct Progress { double value; juce::String text; };
        struct ArchiveProgress { double value; int entry; int numEntries; };

        void progressChanged (double value, const juce::String& text) override
        {
            progress.push_back ({ value, text });

            if (onProgress != nullptr)
                onProgress (text);
        }
        void archiveProgressChanged (double value, int entry, int n) override { archive.push_back ({ value, entry, n }); }
        void operationFailed (const juce::String& message) override { failures.add (message); }

        void installFinished (const Installer::InstallManifest& m, const juce::File& folder) override
        {
            manifest = m;
            installFolder = folder;
            ++installEnds;
        }

        void uninstallFinished (const juce::Array<juce::File>& left, const juce::Array<juce::File>& untrusted) override
        {
            leftInPlace = left;
            untrustedPlaces = untrusted;
            ++uninstallEnds;
        }

        std::function<void (const juce::String&)> onProgress; ///< called on the worker's thread
        std::vector<Progress> progress;
        std::vector<ArchiveProgress> archive;
        juce::StringArray failures;
        std::optional<Installer::InstallManifest> manifest;
        juce::File installFolder;
        juce::Array<juce::File> leftInPlace, untrustedPlaces;
        int installEnds = 0, uninstallEnds = 0;
    };

    /** A worker over a payload and temporary roots, with its reporter. */
    struct WorkerFixture
    {
        explicit WorkerFixture (std::shared_ptr<const Installer::PayloadSource> payloadToUse = makeTestPayload())
            : payload (std::move (payloadToUse)), roots (makeRoots (temp.getFile())),
              worker (*payload, roots, reporter, [this] { return stopRequested; })
        {
        }

        juce::File installFolder() const { return roots.defaultInstallFolder(); }

        TempFolder temp;
        std::shared_ptr<const Installer::PayloadSource> payload;
        Installer::InstallRoots roots;
        RecordingReporter reporter;
        bool stopRequested = false;
        Installer::InstallWorker worker;
    };

    /** Runs `work` on the fixture on a thread of its own and waits for its end at most
        `boundMs`. A run that has not ended by then is left to go on with the fixture, which is
        then never freed; false is returned. */
    inline bool endsWithin (std::unique_ptr<WorkerFixture>& f, int boundMs, std::function<void (WorkerFixture&)> work)
    {
        auto ended = std::make_shared<juce::WaitableEvent> (true);
        std::thread run ([fixture = f.get(), ended, work = std::move (work)] { work (*fixture); ended->signal(); });

        if (ended->wait (boundMs))
        {
            run.join();
            return true;
        }

        run.detach();
        f.release();
        return false;
    }

    /** A group that is not this user's private group (another account has it as its own, or
        its entry lists members), which this user can give a file to: as root, any; as another
        account, one of its groups besides its primary group, the only one that can be its
        private group. None when there is none to be had. */
    inline std::optional<gid_t> groupOthersAreIn()
    {
        if (::geteuid() != 0)
        {
            std::vector<gid_t> groups ((size_t) std::max (0, ::getgroups (0, nullptr)));
            groups.resize ((size_t) std::max (0, ::getgroups ((int) groups.size(), groups.data())));

            for (const auto group : groups)
                if (group != ::getegid())
                    return group;

            return std::nullopt;
        }

        for (gid_t gid = 1; gid < 1000; ++gid)
            if (::getgrgid (gid) != nullptr && ! Velmora::OtherUsers::isPrivateGroup (gid, ::geteuid(), Velmora::OtherUsers::Accounts::ofThisSystem()))
                return gid;

        return std::nullopt;
    }
}
