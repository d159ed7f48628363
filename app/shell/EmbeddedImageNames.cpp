// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedImageNames.h"
#include "shell/EmbeddedImages.h"
#include "shell/ImageReferences.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/XmlNames.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFileMedia.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace EmbeddedImages
{
namespace
{
    /** The name an image is saved under: the characters the face's image names keep
        (imageNameOf), starting as an XML name must (XmlNames::makeValidXmlName). */
    juce::String savedNameOf (const juce::String& name)
    {
        return XmlNames::makeValidXmlName (imageNameOf (name));
    }

    /** One picture under one name: the references that name it, the file it stands for
        (`source`) and that file when it can be found. */
    struct Use
    {
        juce::String name, source;
        juce::File file;
        std::vector<const ImageReferences::Reference*> references;
        juce::String given;

        bool hasFile() const { return Velmora::Platform::isRegularFile (file); }

        /** The data embedding the file gives (read once; empty without a readable file). */
        const juce::String& fileData() const
        {
            if (! fileRead)
            {
                fileRead = true;

                if (hasFile())
                {
                    const auto& reference = *references.front();
                    data = encodeForElement (Velmora::Platform::loadImage (file), file, reference.node, reference.scaleStrip,
                                             reference.fitHeight, reference.isBackground);
                }
            }

            return data;
        }

        mutable bool fileRead = false;
        mutable juce::String data;
    };

    std::vector<Use> usesOf (const std::vector<ImageReferences::Reference>& references)
    {
        std::vector<Use> uses;

        for (const auto& reference : references)
        {
            const auto name = reference.imageName();

            if (name.isEmpty())
                continue;

            const auto file = findNamedFile (reference.storedPath());
            const auto source = Velmora::Platform::isRegularFile (file) ? file.getFullPathName() : sourceOf (reference.storedPath());
            auto use = std::find_if (uses.begin(), uses.end(), [&] (const Use& u) { return u.name == name && u.source == source; });

            if (use == uses.end())
            {
                use = uses.insert (uses.end(), Use{});
                use->name = name;
                use->source = source;
                use->file = file;
            }

            use->references.push_back (&reference);
        }

        return uses;
    }

    /** Whether the data under an image name is the use's picture: data read from the use's
        file (its record names that file), or the data the use's file gives now (the same
        picture found at another path, as after a project folder was moved). The one rule for
        "the same picture": the data a name holds is joined or replaced by no other. */
    bool holdsPictureOf (const juce::ValueTree& image, const Use& use)
    {
        const auto data = image[IDs::imageData].toString();

        if (data.isEmpty())
            return false;

        return isSameSource (recordedSource (image), use.source) || (use.fileData().isNotEmpty() && use.fileData() == data);
    }

    /** Whether the elements naming `name` join `heldName`, the name it is saved under, which
        the design already holds. Only a name without a copy of its own joins (its copy would
        have to give way, taking its picture and a node the undo history may remember by its
        place): when the data under the held name is the picture of every use of it, as after
        an undo brought back a name an earlier save had renamed. */
    bool joinsHeldName (const juce::String& name, const juce::String& heldName, const juce::ValueTree& images,
                        const std::vector<Use>& uses)
    {
        if (images.getChildWithName (name).isValid())
            return false;

        const auto held = images.getChildWithName (heldName);
        auto anyUse = false;

        for (const auto& use : uses)
        {
            if (use.name != name)
                continue;

            if (! holdsPictureOf (held, use))
                return false;

            anyUse = true;
        }

        return anyUse;
    }

    /** The new name of each image name of the design that is not saved as it is. A held name
        it is saved under is joined only as joinsHeldName says; any other name made alike is a
        picture of its own and takes a name used nowhere yet: "Grün" and "Grön" give "Gr_n"
        and "Gr_n_2", and "Grün" beside a "Gr_n" holding another picture gives "Gr_n_2". */
    std::map<juce::String, juce::String> newNamesOf (const std::vector<ImageReferences::Reference>& references,
                                                     const juce::ValueTree& images)
    {
        juce::StringArray held;

        for (const auto& reference : references)
            if (reference.imageName().isNotEmpty())
                held.addIfNotAlreadyThere (reference.imageName());

        for (const auto& image : images)
            held.addIfNotAlreadyThere (image.getType().toString());

        std::optional<std::vector<Use>> uses;   // looked for only when a held name may be joined
        std::map<juce::String, juce::String> renamed;
        juce::StringArray given;

        for (const auto& name : held)
        {
            const auto saved = savedNameOf (name);

            if (saved == name)
                continue;

            auto newName = saved;

            if (held.contains (saved) && ! uses)
                uses = usesOf (references);

            if (! (held.contains (saved) && joinsHeldName (name, saved, images, *uses)))
                for (int number = 2; given.contains (newName) || held.contains (newName); ++number)
                    newName = saved + "_" + juce::String (number);

            given.add (newName);
            renamed[name] = newName;
        }

        return renamed;
    }

    class NameGiver
    {
    public:
        NameGiver (const juce::ValueTree& imagesNode, std::vector<Use>& allUses) : images (imagesNode), uses (allUses)
        {
            for (const auto& use : uses)
                taken.addIfNotAlreadyThere (use.name);

            for (const auto& image : images)
                taken.addIfNotAlreadyThere (image.getType().toString());
        }

        void giveAll()
        {
            // Names that hold their own picture, then names of unknown data.
            forEachWaiting ([this] (Use& use)
            {
                const auto image = images.getChildWithName (use.name);

                if (recordedSource (image).isNotEmpty() && holdsPictureOf (image, use))
                    give (use, use.name);
            });

            // Data of unknown origin was shared by every element of its name when it was
            // embedded, and may be all that is left of each picture whose file is gone (or that
            // has no path): all of those keep the name. A picture with a file takes it only
            // when none of them names it, and only when that data is its picture: any other
            // would be embedded over the one copy there is.
            forEachWaiting ([this] (Use& use)
            {
                if (! use.hasFile() && recordedSource (images.getChildWithName (use.name)).isEmpty())
                {
                    shared.insert (use.name);
                    use.given = use.name;
                }
            });

            forEachWaiting ([this] (Use& use)
            {
                const auto image = images.getChildWithName (use.name);

                if (use.hasFile() && recordedSource (image).isEmpty()
                    && (image[IDs::imageData].toString().isEmpty() || holdsPictureOf (image, use)))
                    give (use, use.name);
            });

            // A name without a path has nothing but the data under its name: it stays.
            forEachWaiting ([] (Use& use)
            {
                if (use.source.isEmpty())
                    use.given = use.name;
            });

            // The rest: the name of data read from their file, else a new name.
            forEachWaiting ([this] (Use& use)
            {
                for (const auto& image : images)
                    if (isSameSource (recordedSource (image), use.source) && give (use, image.getType().toString()))
                        return;

                juce::String name;

                for (int number = 2; name.isEmpty() || taken.contains (name) || holders.count (name) > 0; ++number)
                    name = use.name + "_" + juce::String (number);

                taken.add (name);
                give (use, name);
            });
        }

    private:
        /** Pictures whose file is gone come first: the data under a name may be all that is
            left of theirs, while one with a file can always be embedded under a name of its own. */
        template <typename Step>
        void forEachWaiting (Step step)
        {
            for (const auto withFile : { false, true })
                for (auto& use : uses)
                    if (use.given.isEmpty() && use.hasFile() == withFile)
                        step (use);
        }

        /** A name is given to one picture only (a shared name to none). */
        bool give (Use& use, const juce::String& name)
        {
            const auto holder = holders.find (name);

            if (shared.count (name) > 0 || (holder != holders.end() && holder->second != use.source))
                return false;

            holders[name] = use.source;
            use.given = name;
            return true;
        }

        juce::ValueTree images;
        std::vector<Use>& uses;
        juce::StringArray taken;
        std::map<juce::String, juce::String> holders;
        std::set<juce::String> shared;
    };
}

void makeImageNamesValid (juce::ValueTree& design)
{
    const auto references = ImageReferences::of (design, true);
    auto images = design.getChildWithName (IDs::IMAGES);
    const auto renamed = newNamesOf (references, images);

    for (const auto& reference : references)
        if (const auto found = renamed.find (reference.imageName()); found != renamed.end())
            juce::ValueTree (reference.node).setProperty (reference.name, found->second, nullptr);

    // A copy renamed takes a name the design holds nowhere yet and is replaced at its own
    // place: the pass adds no node and takes none away.
    for (int i = images.getNumChildren(); --i >= 0;)
    {
        const auto image = images.getChild (i);
        const auto found = renamed.find (image.getType().toString());

        if (found == renamed.end())
            continue;

        juce::ValueTree copy (found->second);
        copy.copyPropertiesAndChildrenFrom (image, nullptr);
        images.removeChild (i, nullptr);
        images.addChild (copy, i, nullptr);
    }
}

void makeImageNamesDistinct (juce::ValueTree& design)
{
    const auto references = ImageReferences::of (design, true);
    auto uses = usesOf (references);

    NameGiver (design.getChildWithName (IDs::IMAGES), uses).giveAll();

    for (const auto& use : uses)
        if (use.given != use.name)
            for (const auto* reference : use.references)
                juce::ValueTree (reference->node).setProperty (reference->name, use.given, nullptr);
}
}
