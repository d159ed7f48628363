// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedImageNames.h"
#include "shell/EmbeddedImages.h"
#include "shell/ImageReferences.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/XmlNames.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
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

    /** The new name of each image name of the design that is not saved as it is. A name the
        design already holds is joined: it is the same picture renamed at an earlier save (an
        undo or a redo may bring the old name back). Names made alike here are pictures of
        their own and stay apart: "Grün" and "Grön" give "Gr_n" and "Gr_n_2". */
    std::map<juce::String, juce::String> newNamesOf (const std::vector<ImageReferences::Reference>& references,
                                                     const juce::ValueTree& images)
    {
        juce::StringArray held;

        for (const auto& reference : references)
            if (reference.imageName().isNotEmpty())
                held.addIfNotAlreadyThere (reference.imageName());

        for (const auto& image : images)
            held.addIfNotAlreadyThere (image.getType().toString());

        std::map<juce::String, juce::String> renamed;
        juce::StringArray given;

        for (const auto& name : held)
        {
            const auto saved = savedNameOf (name);

            if (saved == name)
                continue;

            auto newName = saved;

            for (int number = 2; ! held.contains (saved) && (given.contains (newName) || held.contains (newName)); ++number)
                newName = saved + "_" + juce::String (number);

            given.add (newName);
            renamed[name] = newName;
        }

        return renamed;
    }

    /** One picture under one name: the references that name it, the file it stands for
        (`source`) and that file when it can be found. */
    struct Use
    {
        juce::String name, source;
        juce::File file;
        std::vector<const ImageReferences::Reference*> references;
        juce::String given;

        bool hasFile() const { return file.existsAsFile(); }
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
            const auto source = file.existsAsFile() ? file.getFullPathName() : sourceOf (reference.storedPath());
            auto use = std::find_if (uses.begin(), uses.end(), [&] (const Use& u) { return u.name == name && u.source == source; });

            if (use == uses.end())
                use = uses.insert (uses.end(), Use { name, source, file, {}, {} });

            use->references.push_back (&reference);
        }

        return uses;
    }

    /** Whether the data under the name is the picture the use's file shows (the same picture
        found at another path, as after a project folder was moved). */
    bool holdsPictureOf (const juce::ValueTree& image, const Use& use)
    {
        if (! use.hasFile())
            return false;

        const auto& reference = *use.references.front();
        const auto data = encodeForElement (juce::ImageFileFormat::loadFrom (use.file), use.file, reference.node,
                                            reference.scaleStrip, reference.fitHeight, reference.isBackground);
        return data.isNotEmpty() && data == image[IDs::imageData].toString();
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
                const auto recorded = recordedSource (image);

                if (recorded.isNotEmpty() && (isSameSource (recorded, use.source) || holdsPictureOf (image, use)))
                    give (use, use.name);
            });

            // Data of unknown origin was shared by every element of its name when it was
            // embedded, and may be all that is left of each picture whose file is gone (or that
            // has no path): all of those keep the name. A picture with a file takes it only
            // when none of them names it.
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
                if (use.hasFile() && recordedSource (images.getChildWithName (use.name)).isEmpty())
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
        template <typename Step>
        void forEachWaiting (Step step)
        {
            for (auto& use : uses)
                if (use.given.isEmpty())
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

    for (int i = images.getNumChildren(); --i >= 0;)
    {
        const auto image = images.getChild (i);
        const auto found = renamed.find (image.getType().toString());

        if (found == renamed.end())
            continue;

        const auto validName = found->second;
        images.removeChild (i, nullptr);

        if (images.getChildWithName (validName).isValid())
            continue;

        juce::ValueTree renamed (validName);
        renamed.copyPropertiesAndChildrenFrom (image, nullptr);
        images.addChild (renamed, i, nullptr);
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
