// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the sample list: the sample's number (index + 1) and name, drawn highlighted
    while `selected`, with a right-click menu. Every click and menu choice becomes a call of
    its listener (the list) with the row's index. Message thread only.
*/
class SampleInfo : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rowClicked (int) {}
        virtual void rowCtrlClicked (int) {}
        virtual void rowShiftClicked (int) {}
        virtual void removeChosen (int) {}
        virtual void moveNoteRangeUpChosen (int) {}
        virtual void moveNoteRangeDownChosen (int) {}
        virtual void moveVelRangeUpChosen (int) {}
        virtual void moveVelRangeDownChosen (int) {}
        virtual void copySettingsChosen (int) {}
        virtual void pasteSettingsChosen (int) {}
        virtual void previewChosen (int) {}
    };

    /** Item ids of the row menu. */
    enum MenuItem : int
    {
        moveNoteRangeUp = 1, moveNoteRangeDown, moveVelRangeUp, moveVelRangeDown,
        previewSample, removeSample, copySettings, pasteSettings
    };

    SampleInfo (const juce::String& name, int sampleIndex);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** What choosing `item` in the row menu does (0, a dismissed menu, does nothing). */
    void menuItemChosen (int item);

    const juce::PopupMenu& getContextMenu() const noexcept { return contextMenu; }
    const juce::String& getSampleName() const noexcept     { return sampleName; }
    int getIndex() const noexcept                          { return index; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool selected = false;

private:
    juce::ListenerList<Listener> listeners;
    juce::PopupMenu contextMenu;
    juce::String sampleName;
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleInfo)
};
