// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Design/AlignmentActions.h"

#include "Parameters/Identifiers.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace AlignmentActions
{
namespace
{
    /** An element's rectangle as the actions see it: a missing size reads as 100. */
    struct Placed
    {
        // A ValueTree is a handle to shared data: writing through this copy changes the design
        // itself.
        juce::ValueTree element;
        // Read once, before anything is written, so moving one element does not disturb the sums
        // for the next.
        int x, y, w, h;
    };

    // The short name wins when both are present: w = 60 with width = 200 gives 60. The 100 applies
    // only when neither is there.
    int sizeOf (const juce::ValueTree& element, const juce::Identifier& shortName, const juce::Identifier& longName)
    {
        if (element.hasProperty (shortName))
            return DesignCoordinates::get (element, shortName);

        return DesignCoordinates::get (element, longName, 100);
    }

    Placed placedElement (const juce::ValueTree& element)
    {
        return { element, DesignCoordinates::get (element, IDs::x), DesignCoordinates::get (element, IDs::y),
                 sizeOf (element, IDs::w, IDs::width), sizeOf (element, IDs::h, IDs::height) };
    }

    /** The union of the rectangles that have an area; the first one when none has. */
    juce::Rectangle<int> boundsOf (const std::vector<Placed>& placed)
    {
        std::optional<juce::Rectangle<int>> bounds;

        for (const auto& p : placed)
        {
            // An element without an area does not stretch the bounds, but align() still moves it
            // to them.
            if (p.w < 1 || p.h < 1)
                continue;

            const juce::Rectangle<int> r (p.x, p.y, p.w, p.h);
            bounds = bounds.has_value() ? bounds->getUnion (r) : r;
        }

        // `placed` must not be empty: the fallback is evaluated on every call, even when bounds
        // were found. perform() returns before this for an empty list.
        return bounds.value_or (juce::Rectangle<int> (placed.front().x, placed.front().y, placed.front().w, placed.front().h));
    }

    // The tree is taken by value because setProperty is not const while the callers hold const
    // elements; the copy refers to the same node. Each write goes through the undo manager.
    void setCoordinate (juce::ValueTree element, const juce::Identifier& name, int value)
    {
        element.setProperty (name, value, VUndoManager::get());
    }

    void align (const std::vector<Placed>& placed, ActionType action)
    {
        const auto b = boundsOf (placed);

        for (const auto& p : placed)
        {
            switch (action)
            {
                case ActionType::alignLeft:               setCoordinate (p.element, IDs::x, b.getX()); break;
                // Halves are whole numbers, cut off. Elements at x = 10, w = 50 and x = 100, w =
                // 31 have bounds from 10 to 131, width 121: the first goes to 60 + 10 - 25 = 45,
                // the second to 60 + 10 - 15 = 55.
                case ActionType::alignCenterHorizontally: setCoordinate (p.element, IDs::x, b.getWidth() / 2 + b.getX() - p.w / 2); break;
                case ActionType::alignRight:              setCoordinate (p.element, IDs::x, b.getWidth() + b.getX() - p.w); break;
                case ActionType::alignTop:                setCoordinate (p.element, IDs::y, b.getY()); break;
                case ActionType::alignCenterVertically:   setCoordinate (p.element, IDs::y, b.getHeight() / 2 + b.getY() - p.h / 2); break;
                case ActionType::alignBottom:             setCoordinate (p.element, IDs::y, b.getY() + b.getHeight() - p.h); break;
                default:                                  break;
            }
        }
    }

    /** Equal gaps between more than two elements, keeping the first and the last in place. */
    void distribute (std::vector<Placed> placed, bool horizontally)
    {
        if (placed.size() <= 2)
            return;

        const auto start = [horizontally] (const Placed& p) { return horizontally ? p.x : p.y; };
        const auto size = [horizontally] (const Placed& p) { return horizontally ? p.w : p.h; };

        // Works on its own copy of the list, so the order of the selection does not matter;
        // elements with the same start keep their order.
        std::stable_sort (placed.begin(), placed.end(), [&start] (const Placed& a, const Placed& b) { return start (a) < start (b); });

        const auto first = start (placed.front());
        const auto end = start (placed.back()) + size (placed.back());
        long long sum = 0;

        for (const auto& p : placed)
            sum += size (p);

        // Widths 20, 30 and 40 at x = 0, 35 and 110 span 150 and fill 90. The remaining 60 makes
        // two gaps of 30, so the elements go to 0, 50 and 110. If the elements need more than the
        // span, the gap is 0 and they are laid edge to edge from the first.
        const auto space = std::max (0LL, (long long) end - sum - first);
        const auto gap = (int) std::lround ((double) space / (double) (placed.size() - 1));
        auto pos = first;

        for (const auto& p : placed)
        {
            setCoordinate (p.element, horizontally ? IDs::x : IDs::y, pos);
            pos += size (p) + gap;
        }
    }

    /** Moves the elements at the given child positions (ascending) within the design. */
    void reorder (juce::ValueTree& design, const std::vector<int>& positions, ActionType action)
    {
        auto* undo = VUndoManager::get();
        const auto move = [&design, undo] (int from, int to) { design.moveChild (from, to, undo); };
        const auto last = [&design] { return design.getNumChildren() - 1; };

        switch (action)
        {
            case ActionType::bringToFront:
                // From the highest position down: moving a child to the end shifts only those
                // behind it, so the lower positions still name the right elements.
                for (auto p = positions.rbegin(); p != positions.rend(); ++p)
                    move (*p, last());
                break;

            case ActionType::sendToBack:
                // Ascending for the same reason: moving a child to 0 shifts only those before it,
                // and the higher positions stay valid.
                for (const auto p : positions)
                    move (p, 0);
                break;

            case ActionType::bringForward:
                // Descending, so neighbours do not swap with each other: positions 1 and 2 of five
                // children move 2 to 3, then 1 to 2, and keep their order.
                for (auto p = positions.rbegin(); p != positions.rend(); ++p)
                    move (*p, std::min (*p + 1, last()));
                break;

            case ActionType::sendBackward:
                // The mirror case, ascending. The floor of 0 matters because moveChild takes a
                // negative index to mean the end of the list.
                for (const auto p : positions)
                    move (p, std::max (p - 1, 0));
                break;

            default:
                break;
        }
    }

    void selectAgain (GuiDesignerPage::Canvas& canvas, const juce::Array<int>& selection)
    {
        for (const auto number : selection)
            canvas.selectComponent (number, true);
    }

    void refresh (GuiDesignerPage::Canvas& canvas)
    {
        canvas.updateCompIndices();
        canvas.refreshLayers();
        canvas.repaintCanvas();
    }
}

juce::String getActionName (int action)
{
    // The order is the numbering: action 7 is names[6], "Distribute Horizontally". It must agree
    // with ActionType, as perform() casts the same number to it.
    static const char* const names[] = { "Align Left", "Align Center Horizontally", "Align Right", "Align Top",
                                         "Align Center Vertically", "Align Bottom", "Distribute Horizontally",
                                         "Distribute Vertically", "Bring to Front", "Send to Back", "Bring Forward",
                                         "Send Backward", "Save as Template" };

    // Numbers outside 1 to 13 give an empty string, which perform() uses as its validity test.
    return action >= 1 && action <= (int) std::size (names) ? juce::String (names[action - 1]) : juce::String();
}

void perform (GuiDesignerPage* designer, int action)
{
    if (designer == nullptr)
        return;

    if (auto* canvas = designer->getCanvas())
        perform (*canvas, designer->getGuiTree(), action);
}

void perform (GuiDesignerPage::Canvas& canvas, juce::ValueTree design, int action)
{
    if (getActionName (action).isEmpty())
        return;

    const auto type = static_cast<ActionType> (action);

    // Handled before the selection is read and cleared, as the canvas saves its own selection.
    if (type == ActionType::saveAsTemplate)
    {
        canvas.saveSelectionAsTemplate();
        refresh (canvas);
        return;
    }

    auto selection = canvas.getSelection();

    // With nothing selected on the canvas, the design's selectedComp stands in; below 1 it names
    // no element.
    if (selection.isEmpty())
    {
        const auto selected = TreeValues::getInt (design, IDs::selectedComp);

        if (selected < 1)
            return;

        selection.add (selected);
    }

    // From here on every way out has to select again, or the user would lose the selection.
    canvas.deselectAll();

    // Relies on the numbering: aligning and distributing are 1 to 8, the order actions come after
    // them.
    const auto movesOnly = action <= (int) ActionType::distributeVertically;

    // A single element has nothing to be aligned with, but its place in the order can still
    // change.
    if (selection.size() == 1 && movesOnly)
    {
        selectAgain (canvas, selection);
        return;
    }

    std::vector<Placed> placed;
    std::vector<int> positions;

    for (const auto number : selection)
    {
        // Selection numbers count from 1 and children from 0, so number 3 is child 2. Numbers that
        // match no child are skipped.
        if (number < 1 || number > design.getNumChildren())
            continue;

        placed.push_back (placedElement (design.getChild (number - 1)));
        positions.push_back (number - 1);
    }

    if (placed.empty())
    {
        selectAgain (canvas, selection);
        return;
    }

    // Begun only after the early returns, so all the writes that follow are undone in one step
    // under the action's name.
    VUndoManager::newTransaction (getActionName (action));

    if (type == ActionType::distributeHorizontally || type == ActionType::distributeVertically)
    {
        distribute (placed, type == ActionType::distributeHorizontally);
    }
    else if (movesOnly)
    {
        align (placed, type);
    }
    else
    {
        // reorder() needs ascending positions, and the selection may come in any order.
        std::sort (positions.begin(), positions.end());
        reorder (design, positions, type);
    }

    selectAgain (canvas, selection);
    refresh (canvas);
}
}
