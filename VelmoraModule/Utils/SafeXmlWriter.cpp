// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/SafeXmlWriter.h"

#include "Utils/FileReplacement.h"
#include "Utils/LimitedOutputStream.h"
#include "Utils/RegularFile.h"
#include "Utils/SafeXml.h"
#include "Utils/Utf8.h"

#include <cstring>
#include <map>
#include <string>

namespace SafeXml
{
namespace
{
    /** A path longer than this shows its first and last elements only. */
    constexpr int maxElementsShown = 8;

    bool isAsciiNameStart (unsigned char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool isAsciiNameCharacter (unsigned char c) noexcept
    {
        return isAsciiNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    /** Whether the reader takes this valid UTF-8 text as the name of an element or of an
        attribute. Names of ASCII alone are decided here; for any other, expat's own tables
        decide, on a small document of that name alone. */
    bool isReadableName (const juce::String& name, bool isElement)
    {
        const auto* bytes = name.getCharPointer().getAddress();
        const auto size = std::strlen (bytes);
        bool asciiOnly = true;

        if (size == 0)
            return false;

        for (size_t i = 0; i < size; ++i)
        {
            const auto c = static_cast<unsigned char> (bytes[i]);

            if (c >= 0x80)
            {
                asciiOnly = false;
                continue;
            }

            // The reader carries element names that begin with a digit, "-" or "." (files the
            // program saved hold such names).
            const bool mayStand = i > 0 ? isAsciiNameCharacter (c)
                                        : isAsciiNameStart (c) || (isElement && isAsciiNameCharacter (c));

            if (! mayStand)
                return false;
        }

        if (asciiOnly)
            return true;

        // No ASCII character in the name can end the markup: the document holds that name only.
        return ! parse (isElement ? "<" + name + "/>" : "<a " + name + "=\"\"/>").failed();
    }

    bool isXmlCharacter (juce::uint32 c) noexcept
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff)
            || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
    }

    /** In valid UTF-8 text, the byte offset of the first character XML does not allow (a
        control character, U+FFFE, U+FFFF), or -1. */
    juce::int64 findCharacterOutsideXml (const juce::String& text, juce::uint32& character)
    {
        const auto* start = text.getCharPointer().getAddress();

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto* at = p.getAddress();
            character = (juce::uint32) p.getAndAdvance();

            if (! isXmlCharacter (character))
                return at - start;
        }

        return -1;
    }

    /** Why `text` cannot be written as an attribute value or text, or nothing. */
    juce::String problemWithText (const juce::String& text)
    {
        const auto checked = checkText (text);
        return checked.failed() ? checked.getErrorMessage() : juce::String();
    }

    /** Why `name` cannot be written as a name, or nothing. */
    juce::String problemWithName (const juce::String& name, bool isElement)
    {
        if (! Velmora::Utf8::isValid (name))
            return Velmora::Utf8::quoted (name) + " is not valid UTF-8 text";

        if (! isReadableName (name, isElement))
            return Velmora::Utf8::quoted (name) + " is no XML name";

        return {};
    }

    /** Walks the document in the order it is written and stops at the first text that the
        reader would not give back. Its recursion never goes deeper than `maxDepth` + 1. */
    class Walker
    {
    public:
        juce::String problem;

        bool visit (const juce::XmlElement& element, const juce::String& label)
        {
            if (const auto why = problemWithName (element.getTagName(), true); why.isNotEmpty())
                return fail ("the element name " + why + (path.isEmpty() ? juce::String() : " (in " + pathText() + ")"));

            path.add (label);
            const juce::ScopeGuard leave { [this] { path.remove (path.size() - 1); } };

            if (path.size() > maxDepth)
                return fail (describe (element) + " is nested deeper than " + juce::String (maxDepth) + " levels");

            if (element.getNumAttributes() > maxAttributes)
                return fail (describe (element) + " has more than " + juce::String (maxAttributes) + " attributes");

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto& name = element.getAttributeName (i);

                if (const auto why = problemWithName (name, false); why.isNotEmpty())
                    return fail ("the attribute name " + why + " (of " + describe (element) + ")");

                if (const auto why = problemWithText (element.getAttributeValue (i)); why.isNotEmpty())
                    return fail ("the attribute " + name + " of " + describe (element) + " " + why);
            }

            // Keyed by the names' bytes: a name that is not UTF-8 is never decoded.
            std::map<std::string, int> total, seen;

            for (const auto* child : element.getChildIterator())
                if (! child->isTextElement())
                    ++total[child->getTagName().toStdString()];

