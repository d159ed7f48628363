// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/SampleList/SampleInfo.h"

/** The sample list of the mapping page: a 30-pixel header ("#", "File Name") above a
    scrolling column of 30-pixel rows, one per sample name the page gives it. It touches no
    data: every row event becomes a notification of its own listener (the page). A lasso
    dragged over the list (from the header or from among the rows) asks the page to toggle
    each row it crosses. A shift-click on a row is reported as a click: the page, seeing shift
    held, extends its selection to the row. Message thread only.
*/
class SampleList : public juce::Component,
                   private SampleInfo::Listener
{
public:
    static constexpr int rowHeight = 30, headerHeight = 30;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sampleClicked (int sampleIndex) = 0;
        virtual void removeSampleRequested (int sampleIndex) = 0;
        virtual void moveSampleUpRequested (int sampleIndex) = 0;
        virtual void moveSampleDownRequested (int sampleIndex) = 0;
        virtual void copySampleSettingsRequested (int sampleIndex) = 0;
        virtual void pasteSampleSettingsRequested (int sampleIndex) = 0;
        virtual void toggleSampleRequested (int sampleIndex) = 0;
    };

    /** The scrolled surface holding the rows; lassos that start on it or on a row end here. */
    class SampleContainer : public juce::Component
    {
    public:
        explicit SampleContainer (SampleList& owner) : list (owner) {}

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        SampleList& list;
    };

    SampleList();
    ~SampleList() override;

    /** Replaces every row: one per name, numbered from 1. */
    void setSamples (const juce::StringArray& names);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The rows, whose `selected` flags the page sets. */
    juce::OwnedArray<SampleInfo>& getRows() noexcept { return rows; }
    SampleContainer& getContainer() noexcept         { return container; }
    juce::Viewport& getViewport() noexcept           { return viewport; }
    bool isSelecting() const noexcept                { return selecting; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void rowClicked (int index) override;
    void rowCtrlClicked (int index) override;
    void rowShiftClicked (int index) override;
    void removeChosen (int index) override;
    void moveNoteRangeUpChosen (int index) override;
    void moveNoteRangeDownChosen (int index) override;
    void copySettingsChosen (int index) override;
    void pasteSettingsChosen (int index) override;
    void previewChosen (int index) override;

    /** The lasso in list coordinates, from any component's mouse events. */
    void beginLasso (juce::Point<int> listPosition);
    void dragLasso (juce::Point<int> listPosition);
    void endLasso();

    juce::ListenerList<Listener> listeners;
    juce::Viewport viewport;
    SampleContainer container { *this };
    juce::OwnedArray<SampleInfo> rows;

    bool selecting = false;
    juce::Point<int> lassoStart, lassoEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleList)
};
