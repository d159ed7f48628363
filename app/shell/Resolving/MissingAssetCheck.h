// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Repairs the image paths of the designed elements after a project was opened elsewhere.

    Looks at the direct children of the project's GUI: the strip image of knobs, VU meters and
    faders and the image of static images. A path that names nothing (neither a file nor a
    folder) is pointed at the file of the same name in the assets folder when there is one;
    otherwise it is looked for below the project's folder and its parent, by the moved-folder
    rule and then by file name. Paths are set without undo and no dialog is shown.

    Message thread; scans the file system synchronously.
*/
namespace MissingAssetCheck
{
    /** Returns true when images are still missing. `projectFolder` may be invalid (then only
        the assets folder is tried). */
    bool run (juce::ValueTree& project, const juce::File& assetsFolder, const juce::File& projectFolder);
}
