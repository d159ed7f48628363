// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

namespace Velmora::Testing
{
    /** Counts what a window paints: a transparent component laid over the whole of `content`,
        which the framework paints (last, over everything) whenever any part of the window
        beneath it is painted. It takes no mouse clicks and stays above its siblings.

        Each paint's region is kept, so a test can name what was repainted (`describe`).
        Message thread.
    */
    class PaintCounter final : public juce::Component,
                               private juce::ComponentListener
    {
    public:
        explicit PaintCounter (juce::Component& contentToWatch) : content (contentToWatch)
        {
            setInterceptsMouseClicks (false, false);
            setAlwaysOnTop (true);
            content.addAndMakeVisible (this);
            setBounds (content.getLocalBounds());
            content.addComponentListener (this);
        }

        ~PaintCounter() override
        {
            content.removeComponentListener (this);
            content.removeChildComponent (this);
        }

        void paint (juce::Graphics& g) override
        {
            ++paints;
            regions.add (g.getClipBounds());
        }

        int getPaints() const noexcept { return paints; }

        /** Whether a paint since the last reset covered all of `area` (in the content's
            coordinates). */
        bool hasPaintedAll (juce::Rectangle<int> area) const
        {
            juce::RectangleList<int> painted;

            for (const auto& region : regions)
                painted.add (region);

            return painted.containsRectangle (area.getIntersection (getLocalBounds()));
        }

        void reset()
        {
            paints = 0;
            regions.clear();
        }

        /** For each painted region, the chain of components (outermost first) under its centre. */
        juce::StringArray describe() const
        {
            juce::StringArray lines;

            for (const auto& region : regions)
            {
                juce::StringArray chain;

                for (auto* c = content.getComponentAt (region.getCentre()); c != nullptr && c != &content; c = c->getParentComponent())
                    chain.insert (0, nameOf (*c));

                lines.addIfNotAlreadyThere (region.toString() + ": " + chain.joinIntoString (" > "));
            }

            return lines;
        }

    private:
        static juce::String nameOf (juce::Component& c)
        {
            const juce::String type (typeid (c).name());
            return c.getName().isNotEmpty() ? type + " \"" + c.getName() + "\"" : type;
        }

        void componentMovedOrResized (juce::Component&, bool, bool) override { setBounds (content.getLocalBounds()); }

        juce::Component& content;
        int paints = 0;
        juce::Array<juce::Rectangle<int>> regions;
    };
}
