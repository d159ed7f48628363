// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The licence texts the EULA builder starts from. Their placeholders ("[Year]",
    "[Company Name]") stay for the user to fill in. */
namespace EulaTemplates
{
    enum Id { standardCommercial = 1, openSource = 2, custom = 3 };

    /** The template of a combo-box id; an empty text for any other id. */
    juce::String get (int id);

    /** The names shown in the template combo box, in id order from 1. */
    juce::StringArray getNames();
}
