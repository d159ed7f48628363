// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/SliderRows.h"

#include <limits>
#include <utility>

namespace
{
    /** The stored number, or NaN while the property is absent, so that only a user's move of
        the slider writes it: showing a row never adds a property to the project. */
    double storedValueOrNaN (const juce::Value& value)
    {
        const auto stored = value.getValue();
        // Only a missing value is void; a stored 0 comes back as 0.
        return stored.isVoid() ? std::numeric_limits<double>::quiet_NaN() : static_cast<double> (stored);
    }
}

//==============================================================================
BoundSliderPropertyComponent::BoundSliderPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                                            double rangeMin, double rangeMax, double interval,
                                                            double skewFactor, bool symmetricSkew)
    : juce::SliderPropertyComponent (name, rangeMin, rangeMax, interval, skewFactor, symmetricSkew),
      value (valueToControl)
{
    // The slider is filled before either listener is attached, so building the row cannot be
    // mistaken for a user's move.
    refresh();
    value.addListener (this);
    slider.addListener (this);
}

BoundSliderPropertyComponent::~BoundSliderPropertyComponent()
{
    // The slider belongs to the base class and outlives this part of the object, so it must let go
    // of the listener here.
    slider.removeListener (this);
    value.removeListener (this);
}

// Reads the value directly and not through `getValue`, whose NaN must not reach the slider: an
// absent property becomes 0, limited to the range. Without a notification the limited number is
// not written back, so a stored 250 in a range of 0 to 200 shows as 200 and stays 250.
void BoundSliderPropertyComponent::refresh()
{
    slider.setValue (static_cast<double> (value.getValue()), juce::dontSendNotification);
}

double BoundSliderPropertyComponent::getValue() const
{
    return storedValueOrNaN (value);
}

void BoundSliderPropertyComponent::setValue (double newValue)
{
    value = newValue;
}

// Also as a listener: a row owner may take the slider's onValueChange for itself.
void BoundSliderPropertyComponent::sliderValueChanged (juce::Slider*)
{
    // NaN differs from every number, so the first move over an absent property is written even if
    // it ends on 0. The comparison also keeps a move that reaches both this listener and the
    // slider's own callback from being written twice.
    if (getValue() != slider.getValue())
        setValue (slider.getValue());
}

//==============================================================================
ThumbSliderPropertyComponent::ThumbSliderPropertyComponent (const juce::Value& valueToControl, const juce::String& name,
                                                            double rangeMin, double rangeMax, double interval,
                                                            double skewFactor, bool symmetricSkew, juce::String unit)
    : BoundSliderPropertyComponent (valueToControl, name, rangeMin, rangeMax, interval, skewFactor, symmetricSkew)
{
    // The framework's slider row starts out in the bar style, which the block row keeps; only this
    // row changes it.
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextValueSuffix (unit);
}

//==============================================================================
TwoValueSliderPropertyComponent::TwoValueSliderPropertyComponent (const juce::Value& minValue, const juce::Value& maxValue,
                                                                  const juce::String& name, double rangeMin, double rangeMax,
                                                                  double interval, double skewFactor, bool symmetricSkew)
    : juce::PropertyComponent (name, 25),
      slider (juce::Slider::TwoValueHorizontal, juce::Slider::TextBoxLeft),
      minimum (minValue),
      maximum (maxValue)
{
    addAndMakeVisible (slider);
    // The range has to be set before `refresh`, which reads the slider's limits to clamp the
    // values and to stand in for absent ones.
    slider.setRange (rangeMin, rangeMax, interval);
    slider.setSkewFactor (skewFactor, symmetricSkew);
    slider.setTextBoxIsEditable (false);
    // The number passed in is ignored, because the text box has to describe both thumbs at once.
    // Such a text could not be read back as one number, hence the box is not editable.
    slider.textFromValueFunction = [this] (double) { return getRangeText(); };

    // The thumbs are not bound to the values: the framework's binding writes its clamped
    // numbers back into the values as soon as it is made.
    refresh();
    minimum.addListener (this);
    maximum.addListener (this);
    slider.addListener (this);
}

TwoValueSliderPropertyComponent::~TwoValueSliderPropertyComponent()
{
    slider.removeListener (this);
    minimum.removeListener (this);
    maximum.removeListener (this);
}

void TwoValueSliderPropertyComponent::refresh()
{
    const auto read = [] (const juce::Value& value, double fallback)
    {
        const auto stored = value.getValue();
        return stored.isVoid() ? fallback : static_cast<double> (stored);
    };

    // With a range of 0 to 127, a stored 200 places the upper thumb at 127 and an absent minimum
    // places the lower one at 0; neither value is changed.
    const auto low = slider.getMinimum(), high = slider.getMaximum();
    auto newMin = juce::jlimit (low, high, read (minimum, low));
    auto newMax = juce::jlimit (low, high, read (maximum, high));

    // Values stored the wrong way round, such as 80 and 40, are swapped for display only, since
    // the thumbs need the smaller number first.
    if (newMax < newMin)
        std::swap (newMin, newMax);

    slider.setMinAndMaxValues (newMin, newMax, juce::dontSendNotification);
    // Read back from the slider because it snaps to the interval: with a step of 1, 36.4 becomes
    // 36. Remembering 36.4 would make an untouched thumb look moved.
    shownMin = slider.getMinValue();
    shownMax = slider.getMaxValue();
    slider.updateText();
}

void TwoValueSliderPropertyComponent::sliderValueChanged (juce::Slider*)
{
    // Only the thumb that moved writes its value.
    const auto newMin = slider.getMinValue(), newMax = slider.getMaxValue();
    // With 36 and 72 shown, dragging the lower thumb to 40 sets only `minMoved`, so 40 goes to
    // `minimum` and `maximum` is left alone, even where its stored number was clamped for display.
    // The new positions are remembered before anything is written.
    const auto minMoved = newMin != shownMin, maxMoved = newMax != shownMax;
    shownMin = newMin;
    shownMax = newMax;

    if (minMoved)
        minimum = newMin;

    if (maxMoved)
        maximum = newMax;

    slider.updateText();
}

juce::String TwoValueSliderPropertyComponent::getRangeText() const
{
    return juce::String (slider.getMinValue()) + " to " + juce::String (slider.getMaxValue());
}

//==============================================================================
HybridMixPropertyComponent::HybridMixPropertyComponent (std::function<void (float)> callback)
    : juce::PropertyComponent ("Hybrid Mix (Synth)", 34),
      onMixChanged (std::move (callback))
{
    addAndMakeVisible (slider);
    slider.setRange (0.0, 1.0, 0.001);
    // Set silently and before the callback is installed, so the starting position is not reported
    // as a move.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        // Calling an empty std::function throws, so a row made without a callback simply reports
        // nothing.
        if (onMixChanged)
            onMixChanged (static_cast<float> (slider.getValue()));
    };
}

// The look and feel decides where a row's content goes beside its label; the slider takes that
// area less 6 pixels on each side.
void HybridMixPropertyComponent::resized()
{
    // reduced() never gives a negative size.
    slider.setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this).reduced (6));
}
