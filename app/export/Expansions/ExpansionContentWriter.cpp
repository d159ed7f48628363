// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Expansions/ExpansionContentWriter.h"

#include "export/Expansions/ExpansionNames.h"

#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"
#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/RegularFileMedia.h"
#include "Utils/SafeXmlWriter.h"
#include "Utils/Utf8.h"

namespace
{
    // A name taken this often by other files is a folder nobody should copy into any more.
    constexpr int maxNameNumber = 9999;
}

// One writer belongs to one pack folder, and its table of copies and list of problems grow over
// all the calls made on it. Presets and skins take the same path: the tree is checked, copied in
// depth, each file it names is brought into the pack while its path is rewritten, and the XML is
// written last.
ExpansionContentWriter::ExpansionContentWriter (const juce::File& packFolder) : pack (packFolder)
{
}

const juce::Array<juce::Identifier>& ExpansionContentWriter::getImagePathProperties()
{
    // repointImages looks at these properties and no others, so an image path kept under a new
    // property must be listed here to travel with the pack.
    static const juce::Array<juce::Identifier> properties { IDs::bgImagePath,  IDs::stripImagePath, IDs::staticImagePath,
                                                           IDs::onImagePath,  IDs::offImagePath,   IDs::faderImagePath,
                                                           IDs::drumImagePath };
    return properties;
}

bool ExpansionContentWriter::isWritable (const juce::ValueTree& tree, const juce::String& what,
                                         const Velmora::FileSizeLimits::Kind& kind)
{
    const auto xml = tree.createXml();
    // createXml gives null for an invalid tree, which is then reported like any refused one.
    const auto checked = xml != nullptr ? SafeXml::checkWritable (*xml, kind) : juce::Result::fail ("it is no tree");

    if (checked.wasOk())
        return true;

    problems.addIfNotAlreadyThere (what + " was not added: " + checked.getErrorMessage() + ". Nothing of it was written.");
    return false;
}

bool ExpansionContentWriter::addPreset (const juce::ValueTree& preset)
{
    // Checked before its name is used or a sample copied: a preset the pack's reader would
    // refuse leaves nothing in the pack.
    if (! isWritable (preset, "The preset " + Velmora::Utf8::quoted (preset.getProperty (IDs::presetName, "Preset").toString()),
                      Velmora::FileSizeLimits::presetFiles))
        return false;

    const auto presetName = preset.getProperty (IDs::presetName, "Preset").toString();

    if (! pack.isDirectory())
    {
        problems.addIfNotAlreadyThere ("The expansion folder " + pack.getFullPathName() + " no longer exists.");
        return false;
    }

    // A plain assignment would share the project's data, because a ValueTree is only a handle, and
    // the new paths would land in the project itself.
    auto copy = preset.createCopy();
    const auto samples = pack.getChildFile (Expansion::k_samplesFolder);
    auto complete = true;

    // Samples are the grandchildren of the preset, one level below its layers. The loop variables
    // are handles, so edits through them reach the copy. repointFile stands to the left of && so
    // that it still runs after a failure, and each sample that cannot be copied gets its own
    // problem line.
    for (auto layer : copy)
        for (auto sample : layer)
            complete = repointFile (sample, IDs::sampleFilePath, samples) && complete;

    if (! complete)
    {
        problems.addIfNotAlreadyThere ("The preset \"" + presetName + "\" was not added: a sample it uses could not be copied.");
        return false;
    }

    const auto presets = pack.getChildFile (Expansion::k_presetsFolder);
    return ensureFolder (presets) && writeTree (copy, presets.getChildFile (ExpansionNames::presetFileName (preset)),
                                                 Velmora::FileSizeLimits::presetFiles);
}

bool ExpansionContentWriter::addGuiSkin (const juce::ValueTree& gui)
{
    if (! pack.isDirectory())
    {
        problems.addIfNotAlreadyThere ("The expansion folder " + pack.getFullPathName() + " no longer exists.");
        return false;
    }

    // Comes before any image is copied, so a refused skin leaves nothing in the pack.
    if (! isWritable (gui, "The GUI skin", Velmora::FileSizeLimits::skinFiles))
        return false;

    const auto guiFolder = pack.getChildFile (Expansion::k_guiFolder);
    const auto images = guiFolder.getChildFile (Expansion::k_guiImagesFolder);
    auto copy = gui.createCopy();

    if (! repointImages (copy, images))
    {
        problems.addIfNotAlreadyThere ("The GUI skin was not added: an image it uses could not be copied.");
        return false;
    }

    return ensureFolder (guiFolder) && writeTree (copy, guiFolder.getChildFile (Expansion::k_guiSkinFile), Velmora::FileSizeLimits::skinFiles);
}

// Walks the tree from the node downwards. Nodes are passed by value but are handles, so the edits
// reach the copy made by addGuiSkin. As with samples, one failure does not stop the walk, it only
// makes the result false.
bool ExpansionContentWriter::repointImages (juce::ValueTree node, const juce::File& folder)
{
    auto complete = true;

    for (const auto& property : getImagePathProperties())
        complete = repointFile (node, property, folder) && complete;

    for (auto child : node)
        complete = repointImages (child, folder) && complete;

    return complete;
}

