// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/MainComponent.h"

namespace Velmora::Testing
{
    /** Every page of the program with the name its navigation entry shows: what the at-rest
        test and benchmark walk through. */
    struct ProgramPage
    {
        int page;
        const char* name;
    };

    inline constexpr ProgramPage programPages[] = {
        { MainComponent::homePage, "Home" },           { MainComponent::guiDesignerPage, "GUI Designer" },
        { MainComponent::sampleEditorPage, "Sample Editor" }, { MainComponent::fxEditorPage, "FX Editor" },
        { MainComponent::synthEditorPage, "Synth Editor" }, { MainComponent::expansionsPage, "Expansions" },
        { MainComponent::playgroundPage, "Playground" }, { MainComponent::marketplacePage, "Marketplace" },
        { MainComponent::settingsPage, "Settings" },
    };
}
