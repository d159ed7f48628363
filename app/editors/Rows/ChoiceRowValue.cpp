// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/ChoiceRowValue.h"

namespace
{
    // Booleans count as numbers, so a stored true can match a choice of 1.
    bool isNumber (const juce::var& v)
    {
        return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
    }

    /** A text that is one number and nothing else ("0.0", "12", " -3 "). */
    bool readsAsNumber (const juce::var& v, double& number)
    {
        if (isNumber (v))
        {
            number = (double) v;
            return true;
        }

        if (! v.isString())
            return false;

        const auto text = v.toString().trim();

        // getDoubleValue would read "12 dB" as 12 and plain words as 0, so text with other
        // characters is turned away first.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
            return false;

        number = text.getDoubleValue();
        return true;
    }

    class GuardedChoiceSource final : public juce::Value::ValueSource,
                                      private juce::Value::Listener
    {
    public:
        GuardedChoiceSource (const juce::Value& valueToGuard, const juce::Array<juce::var>& choices)
            : inner (valueToGuard), choiceValues (choices)
        {
            inner.addListener (this);
        }

        ~GuardedChoiceSource() override { inner.removeListener (this); }

        juce::var getValue() const override
        {
            const auto stored = inner.getValue();

            // An exact match of type and value goes first, so a choice that is merely numerically
            // equal cannot take its place.
            for (const auto& choice : choiceValues)
                if (choice.equalsWithSameType (stored))
                    return choice;

            // A number stored in another form than the choices' ("0.0" for 0, 12.0 for 12).
            double number = 0.0;

            // With choices 0 and 1, a stored "0.0" reads as 0.0 and returns the choice's own 0,
            // whose type the row can match. Reading leaves the stored text untouched.
            if (readsAsNumber (stored, number))
                for (const auto& choice : choiceValues)
                    if (isNumber (choice) && (double) choice == number)
                        return choice;

            return stored;
        }

        void setValue (const juce::var& newValue) override
        {
            // The row found no choice for the property: nothing was chosen.
            if (newValue.isVoid())
            {
                // The stored value stays; the message makes listeners read it again.
                sendChangeMessage (false);
                return;
            }

            // Assigning a var writes through to the source that `inner` shares; it does not rebind
            // `inner`.
            inner = newValue;
        }

    private:
        void valueChanged (juce::Value&) override { sendChangeMessage (false); }

        juce::Value inner;
        // A copy, so the source does not depend on the caller's array after guard returns.
        const juce::Array<juce::var> choiceValues;

        JUCE_DECLARE_NON_COPYABLE (GuardedChoiceSource)
    };
}

juce::Value ChoiceRowValue::guard (const juce::Value& value, const juce::Array<juce::var>& choiceValues)
{
    return juce::Value (new GuardedChoiceSource (value, choiceValues));
}
