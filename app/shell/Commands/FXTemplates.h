// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

class GuiDesignerPage;

/** The ready-made effect faces of the "FX Templates" menu: for each, a title label, linked
    knobs, at most one button and an output fader, placed on the current design. */
namespace FXTemplates
{
    /** The template names, in menu order. */
    juce::StringArray getNames();

    /** Adds the named template's controls through the designer (never removing anything);
        returns false, adding nothing, for a name that is no template. */
    bool addControls (GuiDesignerPage& designer, const juce::String& name);
}
