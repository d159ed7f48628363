// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/FreeNameCopy.h"

#include "Utils/FileReplacement.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"

namespace Velmora::Platform
{
namespace
{
    /** The entry `name` directly inside `folder`, taken literally (File::getChildFile reads a
        name beginning with "~" as a home folder). */
    juce::File literalChild (const juce::File& folder, const juce::String& name)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
    }

    /** How often a copy looks for the next free name when each one it took was taken before
        the copy could have it: another account at work in the folder, which may go on. */
    constexpr int mostNamesTried = 100;

    /** A copy's failure, as a sentence that names the file copied before the reason. */
    FreeNameCopy failed (const juce::File& source, const juce::Result& why)
    {
        auto reason = why.getErrorMessage();

        if (reason.startsWith ("Could not "))
            reason = "could not " + reason.substring (10);

        return { juce::Result::fail ("Could not copy " + source.getFullPathName() + ": " + reason), {} };
    }
}

juce::File freeChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension)
{
    auto candidate = literalChild (folder, stem + extension);

    if (! isItem (candidate))
        return candidate;

    // The framework's rule: a name ending in "(n)" counts on in brackets; a name ending in a
    // digit gets "_" before the number, so "Piano_C3" becomes "Piano_C3_2", never the
    // "Piano_C32" that reads as another note.
    auto prefix = stem;
    int number = 1;
    bool inBrackets = false;

    if (prefix.trim().endsWithChar (')'))
    {
        inBrackets = true;
        const auto open = prefix.lastIndexOfChar ('(');
        const auto close = prefix.lastIndexOfChar (')');

        if (open > 0 && close > open && prefix.substring (open + 1, close).containsOnly ("0123456789"))
        {
            number = prefix.substring (open + 1, close).getIntValue();
            prefix = prefix.substring (0, open);
        }
    }

    const auto endsInDigit = [] (const juce::String& text) { return juce::CharacterFunctions::isDigit (text.getLastCharacter()); };
    const auto longest = getLongestNameIn (folder);

    do
    {
        ++number;
        const auto numbered = inBrackets ? "(" + juce::String (number) + ")" : juce::String (number);
        const auto fixedBytes = numbered.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8();
        juce::String separator (! inBrackets && endsInDigit (prefix) ? "_" : "");
        auto kept = prefix;

        // A name as long as the folder takes: the stem gives up its last whole characters
        // for the number, which then follows a "_", so the cut text and the number never
        // read as one word or note name ("Piano_C3" cut short never becomes "Piano_C2").
        if (kept.getNumBytesAsUTF8() + separator.getNumBytesAsUTF8() + fixedBytes > longest)
        {
            separator = inBrackets ? "" : "_";
            const auto reserved = fixedBytes + separator.getNumBytesAsUTF8();
            kept = firstBytesOf (prefix, longest > reserved ? longest - reserved : 0);
        }

        candidate = literalChild (folder, kept + separator + numbered + extension);
    }
    while (isItem (candidate));

    return candidate;
}

FreeNameCopy copyToFreeName (const juce::File& source, const juce::File& folder)
{
    const auto in = openRegularFile (source);

    if (in == nullptr)
        return { juce::Result::fail ("Could not read " + source.getFullPathName() + ": it is no file that can be read."), {} };

    const auto length = in->getTotalLength();
    juce::HeapBlock<char> block (1 << 16);

    for (int attempt = 0; attempt < mostNamesTried; ++attempt)
    {
        const auto name = freeChildFile (folder, source.getFileNameWithoutExtension(), source.getFileExtension());
        FileReplacement::StagedFile staged (name, FileReplacement::Replacing::nothing);

        // Taken since it was found free: the next one.
        if (staged.getStatus().failed() && isItem (name))
            continue;

        if (staged.getStatus().failed())
            return failed (source, staged.getStatus());

        if (! in->setPosition (0))
            return { juce::Result::fail ("Could not read " + source.getFullPathName() + "."), {} };

        juce::int64 copied = 0;

        for (int got; (got = in->read (block, 1 << 16)) > 0; copied += got)
            if (auto written = staged.write (block, (size_t) got); written.failed())
                return failed (source, written);

        if (! in->readsOk() || copied != length)
            return { juce::Result::fail ("Could not read " + source.getFullPathName() + " whole ("
                                         + (in->readsOk() ? "it changed as it was read)." : "a read failed).")),
                     {} };

        const auto made = staged.commit();

        if (made.wasOk())
            return { made, name };

        if (! isItem (name))
            return failed (source, made);
    }

    return { juce::Result::fail ("Could not copy " + source.getFullPathName() + " into " + folder.getFullPathName() + ": each of "
                                 + juce::String (mostNamesTried) + " free names found there was taken before the copy could have it."),
             {} };
}
}
