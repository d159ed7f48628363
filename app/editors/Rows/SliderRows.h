// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/WheelAfterClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The slider rows of the program's property panels. Each binds a framework value (usually a
    project-tree property made with the undo manager, so every drag is an undoable change that
    joins the current transaction) and follows changes of that value made elsewhere.
    The mouse wheel scrolls the panel unless the row's slider has been clicked (WheelAfterClick).
    Message thread only. */

/** A slider row bound to a value. The property is written only when the user moves the slider,
    never when the row is shown: a row over an absent property adds nothing to the project. */
class BoundSliderPropertyComponent : public juce::SliderPropertyComponent,
                                     private juce::Value::Listener,
                                     private juce::Slider::Listener
{
public:
    BoundSliderPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                  double rangeMin, double rangeMax, double interval,
                                  double skewFactor, bool symmetricSkew);
    ~BoundSliderPropertyComponent() override;

    void refresh() override;
    void setValue (double newValue) override;
    double getValue() const override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    void valueChanged (juce::Value&) override { refresh(); }
    void sliderValueChanged (juce::Slider*) override;

    juce::Value value;
    WheelAfterClick wheel { slider };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundSliderPropertyComponent)
};

/** A plain horizontal slider with a thumb and a unit text after the number ("-6.0dB"; put a
    blank into the unit for "-6.0 dB"). */
class ThumbSliderPropertyComponent : public BoundSliderPropertyComponent
{
public:
    ThumbSliderPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                  double rangeMin, double rangeMax, double interval,
                                  double skewFactor, bool symmetricSkew, juce::String unit);
};

/** The framework's bar-style slider row (the number written inside the bar, no unit). */
class BlockSliderPropertyComponent : public BoundSliderPropertyComponent
{
public:
    using BoundSliderPropertyComponent::BoundSliderPropertyComponent;
};

/** A two-thumb range slider over a minimum and a maximum value; its text reads "36 to 72".
    The thumbs follow the values; a value is written only when the user moves its own thumb,
    so showing a row (over absent, out-of-range or textual numbers) changes nothing. */
class TwoValueSliderPropertyComponent : public juce::PropertyComponent,
                                        private juce::Value::Listener,
                                        private juce::Slider::Listener
{
public:
    TwoValueSliderPropertyComponent (const juce::Value& minValue, const juce::Value& maxValue,
                                     const juce::String& name, double rangeMin, double rangeMax,
                                     double interval, double skewFactor, bool symmetricSkew);
    ~TwoValueSliderPropertyComponent() override;

    /** Sets both thumbs from the two values (an absent one shows the range's end), without
        notification. */
    void refresh() override;

    double getMinValue() const { return slider.getMinValue(); }
    double getMaxValue() const { return slider.getMaxValue(); }

    /** The text the slider shows: minimum, " to ", maximum. */
    juce::String getRangeText() const;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    void valueChanged (juce::Value&) override { refresh(); }
    void sliderValueChanged (juce::Slider*) override;

    juce::Slider slider;
    juce::Value minimum, maximum;
    double shownMin = 0.0, shownMax = 0.0;   ///< the thumbs as the values last placed them
    WheelAfterClick wheel { slider };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoValueSliderPropertyComponent)
};

/** An unbound 0-to-1 slider for the synth's hybrid mix; it starts at 0.5 whatever the engine
    holds and reports every move to `onMixChanged`. */
class HybridMixPropertyComponent : public juce::PropertyComponent
{
public:
    explicit HybridMixPropertyComponent (std::function<void (float)> onMixChanged);

    void refresh() override {}
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    std::function<void (float)> onMixChanged;
    juce::Slider slider;
    WheelAfterClick wheel { slider };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridMixPropertyComponent)
};
