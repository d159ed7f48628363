// SPDX-License-Identifier: GPL-3.0-or-later
// Checks a node's properties against a table: saved files carry the names, their order, the
// kind each value is stored as and the value itself.
#pragma once

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace Velmora::Testing
{
    enum class Kind { Int, Double, Bool, Text };

    struct Property
    {
        const char* name;
        Kind kind;
        juce::var value;   ///< void: any value of that kind (generated ids)
    };

    inline Kind kindOf (const juce::var& value)
    {
        if (value.isInt())    return Kind::Int;
        if (value.isDouble()) return Kind::Double;
        if (value.isBool())   return Kind::Bool;
        return Kind::Text;
    }

    inline void expectProperties (const juce::ValueTree& node, const std::vector<Property>& expected)
    {
        ASSERT_EQ (node.getNumProperties(), (int) expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& p = expected[i];
            SCOPED_TRACE (p.name);
            EXPECT_EQ (node.getPropertyName ((int) i).toString(), p.name);
            const auto& actual = node[p.name];
            EXPECT_TRUE (kindOf (actual) == p.kind);

            if (p.value.isVoid())
                continue;

            if (p.kind == Kind::Double)
                EXPECT_EQ ((double) actual, (double) p.value);
            else
                EXPECT_EQ (actual.toString(), p.value.toString());
        }
    }
}
