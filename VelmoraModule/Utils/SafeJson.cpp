// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/SafeJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace SafeJson
{
namespace
{
/** Builds the value as nlohmann-json reports it, container by container. */
class Builder
{
public:
    bool null()                  { return add (juce::var()); }
    bool boolean (bool value)    { return add (value); }
    bool string (std::string& s) { return add (juce::String::fromUTF8 (s.data(), (int) s.size())); }

    // The parser sends only negative whole numbers here; 5 arrives at number_unsigned, -5 here.
    // Both narrow to int when the value fits, so a small number has the same type whatever its
    // sign.
    bool number_integer (std::int64_t value)
    {
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return add ((int) value);

        return add ((juce::int64) value);
    }

    bool number_unsigned (std::uint64_t value)
    {
        if (value <= (std::uint64_t) std::numeric_limits<int>::max())
            return add ((int) value);

        if (value <= (std::uint64_t) std::numeric_limits<juce::int64>::max())
            return add ((juce::int64) value);

        // Above the int64 range a double is the only numeric form left, and low digits may be
        // lost: 18446744073709551615 becomes 18446744073709551616.
        return add ((double) value);
    }

    bool number_float (double value, const std::string&)
    {
        if (! std::isfinite (value))
            return fail ("a number is out of range");

        return add (value);
    }

    bool binary (nlohmann::json::binary_t&) { return fail ("binary values are not JSON"); }

    bool start_object (std::size_t) { return open (juce::var (new juce::DynamicObject())); }
    bool start_array (std::size_t)  { return open (juce::var (juce::Array<juce::var>())); }
    bool end_object()               { return close(); }
    bool end_array()                { return close(); }

    bool key (std::string& name)
    {
        if (name.empty())
            return fail ("an object has an empty key");

        // Held in the frame until its value reaches add(). A nested object has a frame of its own,
        // so its keys leave this one alone.
        stack.back().key = juce::String::fromUTF8 (name.data(), (int) name.size());
        return true;
    }

    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the tag.
        return fail (juce::String (e.what()).fromFirstOccurrenceOf ("] ", false, false));
    }

    juce::var root;
    juce::String error;

private:
    struct Frame
    {
        juce::var container;
        juce::String key;
    };

    // Returning false from an event stops the parser. The first reason is kept.
    bool fail (const juce::String& why)
    {
        if (error.isEmpty())
            error = why;

        return false;
    }

    bool add (juce::var value)
    {
        // With no container open, the value is the document itself.
        if (stack.empty())
        {
            root = std::move (value);
            return true;
        }

        auto& frame = stack.back();

        // Both branches change the container held in the frame, not a copy. A repeated key
        // replaces the earlier value: {"a":1,"a":2} leaves 2.
        if (auto* array = frame.container.getArray())
            array->add (std::move (value));
        else if (auto* object = frame.container.getDynamicObject())
            object->setProperty (juce::Identifier (frame.key), std::move (value));

        return true;
    }

    bool open (juce::var container)
    {
        // Tested before the push, so 256 open containers are accepted and the 257th is refused.
        if ((int) stack.size() >= maxDepth)
            return fail ("arrays and objects are nested deeper than " + juce::String (maxDepth) + " levels");

        stack.push_back ({ std::move (container), {} });
        return true;
    }

    // A container joins its parent only when complete. The frame must be popped before add(),
    // which then sees the parent on top, or an empty stack for the root: in [[1]] the inner array
    // is added to the outer, which then becomes root.
    bool close()
    {
        auto finished = std::move (stack.back().container);
        stack.pop_back();
        return add (std::move (finished));
    }

    std::vector<Frame> stack;
};
}

juce::Result parse (const void* data, size_t sizeInBytes, juce::var& result)
{
    // Cleared first, so that every failing return below leaves it void.
    result = juce::var();
    const auto* begin = static_cast<const char*> (data);

    if (begin == nullptr || sizeInBytes == 0)
        return juce::Result::fail ("the text is empty");

    Builder builder;
    bool ok = false;

    try
    {
        ok = nlohmann::json::sax_parse (begin, begin + sizeInBytes, &builder);
    }
    catch (const std::exception& e)
    {
        builder.error = e.what();
    }

    if (! ok)
        return juce::Result::fail (builder.error.isNotEmpty() ? builder.error : juce::String ("not valid JSON"));

    result = std::move (builder.root);
    return juce::Result::ok();
}

juce::Result parse (const juce::String& text, juce::var& result)
{
    const auto* utf8 = text.toRawUTF8();
    // The length is in bytes, not characters.
    return parse (utf8, std::strlen (utf8), result);
}
}
