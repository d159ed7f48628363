// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstallManifest.h"
#include "Worker/InstallRoots.h"
#include "Worker/InstalledFiles.h"

#include <functional>
#include <optional>

namespace Velmora::Installer
{
    /** What an installation's records may be trusted with: the install manifest and the list
        of installed files beside it. Whoever can change them decides what is removed, so the
        uninstall and a reinstall over the installation take them only through `read`, the one
        decision for both: from records it refuses, neither takes anything. Reading takes time
        in step with the size of the records. Worker thread. */
    struct InstallRecords
    {
        InstalledFiles list;                    ///< incomplete when missing or lost, or when it names install folders but not the manifest's
        juce::Array<juce::File> installFolders; ///< the manifest's, then the others the list names; each once, as an item

        /** When the records are refused: the install folders they name all the same (the
            manifest's, then those of the list when it can be read), as places where an earlier
            installation may remain. Only for naming: nothing is ever done in them. */
        juce::Array<juce::File> refusedFolders;

        /** Checks the records and reads the list, for `manifest` (none when there is no
            manifest, as after a first install that was cancelled). Fails, saying why and that
            nothing was removed, when: the folder of the records is reached through a link; the
            manifest or the list may have been written by another user; the manifest names a
            bundle, data folder or shortcut other than Velmora's own, or an install folder the
            installer never removes from; the list cannot be read, names a place outside the
            data folder or such an install folder. `result` then holds only refusedFolders and
            an empty, incomplete list. `checkCancelled`, when given, is called as the records
            are read and throws to stop there. */
        static juce::Result read (const InstallRoots& roots, const std::optional<InstallManifest>& manifest,
                                  InstallRecords& result, const std::function<void()>& checkCancelled = nullptr);

        /** Reads the list of installed files kept beside the manifest, after checking that no
            other user can have changed it. A missing list, and one larger than any installer
            writes, read as an empty, incomplete one (lost). */
        static juce::Result readList (const InstallRoots& roots, InstalledFiles& list,
                                      const std::function<void()>& checkCancelled = nullptr);

        /** The end of every refusal of the uninstall. */
        static constexpr const char* nothingRemoved = "; nothing was removed.";
    };
}
