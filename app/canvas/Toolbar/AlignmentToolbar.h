// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Design/AlignmentActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The strip of thirteen icon buttons shown above the GUI designer: six alignment buttons, two
    distribution buttons, four stacking-order buttons and "Save as Template".

    The toolbar changes nothing itself: a click reports the button's action to `onAction`, which
    the hub sets to apply it to the canvas's selection (the same actions as the Edit menu's
    "Align / Order" items). Buttons are 28 x 28 px, 32 px apart, with 44 px and a separator line
    between the groups. Message thread only; owned by the hub.
*/
class AlignmentToolbar : public juce::Component
{
public:
    using ActionType = AlignmentActions::ActionType;

    AlignmentToolbar();
    ~AlignmentToolbar() override;

    /** Raised with the button's action on every click; nothing happens while it is empty. */
    std::function<void (ActionType)> onAction;

    /** The buttons in the order of the actions (1 to 13). */
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    juce::DrawableButton& getButton (int index) const { return *buttons[(size_t) index]; }

    /** The x positions of the group separators drawn between the buttons. */
    static std::vector<int> getSeparatorPositions();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addButton (const juce::String& tooltip, ActionType type, std::unique_ptr<juce::Drawable> icon);

    std::vector<std::unique_ptr<juce::DrawableButton>> buttons;

    /** The number of buttons up to the end of each group (alignment, distribution, order). */
    static constexpr int groupEnds[] = { 6, 8, 12 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlignmentToolbar)
};
