// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/PresetMetadata.h"
#include "Parameters/Identifiers.h"

namespace PresetMetadata
{
    namespace
    {
        // An absent property reads as a void var, whose text is empty, so missing and empty both
        // lead to the fallback. A text made of blanks is not empty and is returned as it stands.
        juce::String textOr (const juce::ValueTree& preset, const juce::Identifier& property, const juce::String& fallback)
        {
            const auto text = preset.getProperty (property).toString();
            return text.isEmpty() ? fallback : text;
        }

        juce::StringArray splitClean (const juce::String& text, const char* separators, bool lowerCase)
        {
            juce::StringArray tokens;
            // A separator inside double quotes does not split, and the quotes stay in the token:
            // the text "Big | Pads"|Bass gives "Big | Pads", still quoted, and Bass.
            tokens.addTokens (text, separators, "\"");

            juce::StringArray result;

            for (auto token : tokens)
                if (token = token.trim(); token.isNotEmpty())
                    result.addIfNotAlreadyThere (token, false);

            // Repeats are found as typed, before the case is folded: "Bass" and "bass" stay two
            // entries, which the browsers' own lists collapse.
            if (lowerCase)
                for (auto& token : result)
                    token = token.toLowerCase();

            return result;
        }
    }

    juce::String getListedCategory (const juce::ValueTree& preset)
    {
        return textOr (preset, IDs::presetCategory, factoryCategory);
    }

    juce::String getListedFolder (const juce::ValueTree& preset)
    {
        return textOr (preset, IDs::presetFolder, defaultFolder);
    }

    juce::StringArray parseUserList (const juce::String& text)
    {
        juce::StringArray items;

        // Duplicates are checked again here because tokens that differ as stored can match once
        // unquoted: Bass and "Bass" both stand for Bass.
        for (const auto& token : splitClean (text, "|", false))
            items.addIfNotAlreadyThere (unquoteUserListItem (token), false);

        // A stored pair of quotes with nothing between them passes splitClean as a token and
        // becomes empty only when unquoted.
        items.removeEmptyStrings();
        return items;
    }

    juce::String quoteUserListItem (const juce::String& item)
    {
        if (! item.containsAnyOf ("|\""))
            return item;

        // A doubled quote closes and reopens the group for the tokenizer in splitClean, so a "|"
        // after it is still protected.
        return "\"" + item.replace ("\"", "\"\"") + "\"";
    }

    juce::String unquoteUserListItem (const juce::String& token)
    {
        // The length test keeps a lone quote character, which both starts and ends with a quote,
        // from being taken for a quoted item.
        if (token.length() < 2 || ! token.startsWithChar ('"') || ! token.endsWithChar ('"'))
            return token;

        return token.substring (1, token.length() - 1).replace ("\"\"", "\"");
    }

    juce::StringArray getUserList (const juce::ValueTree& instrument, const juce::Identifier& property)
    {
        return parseUserList (instrument.getProperty (property).toString());
    }

    void addToUserList (juce::ValueTree instrument, const juce::Identifier& property, const juce::String& value)
    {
        const auto item = value.trim();
        auto list = getUserList (instrument, property);

        if (item.isEmpty() || item == allCategory || list.contains (item))
            return;

        list.add (item);

        juce::StringArray stored;

        // The whole text is rebuilt from the parsed items, so they must be quoted again before
        // joining.
        for (const auto& entry : list)
            stored.add (quoteUserListItem (entry));

        instrument.setProperty (property, stored.joinIntoString ("|"), nullptr);
    }

    juce::String makeUniqueName (juce::String base, const juce::StringArray& existing)
    {
        if (base.isEmpty())
            base = "Item";

        if (! existing.contains (base))
            return base;

        // The loop ends because the list is finite. With "Pad" and "Pad 2" taken, "Pad" becomes
        // "Pad 3".
        for (int n = 2;; ++n)
        {
            const auto candidate = base + " " + juce::String (n);

            if (! existing.contains (candidate))
                return candidate;
        }
    }
}

juce::StringArray parseTagList (const juce::String& text)
{
    return PresetMetadata::splitClean (text, ",;|", true);
}
