// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Toolbar/AlignmentToolbar.h"

#include <algorithm>

namespace
{
    // The steps run from left edge to left edge, so buttons lie 32 - 28 = 4 px apart within a
    // group and 44 - 28 = 16 px apart between groups.
    constexpr int buttonSize = 28, buttonStep = 32, groupStep = 44;
    const juce::Colour iconColour { 0xffffffff };

    /** Icons are drawn in a 24-unit square: reference lines 2.2 units thick, other lines 1.6. */
    struct Icon
    {
        // Sorted by how they are painted: fills without an outline, lines stroked at lineWidth,
        // thickLines at 2.2 units.
        juce::Path fills, lines, thickLines;
        float lineWidth = 1.6f;

        // Wraps each path in a drawable of its own and adds an unpainted frame, giving a composite
        // the caller owns.
        std::unique_ptr<juce::Drawable> make() const
        {
            auto icon = std::make_unique<juce::DrawableComposite>();

            auto add = [&icon] (const juce::Path& path, bool filled, float stroke)
            {
                auto part = std::make_unique<juce::DrawablePath>();
                part->setPath (path);
                // Stroked parts get a transparent fill because a drawable shape is otherwise
                // filled with black, which would blacken the inside of outlined rectangles.
                part->setFill (filled ? juce::FillType (iconColour) : juce::FillType (juce::Colours::transparentBlack));
                part->setStrokeFill (iconColour);
                part->setStrokeType (juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                // The composite deletes its children, so ownership passes to it here and the
                // pointer is released instead of freed.
                icon->addAndMakeVisible (part.release());
            };

            // Later children lie above earlier ones, so strokes stay visible where they cross a
            // filled block. A stroke of zero width draws nothing.
            add (fills, true, 0.0f);
            add (lines, false, lineWidth);
            add (thickLines, false, 2.2f);

            // A fixed 24-unit frame, so every icon scales alike.
            auto frame = std::make_unique<juce::DrawablePath>();
            juce::Path square;
            square.addRectangle (0.0f, 0.0f, 24.0f, 24.0f);
            frame->setPath (square);
            frame->setFill (juce::Colours::transparentBlack);
            icon->addAndMakeVisible (frame.release());
            icon->setBoundingBox (juce::Parallelogram<float> ({ 0.0f, 0.0f, 24.0f, 24.0f }));
            return icon;
        }
    };

    // Starts a sub-path of its own, so several lines can share one path without being joined up.
    void line (juce::Path& p, float x1, float y1, float x2, float y2)
    {
        p.startNewSubPath (x1, y1);
        p.lineTo (x2, y2);
    }

    void arrow (juce::Path& p, float x, float fromY, float toY)
    {
        line (p, x, fromY, x, toY);
        // Y grows downwards, so the barbs of an upward arrow start below its tip: from 14 to 4
        // they run from y 7 up to 4.
        const auto head = toY < fromY ? 3.0f : -3.0f;
        line (p, x - 3.0f, toY + head, x, toY);
        line (p, x, toY, x + 3.0f, toY + head);
    }

