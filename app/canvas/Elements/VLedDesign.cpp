// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Elements/VLedDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Draws a round lamp straight from its node. updateLed copies the lit flag, the colour and the
    // index into members and paint works from those copies alone, so a change in the node becomes
    // visible only after the next updateLed. The constructor, resized and the header's update and
    // placedByCanvas hooks all go through that one method.
    DesignElement::Traits ledTraits()
    {
        return { ElementKind::led,
                 "LED Actions:",
                 { { DesignElement::actionDuplicate, "Duplicate LED" },
                   { DesignElement::actionRemove, "Remove LED" } },
                 "Moving LED" };
    }

    /** Each of red, green and blue divided (darker) or its distance to 255 divided (brighter) by 1.6. */
    juce::Colour scaled (juce::Colour c, bool brighter)
    {
        const auto channel = [brighter] (juce::uint8 v)
        {
            // For pure red, darker gives 255 / 1.6 = 159 for red and leaves green and blue at 0;
            // brighter leaves red at 255 and lifts the other two to 255 - 159.375, rounded to 96.
            // Both formulas stay within 0 to 255, so the cast cannot wrap.
            return (juce::uint8) juce::roundToInt (brighter ? 255.0f - (255.0f - (float) v) / 1.6f : (float) v / 1.6f);
        };

        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }
}

VLedDesign::VLedDesign (const juce::ValueTree& ledNode)
    : DesignElement (ledNode, ledTraits())
{
    updateLed();
}

VLedDesign::~VLedDesign() = default;

std::unique_ptr<DesignElement> VLedDesign::make (const juce::ValueTree& node, GUIView&)
{
    return std::make_unique<VLedDesign> (node);
}

juce::Colour VLedDesign::colourFor (const juce::String& text)
{
    if (text == "red")    return juce::Colour (0xffff0000);
    if (text == "green")  return juce::Colour (0xff008000);
    if (text == "blue")   return juce::Colour (0xff0000ff);
    if (text == "yellow") return juce::Colour (0xffffff00);
    if (text == "orange") return juce::Colour (0xffffa500);
    return juce::Colour (0xff7fff00);
}

void VLedDesign::updateLed()
{
    isOn = TreeValues::getBool (node, IDs::isOn);
    lampColour = colourFor (TreeValues::getString (node, IDs::ledColour, "chartreuse"));
    copiedCompIndex = TreeValues::getInt (node, IDs::compIndex);
    repaint();
}

void VLedDesign::resized()
{
    updateLed();
}

void VLedDesign::paint (juce::Graphics& g)
{
    const auto base = isOn ? lampColour : juce::Colour (0xff8b0000);
    // A margin of 2 pixels on each side; below 4 pixels the size stops at 0 instead of turning
    // negative.
    const auto outer = juce::Rectangle<float> (2.0f, 2.0f, juce::jmax (0.0f, (float) getWidth() - 4.0f),
                                               juce::jmax (0.0f, (float) getHeight() - 4.0f));
    g.setColour (scaled (base, false));
    g.fillEllipse (outer);

    const auto rim = 0.15f * outer.getWidth();
    // The rim is 15 % of the width on all four sides: an outer circle of 40 by 40 has a rim of 6
    // and an inner circle of 28. In a flat lamp of 40 by 10 the vertical rim is held at 5, so the
    // inner height ends at 0 and not below.
    const auto inner = outer.reduced (juce::jmin (rim, outer.getWidth() / 2.0f), juce::jmin (rim, outer.getHeight() / 2.0f));
    g.setColour (base);
    g.fillEllipse (inner);

    if (isOn)
    {
        g.setColour (scaled (base, true).withAlpha (0.8f));
        // The highlight is half as wide and high as the inner circle, so 28 becomes 14.
        g.fillEllipse (inner.reduced (inner.getWidth() / 4.0f, inner.getHeight() / 4.0f));
    }

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (outer, 1.0f);
}

void VLedDesign::sendDuplicateRequest (int compIndex)
{
    // No one listens to an LED: the canvas is asked itself.
    if (auto* canvas = findCanvas())
        canvas->duplicateRequested (compIndex);
}
