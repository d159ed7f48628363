// SPDX-License-Identifier: GPL-3.0-or-later
// Exports cut short by a kill at a counted step, as an ordinary account (nobody): between moving
// the earlier bundle aside and moving the new one in, after the new one is in but before the
// earlier one is removed (three times over), as Publish writes its container, its package or
// the copy in application data, and on a FAT stick at each move of a file. What a killed export
// leaves is never a second plug-in (no folder ending in ".vst3" below the export folder but the
// bundle at its name, and that one loads as the earlier export or the new one), nothing piles
// up, and the next export of the kind puts the earlier bundle back where its name is empty,
// removes the rest and says what it did.
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "Parameters/FileUtil.h"
#include "Support/AsNobody.h"
#include "Support/FatMount.h"
#include "Support/FolderNames.h"
#include "Support/KilledAtCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ExportLeftoversTests
{
using namespace Velmora::Testing;
using Velmora::Platform::Folder;

namespace
{
    const juce::String pluginName ("Alpha");
    const juce::String bundleName (pluginName + ".vst3");
    const std::string earlierBytes (bundleName.toStdString() + " (earlier");
    const juce::String cutShort ("An earlier export was cut short");

    std::unique_ptr<VelmoraPluginInfo::Data> identityWith (const char* code)
    {
        auto identity = std::make_unique<VelmoraPluginInfo::Data>();
        identity->init (pluginName, "Beta", code);
        return identity;
    }

    juce::MemoryBlock recordOf (const VelmoraPluginInfo::Data& identity)
    {
        return { identity.getBinaryData().data(), identity.getBinaryData().size() };
    }

    juce::MemoryBlock recordIn (const juce::File& bundle)
    {
        juce::MemoryBlock bytes;
        bundle.getChildFile ("Contents/Resources/PluginInfo.dat").loadFileAsData (bytes);
        return bytes;
    }

    bool isRename (const TracedCall& call)
    {
        return call.number == SYS_rename || call.number == SYS_renameat || call.number == SYS_renameat2;
    }

    /** The name a rename takes from, and the one it gives. */
    std::string renamedFrom (const TracedCall& call) { return call.text (call.number == SYS_rename ? 0 : 1); }
    std::string renamedTo (const TracedCall& call)   { return call.text (call.number == SYS_rename ? 1 : 3); }

    bool isWrite (const TracedCall& call)
    {
        return call.number == SYS_write || call.number == SYS_pwrite64 || call.number == SYS_writev || call.number == SYS_pwritev;
    }

    /** The new bundle moving in as a whole: a rename to the bundle's name from anything but an
        earlier bundle stepped aside. */
    bool isMoveIn (const TracedCall& call)
    {
        return isRename (call) && renamedTo (call) == bundleName.toStdString() && renamedFrom (call).rfind (earlierBytes, 0) != 0;
    }

    /** Every folder below `folder` whose name ends in ".vst3", at any depth, as paths below it. */
    juce::StringArray bundlesBelow (const juce::File& folder, const juce::String& below = {})
    {
        juce::StringArray found;

        for (const auto& item : Velmora::Platform::listFolder (folder, juce::File::findDirectories))
        {
            if (struct stat info {}; ::lstat (item.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
                continue;

            const auto path = below + item.getFileName();

            if (path.endsWith (".vst3"))
                found.add (path);

            found.addArray (bundlesBelow (item, path + "/"));
        }

        return found;
    }

    /** What one export of the bundle alone into `folder` said: "ok" or why not, then the line
        on what it found of exports cut short there. */
    std::string exportBundle (const juce::File& folder, const char* code)
    {
        ExportManager manager ("tester", {});
        const auto exported = manager.exportVST3ToFolder (folder, *identityWith (code));
        return ((exported.wasOk() ? juce::String ("ok") : "failed: " + exported.getErrorMessage()) + "\n"
                + manager.getOptions().leftovers).toStdString();
    }

    /** Makes exports of the instrument copy a stand-in of its template: the template's files
        with a module of a few bytes. What is checked of a placement on a slow stick is which
        files stand where, never what the module does; the sanitized builds' module (half a
        gigabyte) would otherwise be copied through FUSE three times at each kill. */
    void exportAStandInTemplate (const juce::File& folder)
    {
        const auto real = BundleTemplateLocator::find (0, Velmora::Platform::getExecutableFile(), [] (const juce::String&) {});
        ASSERT_TRUE (real.isDirectory());
        const auto standIn = folder.getChildFile (real.getFileName());
        ASSERT_TRUE (real.copyDirectoryTo (standIn));

        const auto modules = Velmora::Platform::listFolder (standIn.getChildFile ("Contents").getChildFile (Velmora::Platform::getBundleBinaryFolderName()),
                                                            juce::File::findFiles, "*" + Velmora::Platform::getBundleModuleExtension());
        ASSERT_EQ (modules.size(), 1);
        ASSERT_TRUE (modules.getFirst().replaceWithText ("a stand-in of the module"));

        // An installed template wins over this build's own.
        BundleTemplateLocator::setMachineWideFolders ({ folder });
    }

    /** Where a case's kills land: a fresh watch for each killed export (it counts). */
    using KillPoint = std::function<std::function<bool (const TracedCall&)>()>;

    /** No bundle but the one at its name below `folder`, and at most one earlier bundle stepped
        aside beside it. */
    void expectNoSecondPlugin (const juce::File& folder)
    {
        for (const auto& bundle : bundlesBelow (folder))
            EXPECT_EQ (bundle, bundleName) << "a second plug-in hosts would load";

        int aside = 0;

        for (const auto& name : namesIn (folder))
            aside += name.startsWith (bundleName + " (earlier") ? 1 : 0;

        EXPECT_LE (aside, 1) << namesIn (folder).joinIntoString (" | ");
    }
}

// Export Plugin killed between moving the earlier bundle aside and moving the new one in, three
// exports killed after the new one is in and before the earlier one is removed, and a folder
// already holding a hundred earlier bundles stepped aside: no second plug-in is ever left (the
// new bundle waits under a name no host takes), nothing piles up, and the next export puts the
// earlier bundle back where its name is empty, removes the rest and says so.
TEST (ExportLeftovers, AnExportPluginCutShortLeavesNoSecondPluginAndTheNextOneClearsWhatItLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an ordinary account and a traced process need root";

    const KillPoint beforeMoveIn = [] { return [] (const TracedCall& call) { return isMoveIn (call); }; };

    const KillPoint beforeTheEarlierGoes = []
    {
        return [movedIn = false] (const TracedCall& call) mutable
        {
            if (isMoveIn (call))
                movedIn = true;

            return movedIn && (call.number == SYS_unlinkat || call.number == SYS_unlink || call.number == SYS_rmdir);
        };
    };

    struct Case
    {
        const char* label;
        std::vector<KillPoint> kills;
        int plantedAsides;
        const char* said;   ///< what the next export says it did, besides removing
    };

    const Case cases[] = {
        { "killed between moving the earlier bundle aside and the new one in", { beforeMoveIn }, 0,
          "put Alpha.vst3 back from Alpha.vst3 (earlier)" },
        { "three exports killed before the earlier bundle is removed", { beforeTheEarlierGoes, beforeTheEarlierGoes, beforeTheEarlierGoes }, 0,
          "removed" },
        { "a hundred earlier bundles stepped aside", {}, 100, "removed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        FolderOfAccount exports ("velmora-leftovers", nobodyAccount, 0755);
        ASSERT_NE (exports.folder, juce::File());
        const auto& folder = exports.folder;

        const auto earlier = runAsNobody ([&] { return exportBundle (folder, "Abcd"); });
        ASSERT_EQ (juce::String (earlier).upToFirstOccurrenceOf ("\n", false, false), "ok") << earlier;

        for (int number = 1; number <= c.plantedAsides; ++number)
        {
            const auto aside = folder.getChildFile (bundleName + (number == 1 ? " (earlier)" : " (earlier " + juce::String (number) + ")"));
            ASSERT_TRUE (aside.getChildFile ("Contents").createDirectory().wasOk());
            ASSERT_EQ (::chown (aside.getFullPathName().toRawUTF8(), nobodyAccount, nobodyAccount), 0);
            ASSERT_EQ (::chown (aside.getChildFile ("Contents").getFullPathName().toRawUTF8(), nobodyAccount, nobodyAccount), 0);
        }

        for (const auto& kill : c.kills)
        {
            const auto ended = runKilledBeforeCall (becomeNobody, [&] { return exportBundle (folder, "Abce"); }, kill());
            ASSERT_TRUE (ended.killed) << ended.said;
            expectNoSecondPlugin (folder);
        }

        const auto now = identityWith ("Abce");
        const auto said = juce::String (runAsNobody ([&] { return exportBundle (folder, "Abce"); }));

        EXPECT_EQ (said.upToFirstOccurrenceOf ("\n", false, false), "ok") << said;
        EXPECT_TRUE (said.contains (cutShort) && said.contains (c.said)) << said;
        EXPECT_EQ (namesIn (folder).joinIntoString (" | "), bundleName);
        EXPECT_EQ (recordIn (folder.getChildFile (bundleName)), recordOf (*now));
    }
}

// Three Publishes killed as they write the container, the bundle's package and the copy in
// application data, and a "Test as Velmora" killed as it writes its container, leave their
// working folders and staged files; the next export of each kind removes them all, says so,
// and leaves nothing but its results where they go.
TEST (ExportLeftovers, PublishesAndTestsCutShortLeaveOnlyWhatTheNextOneRemovesAndReports)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an ordinary account and a traced process need root";

    FolderOfAccount exports ("velmora-published", nobodyAccount, 0755), appData ("velmora-appdata", nobodyAccount, 0755),
                    samples ("velmora-samples", nobodyAccount, 0755);
    ASSERT_NE (exports.folder, juce::File());
    ASSERT_NE (appData.folder, juce::File());
    ASSERT_NE (samples.folder, juce::File());

    Velmora::Platform::setFolderOverride (Folder::userApplicationData, appData.folder);
    const juce::ScopeGuard back { [] { Velmora::Platform::setFolderOverride (Folder::userApplicationData, {}); } };

    const ExportProject fixture (samples.folder, 24000);
    fixture.makeSamplesNoise (24000);
    const auto folder = exports.folder;

    // Publish, or "Test as Velmora" (quick), as the status window would end it.
    const auto exportAsNobody = [&fixture, folder] (bool quick)
    {
        return [&fixture, folder, quick]
        {
            ExportManager manager ("tester", {});
            fixture.fillOptions (manager.getOptions(), quick ? FileUtil::getPluginAppDataDir ("Thornquill", "Velmora") : folder, quick);
            manager.getOptions().exportWindows = ! quick;
            ExportBuildSequence sequence (manager);
            const auto ok = sequence.runSequence();
            return ((ok ? juce::String ("ok\n") : juce::String ("failed\n")) + sequence.getStatusText()).toStdString();
        };
    };

    // Killed before the `count`th write into a file whose path `writes` takes.
    using Kill = std::function<bool (const TracedCall&)>;
    const auto writing = [] (std::function<bool (const std::string& path)> writes, int count) -> Kill
    {
        return [writes, count, seen = 0] (const TracedCall& call) mutable
        {
            return isWrite (call) && writes (call.descriptorPath (0)) && ++seen == count;
        };
    };

    const auto appDataPath = appData.folder.getFullPathName().toStdString();
    const auto packagePath = folder.getChildFile ("Alpha_VST3.zip").getFullPathName().toStdString();
    const auto container = writing ([] (const std::string& path) { return path.find ("/.VelmoraExport_") != std::string::npos
                                                                       && path.size() > 15 && path.compare (path.size() - 15, 15, "/PluginData.rom") == 0; }, 2);

    struct Case
    {
        const char* label;
        bool quick;
        std::vector<std::pair<const char*, Kill>> kills;
        std::function<std::vector<std::pair<juce::File, juce::String>>()> left;   ///< each folder's names once the next export ran
    };

    const Case cases[] = {
        { "Publish", false,
          { { "as the container is written", container },
            { "as the copy in application data is written",
              writing ([appDataPath] (const std::string& path) { return path.rfind (appDataPath, 0) == 0 && path.find (".PluginData.rom.") != std::string::npos; }, 1) },
            { "as the bundle's package is written",
              writing ([packagePath] (const std::string& path) { return path.find ("Alpha_VST3.zip") != std::string::npos && path != packagePath; }, 2) } },
          [folder] { return std::vector<std::pair<juce::File, juce::String>> { { folder, "Alpha_Data | Alpha_VST3.zip" },
                                                                               { folder.getChildFile ("Alpha_Data"), "PluginData.rom" },
                                                                               { FileUtil::getPluginAppDataDir ("Beta", "Alpha"), "PluginData.rom" } }; } },
        { "Test as Velmora", true,
          { { "as the container is written", container } },
          [] { return std::vector<std::pair<juce::File, juce::String>> { { FileUtil::getPluginAppDataDir ("Thornquill", "Velmora"), "PluginData.rom" } }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        for (const auto& [label, kill] : c.kills)
        {
            SCOPED_TRACE (label);
            const auto ended = runKilledBeforeCall (becomeNobody, exportAsNobody (c.quick), kill);
            ASSERT_TRUE (ended.killed) << ended.said;
        }

        const auto said = juce::String (runAsNobody (exportAsNobody (c.quick)));
        EXPECT_EQ (said.upToFirstOccurrenceOf ("\n", false, false), "ok") << said;
        EXPECT_TRUE (said.contains (cutShort) && said.contains ("removed")) << said;

        for (const auto& [place, names] : c.left())
            EXPECT_EQ (namesIn (place).joinIntoString (" | "), names) << place.getFullPathName();
    }
}

// On a FAT stick, where the earlier bundle steps aside and the new one moves in file by file,
// an export killed before each of its moves in turn never leaves at the bundle's name one that
// loads as anything but the earlier export or the new one (the module goes last in and first
// out, after the identity record), no second bundle below the folder, and the next export
// clears what it left.
TEST (ExportLeftovers, OnAFatStickAKillAtAnyMoveLeavesAtTheNameOnlyTheEarlierOrTheNewPlugin)
{
    FatMount stick ("rw+", 24);

    if (! stick.why.empty())
        GTEST_SKIP() << stick.why;

    TempFolder templates;
    exportAStandInTemplate (templates.getFile());

    const auto folder = stick.folder.getChildFile ("exports");
    const auto bundle = folder.getChildFile (bundleName);
    const auto module = bundle.getChildFile ("Contents/" + Velmora::Platform::getBundleBinaryFolderName() + "/" + pluginName
                                             + Velmora::Platform::getBundleModuleExtension());
    const auto earlier = identityWith ("Abcd"), now = identityWith ("Abce");
    const auto asRoot = [] { return true; };

    // The first, the second, ... rename of the export, until it makes fewer than that.
    for (int killed = 1; killed <= 80; ++killed)
    {
        SCOPED_TRACE ("killed before rename " + std::to_string (killed));
        Velmora::Platform::deleteRecursively (folder);
        ASSERT_EQ (juce::String (exportBundle (folder, "Abcd")).upToFirstOccurrenceOf ("\n", false, false), "ok");

        const auto ended = runKilledBeforeCall (asRoot, [&] { return exportBundle (folder, "Abce"); },
                                                [renames = 0, killed] (const TracedCall& call) mutable
                                                {
                                                    return isRename (call) && ++renames == killed;
                                                });

        if (! ended.killed)
        {
            EXPECT_EQ (juce::String (ended.said).upToFirstOccurrenceOf ("\n", false, false), "ok") << ended.said;
            EXPECT_GT (killed, 4) << "the export moved its files";
            break;
        }

        expectNoSecondPlugin (folder);

        if (module.exists())
        {
            const auto record = recordIn (bundle);
            EXPECT_TRUE (record == recordOf (*earlier) || record == recordOf (*now))
                << "a module at the bundle's name without the identity record of either export";
        }

        const auto said = juce::String (exportBundle (folder, "Abce"));
        EXPECT_EQ (said.upToFirstOccurrenceOf ("\n", false, false), "ok") << said;
        EXPECT_TRUE (said.contains (cutShort)) << said;
        EXPECT_EQ (namesIn (folder).joinIntoString (" | "), bundleName);
        EXPECT_EQ (recordIn (bundle), recordOf (*now));
    }
}
}