    // Draws the symbol for one action into the three paths and turns them into a drawable. A value
    // without a case here gives an icon with nothing visible in it.
    std::unique_ptr<juce::Drawable> makeIcon (AlignmentToolbar::ActionType type)
    {
        using A = AlignmentToolbar::ActionType;
        Icon icon;

        switch (type)
        {
            case A::alignLeft:
                line (icon.thickLines, 4.0f, 3.0f, 4.0f, 21.0f);
                icon.fills.addRectangle (6.0f, 6.0f, 14.0f, 4.0f);
                icon.fills.addRectangle (6.0f, 14.0f, 9.0f, 4.0f);
                break;
            case A::alignCenterHorizontally:
                line (icon.thickLines, 12.0f, 3.0f, 12.0f, 21.0f);
                // Both bars share the middle of the reference line: 5 + 14 / 2 and 7.5 + 9 / 2 are
                // both 12.
                icon.fills.addRectangle (5.0f, 6.0f, 14.0f, 4.0f);
                icon.fills.addRectangle (7.5f, 14.0f, 9.0f, 4.0f);
                break;
            case A::alignRight:
                line (icon.thickLines, 20.0f, 3.0f, 20.0f, 21.0f);
                icon.fills.addRectangle (4.0f, 6.0f, 14.0f, 4.0f);
                icon.fills.addRectangle (9.0f, 14.0f, 9.0f, 4.0f);
                break;
            case A::alignTop:
                line (icon.thickLines, 3.0f, 4.0f, 21.0f, 4.0f);
                icon.fills.addRectangle (6.0f, 6.0f, 4.0f, 14.0f);
                icon.fills.addRectangle (14.0f, 6.0f, 4.0f, 9.0f);
                break;
            case A::alignCenterVertically:
                line (icon.thickLines, 3.0f, 12.0f, 21.0f, 12.0f);
                icon.fills.addRectangle (6.0f, 5.0f, 4.0f, 14.0f);
                icon.fills.addRectangle (14.0f, 7.5f, 4.0f, 9.0f);
                break;
            case A::alignBottom:
                line (icon.thickLines, 3.0f, 20.0f, 21.0f, 20.0f);
                icon.fills.addRectangle (6.0f, 4.0f, 4.0f, 14.0f);
                icon.fills.addRectangle (14.0f, 9.0f, 4.0f, 9.0f);
                break;
            case A::distributeHorizontally:
                line (icon.lines, 2.0f, 12.0f, 22.0f, 12.0f);
                // Blocks 3 units wide starting at 3, 10.5 and 18 leave equal gaps of 4.5 units,
                // with the middle one centred on 12.
                for (const auto x : { 3.0f, 10.5f, 18.0f })
                    icon.fills.addRectangle (x, 7.0f, 3.0f, 10.0f);
                break;
            case A::distributeVertically:
                line (icon.lines, 12.0f, 2.0f, 12.0f, 22.0f);
                for (const auto y : { 3.0f, 10.5f, 18.0f })
                    icon.fills.addRectangle (7.0f, y, 10.0f, 3.0f);
                break;
            case A::bringToFront:
            case A::bringForward:
            case A::sendToBack:
            case A::sendBackward:
            {
                // The four order actions share two overlapping squares; this flag turns the arrow
                // up for the front pair and down for the back pair.
                const auto front = type == A::bringToFront || type == A::bringForward;
                icon.lines.addRectangle (3.0f, 3.0f, 11.0f, 11.0f);
                icon.fills.addRectangle (8.0f, 8.0f, 11.0f, 11.0f);

                // A short bar at the top or bottom tells the all-the-way actions from bringForward
                // and sendBackward, which have the arrow alone.
                if (type == A::bringToFront || type == A::sendToBack)
                    line (icon.lines, 17.0f, front ? 2.0f : 22.0f, 23.0f, front ? 2.0f : 22.0f);

                arrow (icon.lines, 21.0f, front ? 14.0f : 4.0f, front ? 4.0f : 14.0f);
                break;
            }
            case A::saveAsTemplate:
                icon.lineWidth = 1.8f;
                icon.lines.addRoundedRectangle (3.0f, 3.0f, 18.0f, 18.0f, 3.0f);
                for (const auto y : { 8.0f, 12.0f, 16.0f })
                    line (icon.lines, 7.0f, y, 17.0f, y);
                break;
        }

        return icon.make();
    }
}

AlignmentToolbar::AlignmentToolbar()
{
    // Relies on the action values running from 1 to 13 in button order: button index i carries
    // action i + 1, and groupEnds counts buttons the same way.
    for (int action = 1; action <= 13; ++action)
    {
        const auto type = static_cast<ActionType> (action);
        addButton (AlignmentActions::getActionName (action), type, makeIcon (type));
    }
}

AlignmentToolbar::~AlignmentToolbar() = default;

void AlignmentToolbar::addButton (const juce::String& tooltip, ActionType type, std::unique_ptr<juce::Drawable> icon)
{
    auto button = std::make_unique<juce::DrawableButton> (tooltip, juce::DrawableButton::ImageOnButtonBackground);
    // The button makes its own copies of the images, so the icon may be destroyed when this method
    // returns.
    button->setImages (icon.get());
    button->setTooltip (tooltip);
    button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xff3a3a3a));
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff4a4a4a));
    // onAction is looked up at the time of the click, so it can be set or replaced after
    // construction. Capturing this works because the toolbar owns the button and so outlives its
    // handler.
    button->onClick = [this, type]
    {
        if (onAction)
            onAction (type);
    };

    // Adding a child by reference does not hand over ownership; the vector keeps the button alive,
    // and its address stays the same when the vector grows.
    addAndMakeVisible (*button);
    buttons.push_back (std::move (button));
}

// Static and built from the spacing constants alone, so the result depends on neither the
// toolbar's size nor its buttons.
std::vector<int> AlignmentToolbar::getSeparatorPositions()
{
    std::vector<int> positions;
    int x = 0;

    // Stops at 12 because nothing follows the thirteenth button, so no separator can come after
    // it.
    for (int i = 1; i <= 12; ++i)
    {
        if (std::find (std::begin (groupEnds), std::end (groupEnds), i) != std::end (groupEnds))
        {
            positions.push_back (x + 30);
            x += groupStep;
        }
        else
        {
            x += buttonStep;
        }
    }

    return positions;
}

void AlignmentToolbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (juce::Colour (0xff4a4a4a));

    // Separators keep 4 px clear at top and bottom; the lower limit of 0 avoids a negative height
    // in a strip less than 8 px high.
    for (const auto x : getSeparatorPositions())
        g.fillRect (x, 4, 1, juce::jmax (0, getHeight() - 8));
}

// Lays the buttons out from the left at fixed steps and ignores the width. Button 7 lands at 4 + 5
// * 32 + 44 = 208 and button 13 at 424, so the whole row needs 452 px.
void AlignmentToolbar::resized()
{
    const auto y = (getHeight() - buttonSize) / 2;
    int x = 4;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setBounds (x, y, buttonSize, buttonSize);
        // groupEnds holds counts starting from 1, so the index is shifted before the search.
        const auto number = (int) i + 1;
        x += std::find (std::begin (groupEnds), std::end (groupEnds), number) != std::end (groupEnds) ? groupStep : buttonStep;
    }
}
