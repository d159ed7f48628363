// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportLeftovers.h"
#include "export/ExportManager.h"
#include "Utils/PrivateFolder.h"

#include <functional>
#include <memory>
#include <string>

/** The plug-in bundle of an export as a zip archive, written into and unpacked from folders
    held by their descriptors (Platform::PrivateFolder), so that no name of a working file is
    ever opened again: the export's own steps behind ExportManager's bundle operations.

    Each function reports its steps into the manager's report (unit "Export") and fails with a
    reason that names the file and says why (the system's words where the system refused),
    which the report holds too. Any thread; one export at a time per manager. */
namespace BundleArchive
{
    /** Writes the bundle of the template for the options' plug-in type, renamed after
        `identity`, with generated module information and the identity record (and the data
        container read from `container`, when given, as Contents/Resources/PluginData.rom), to
        `out`. `shownZip` names the archive in the report. An archive that is unpacked at once
        and never kept takes its files `stored`: deflating them would only cost time. */
    enum class Entries { deflated, stored };

    juce::Result write (ExportManager& manager, juce::OutputStream& out, const juce::File& shownZip,
                        const VelmoraPluginInfo::Data& identity, std::unique_ptr<juce::InputStream> container,
                        const std::function<bool()>& shouldStop = {}, Entries entries = Entries::deflated);

    /** `write` into the new file `name` of `folder`, made exclusively there and closed (its
        last close checked) before this returns. The file is removed again on failure.
        Messages name it as `shownAs` (where it is going) when one is given. */
    juce::Result writeInto (ExportManager& manager, const Velmora::Platform::PrivateFolder& folder, const juce::String& name,
                            const VelmoraPluginInfo::Data& identity, std::unique_ptr<juce::InputStream> container,
                            const std::function<bool()>& shouldStop = {}, const juce::File& shownAs = {});

    /** Unpacks `archive` (an archive `write` made) into the folder open as `folder` (`shown` in
        messages): every folder and file made there anew, never through a link, each given the
        permissions the archive stores for it (folders and the module 0755, files 0644) where
        the file system holds modes (FileReplacement::fileSystemHoldsNone: where it holds none,
        they keep the ones it gives). A name that would lead out of the folder, or a link, is
        refused. With `topAs`, the archive's top folder (the bundle) is made under that name
        (messages still give the one it is going to). */
    juce::Result unpack (juce::InputStream& archive, int folder, const juce::File& shown, const juce::String& topAs = {});

    /** Puts the bundle that `unpack` made in `staging` (a private folder made in the target's
        folder) as ExportLeftovers::stagedBundleName in the place of `target` (`bundleName`), through the descriptors of both folders,
        never replacing or following what another account puts at a name meanwhile: as a whole
        where a renamed folder keeps its content (every file system of the kernel's own), else
        (a FAT image served through FUSE loses it) file by file. An earlier bundle at `target`
        first steps aside beside it, as "<bundleName> (earlier)" (or "(earlier 2)", ...: the
        first free name, ExportLeftovers::asideName), as a whole or file by file the same way,
        and is removed once the new one is in place. File by file, the module's folder
        (Contents/<binary folder>) is the last in and the first out, so that no bundle at the
        name loads but the earlier one or the new one whole. When the new one cannot take the place (something put at its name, a
        full or failing disk), what of it was moved goes back, and so does the earlier bundle;
        where it cannot, it stays under the name it stepped aside to, which the failure gives.
        The failure says what and why, and where the earlier bundle is. */
    juce::Result place (const Velmora::Platform::PrivateFolder& staging, const juce::String& bundleName, const juce::File& target);

    /** Clears what cut-short exports of a bundle left beside `staging` (made in `folder`, for
        the bundle going there): their working folders, and, while no other such export works
        there, the earlier bundles they stepped aside (ExportLeftovers), each put back where its
        bundle's name is empty (whole, or file by file where a renamed folder loses its
        content), else removed. What was done goes into `cleared`. */
    void clearLeftovers (const Velmora::Platform::PrivateFolder& staging, ExportLeftovers::Cleared& cleared);

    /** The calls by which `place` makes a folder or moves an entry. */
    enum class PlacementCall { makeFolder, rename };

    /** Called before each such call with the name of the entry where it is (empty for a
        folder to be made) and where it goes: it may act there (put something at a name, fill
        the disk) and answers 0 for the call to go on, or an errno for the call to fail with
        instead, as a failing disk would. */
    using PlacementWatch = std::function<int (PlacementCall call, const std::string& from, const std::string& to)>;

    /** Has every later `place` call `watch` before each of its calls (none: they are made
        unwatched). Tests only: set while no export runs. */
    void watchPlacement (PlacementWatch watch);
}
