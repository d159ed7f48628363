// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The names under which a design's images are embedded. IMAGES keeps each image as a child
    whose type is the image's name, one image per name, and the background and the elements
    find their picture there by the name they carry (see EmbeddedImages, ImageReferences).
    Both passes change only name properties and, for invalid names, IMAGES children, without
    undo; any thread may run them on a tree of its own. */
namespace EmbeddedImages
{
    /** Gives every image name of the design only the characters the face's image names keep
        (`imageNameOf`: ASCII letters, digits, '_', '-' and '.'), starting as an XML name must
        (`XmlNames::makeValidXmlName`), since any other name would write a project that cannot
        be read back: the background's name, the names the elements of `design` and its
        descendants carry, and the names of IMAGES children, which are renamed with their data.
        Every holder of one name takes the same new name. A name whose new name the design
        already holds joins it only when it has no copy of its own under IMAGES and the data
        under the held name is its picture (read from its file, or what its file gives); any
        other name made alike, here or with a held name, is a picture of its own and takes
        "_2", "_3" ... (a name used nowhere yet). A copy renamed is replaced at its own place,
        so no IMAGES child is added or taken away. */
    void makeImageNamesValid (juce::ValueTree& design);

    /** Gives each picture the design shows a name of its own. A picture is the file a stored
        path stands for (`sourceOf`); where the background and the elements name one image for
        different files, each file ends up with a name of its own:

        - a name keeps its picture when the data under it was read from that picture's file,
          or is that file's picture (the same file found in another folder);
        - data of unknown origin (embedded by an older version) stays with every picture whose
          file is gone and every name stored without a path, whose picture it may be all that
          is left of (they shared it when it was embedded), before one whose file is there;
          one whose file is there takes it only when that data is its file's picture, so a
          file of the same name found elsewhere (as the repair of missing files on opening
          finds one) is never embedded over the only copy of another picture;
        - any other picture takes the name whose data was read from its file, when there is
          one, else its name with "_2", "_3" ... appended (a name used nowhere yet);
        - a name stored without a path has only the data under it and is never changed.

        Where two pictures would take one name, one whose file is gone goes first: the data
        may be all that is left of it, while the other can be embedded from its file.

        A name whose data was read from another file is never given to a picture: that data
        stays with its own picture, which an undo or redo may bring back after its file has
        gone. So a name given at one save is found again at the next, whatever undo and redo
        did to the names in between, and no picture is embedded twice for it. */
    void makeImageNamesDistinct (juce::ValueTree& design);
}