            for (const auto* child : element.getChildIterator())
            {
                if (child->isTextElement())
                {
                    if (const auto why = problemWithText (child->getText()); why.isNotEmpty())
                        return fail ("the text in " + describe (element) + " " + why);

                    continue;
                }

                const auto name = child->getTagName().toStdString();
                const auto position = ++seen[name];
                const auto shownName = Velmora::Utf8::quoted (child->getTagName()).unquoted();

                if (! visit (*child, total[name] > 1 ? shownName + " " + juce::String (position) : shownName))
                    return false;
            }

            return true;
        }

    private:
        bool fail (const juce::String& why)
        {
            problem = why;
            return false;
        }

        juce::String pathText() const
        {
            if (path.size() <= maxElementsShown)
                return path.joinIntoString (" > ");

            juce::StringArray shown;
            shown.addArray (path, 0, 3);
            shown.add ("...");
            shown.addArray (path, path.size() - (maxElementsShown - 4), maxElementsShown - 4);
            return shown.joinIntoString (" > ");
        }

        /** "SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET 2 > LAYER > SAMPLE 2)"; the element is
            the last of the path. */
        juce::String describe (const juce::XmlElement& element) const
        {
            const auto name = Velmora::Utf8::quoted (element.getTagName()).unquoted();
            return path.size() <= 1 ? name : name + " (" + pathText() + ")";
        }

        juce::StringArray path;
    };
}

juce::Result checkText (const juce::String& text)
{
    if (! Velmora::Utf8::isValid (text))
        return juce::Result::fail ("holds " + Velmora::Utf8::quoted (text) + ", which is not valid UTF-8 text");

    juce::uint32 character = 0;

    if (const auto at = findCharacterOutsideXml (text, character); at >= 0)
        return juce::Result::fail ("holds " + Velmora::Utf8::quoted (text, at) + ", whose character "
                                   + Velmora::Utf8::codePointName (character) + " XML does not allow");

    return juce::Result::ok();
}

juce::Result checkWritable (const juce::XmlElement& element)
{
    Walker walker;

    if (walker.visit (element, Velmora::Utf8::quoted (element.getTagName()).unquoted()))
        return juce::Result::ok();

    return juce::Result::fail (walker.problem);
}

juce::Result checkWritable (const juce::XmlElement& element, const Velmora::FileSizeLimits::Kind& kind,
                            const juce::XmlElement::TextFormat& format)
{
    if (const auto checked = checkWritable (element); checked.failed())
        return checked;

    // A limit of nothing passes nothing on: the text is only counted.
    juce::MemoryOutputStream nothing;
    Velmora::LimitedOutputStream counted (nothing, 0);
    element.writeTo (counted, format);
    return Velmora::Platform::checkSizeToWrite (counted.getBytesWritten(), kind);
}

juce::Result write (const juce::XmlElement& element, juce::MemoryOutputStream& out, const Velmora::FileSizeLimits::Kind& kind,
                    const juce::XmlElement::TextFormat& format)
{
    if (const auto checked = checkWritable (element); checked.failed())
        return checked;

    const auto start = out.getPosition();

    // Held no further than the reader of its kind reads: a text larger than that is counted to
    // its end, to say how large it would be, but never held whole.
    {
        Velmora::LimitedOutputStream limited (out, kind.limit);
        element.writeTo (limited, format);

        if (limited.isPastLimit())
            return Velmora::Platform::checkSizeToWrite (limited.getBytesWritten(), kind);
    }

    // The reader's own verdict on the text as written (nothing built of it: a tree beside the
    // text held a large project's size once more while it was saved).
    if (const auto read = check (static_cast<const char*> (out.getData()) + start, out.getDataSize() - (size_t) start); read.failed())
        return juce::Result::fail ("the text written does not read back as XML (" + read.getErrorMessage() + ")");

    return juce::Result::ok();
}

juce::Result writeFile (const juce::XmlElement& element, const juce::File& file, const Velmora::FileSizeLimits::Kind& kind,
                        const juce::XmlElement::TextFormat& format, juce::StringArray* notes)
{
    juce::MemoryOutputStream content;

    if (const auto written = write (element, content, kind, format); written.failed())
        return juce::Result::fail ("Nothing was written to " + file.getFullPathName() + " (a file there stays as it was): "
                                   + written.getErrorMessage() + ".");

    return Velmora::FileReplacement::replace (file, content.getData(), content.getDataSize(), notes);
}

juce::Result writeTree (const juce::ValueTree& tree, const juce::File& file, const Velmora::FileSizeLimits::Kind& kind,
                        juce::StringArray* notes)
{
    if (! tree.isValid())
        return juce::Result::fail ("There is nothing to write to " + file.getFullPathName() + ".");

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The tree to write to " + file.getFullPathName() + " could not be turned into XML.");

    return writeFile (*xml, file, kind, {}, notes);
}
}
