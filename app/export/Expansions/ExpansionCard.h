// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Expansion;

/** One pack on the Expansions page: its banner (or a "No Image" placeholder), name, author and
    version, description, and the number of presets with the skin flag, drawn in the current
    theme palette, highlighted while selected.

    The card shows the pack it was built with; the page owns the card and rebuilds it whenever
    the manager's list changes, so the pack (owned by the manager) outlives it. Message thread.
*/
class ExpansionCard final : public juce::Component,
                            private ThemeChangeListener
{
public:
    ExpansionCard (Expansion* expansion, int index);
    ~ExpansionCard() override;

    /** Called with the card's index on a click and on a double-click. */
    std::function<void (int)> onClick, onDoubleClick;

    Expansion* getExpansion() const noexcept { return expansion; }
    int getIndex() const noexcept { return index; }

    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected);

    /** The texts of the rows, top to bottom, as they are drawn (read when the card is built). */
    const juce::StringArray& getTextRows() const noexcept { return textRows; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void themeChanged() override { repaint(); }
    void paintBanner (juce::Graphics&, juce::Rectangle<int> area) const;

    Expansion* expansion = nullptr;
    int index = 0;
    juce::StringArray textRows;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionCard)
};
