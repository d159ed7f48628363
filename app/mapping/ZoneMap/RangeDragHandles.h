// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The edge handles of a zone: plain strips that pass their mouse presses, drags and releases
    to the zone through three callbacks. `KeyRangeDrag` moves a key-range end (left-right
    resize cursor), `VelRangeDrag` a velocity-range end (up-down resize cursor).
*/
class RangeDragHandle : public juce::Component
{
public:
    using Callback = std::function<void (RangeDragHandle&, const juce::MouseEvent&)>;

    RangeDragHandle (juce::MouseCursor::StandardCursorType cursor, Callback down, Callback drag, Callback up);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    Callback onDown, onDrag, onUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeDragHandle)
};

class KeyRangeDrag final : public RangeDragHandle
{
public:
    KeyRangeDrag (Callback down, Callback drag, Callback up);
};

class VelRangeDrag final : public RangeDragHandle
{
public:
    VelRangeDrag (Callback down, Callback drag, Callback up);
};