bool ExpansionContentWriter::repointFile (juce::ValueTree node, const juce::Identifier& property, const juce::File& folder)
{
    const auto path = node.getProperty (property).toString();

    // True means that nothing stands in the way of writing the tree, not that a file was copied. A
    // missing property reads as an empty text and ends here as well.
    if (path.isEmpty())
        return true;

    // A path that names no file here (another machine's, or a file gone) stays as it is.
    const auto source = Velmora::Platform::resolveStoredPath (path);

    if (! Velmora::Platform::isRegularFile (source))
        return true;

    // The folder is made only once there is a file to put in it, so a preset without samples
    // creates no Samples folder.
    if (! ensureFolder (folder))
        return false;

    const auto target = copyInto (folder, source);

    if (target == juce::File())
        return false;

    // No undo manager is passed, since the node belongs to a copy that is dropped after writing.
    node.setProperty (property, target.getFullPathName(), nullptr);
    return true;
}

juce::File ExpansionContentWriter::copyInto (const juce::File& folder, const juce::File& source)
{
    const auto key = source.getFullPathName();

    // A source met before is answered from the table, without comparing or copying its content
    // again.
    if (const auto found = copies.find (key); found != copies.end())
        return found->second;

    auto target = folder.getChildFile (source.getFileName());

    // Tries kick.wav, kick_2.wav, kick_3.wav and so on, until a name is free or its file already
    // holds the same content. Each pass tests the name chosen by the pass before, so with the
    // limit of 9999 the last one tried is kick_9999.wav: the next number, 10000, gives up.
    for (int number = 2; target.exists(); ++number)
    {
        if (Velmora::Platform::haveIdenticalContent (target, source))
        {
            copies[key] = target;
            return target;
        }

        if (number > maxNameNumber)
        {
            problems.addIfNotAlreadyThere ("Could not find a free name for " + source.getFileName() + " in " + folder.getFullPathName() + ".");
            // The empty File is the failure signal that repointFile tests for.
            return {};
        }

        target = folder.getChildFile (source.getFileNameWithoutExtension() + "_" + juce::String (number)
                                      + source.getFileExtension());
    }

    // Streamed, never held whole in memory: a sample may be as large as the disk allows.
    if (! Velmora::Platform::copyRegularFile (source, target))
    {
        problems.addIfNotAlreadyThere ("Could not copy " + source.getFullPathName() + " to " + target.getFullPathName() + ".");
        return {};
    }

    // Noted only after the copy succeeded, so a source that failed is tried again the next time it
    // is met.
    copies[key] = target;
    return target;
}

bool ExpansionContentWriter::ensureFolder (const juce::File& folder)
{
    // createDirectory makes missing parents too. addGuiSkin depends on this, since the images
    // folder inside the GUI folder is asked for before the GUI folder itself.
    if (folder.isDirectory() || folder.createDirectory().wasOk())
        return true;

    problems.addIfNotAlreadyThere ("Could not create the folder " + folder.getFullPathName() + ".");
    return false;
}

bool ExpansionContentWriter::writeTree (const juce::ValueTree& tree, const juce::File& file,
                                        const Velmora::FileSizeLimits::Kind& kind)
{
    const auto written = SafeXml::writeTree (tree, file, kind);

    if (written.wasOk())
        return true;

    problems.addIfNotAlreadyThere ("Could not write " + file.getFullPathName() + ". " + written.getErrorMessage());
    return false;
}

juce::Result ExpansionContentWriter::writeBanner (Expansion& pack, const juce::File& banner)
{
    const auto image = Velmora::Platform::loadImage (banner);

    if (! image.isValid())
        return juce::Result::ok();

    const auto target = pack.expansionFolder.getChildFile (Expansion::k_bannerFile);
    // Encoded in memory first, so the final size is known and can be checked before banner.png is
    // touched.
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return juce::Result::fail ("Could not write the banner to " + target.getFullPathName() + ".");

    // Read as any image is, under the images' limit: a picture that the PNG form makes larger
    // than that would never show again.
    constexpr Velmora::FileSizeLimits::Kind banners { Velmora::FileSizeLimits::image, "images", "Choose a smaller picture as the banner" };

    if (const auto fits = Velmora::Platform::checkSizeToWrite (png.getDataSize(), banners); fits.failed())
        return juce::Result::fail ("Nothing was written to " + target.getFullPathName() + " (a file there stays as it was): "
                                   + fits.getErrorMessage() + ".");

    if (const auto written = Velmora::FileReplacement::replace (target, png.getData(), png.getDataSize()); written.failed())
        return juce::Result::fail ("Could not write the banner to " + target.getFullPathName() + ": " + written.getErrorMessage());

    // Set last, so the pack shows the new picture only once it is on disk.
    pack.bannerImage = image;
    return juce::Result::ok();
}
