// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Startup/ProgramShutdown.h"

#include "shell/MainWindow.h"

void shutDownProgram (std::unique_ptr<MainWindow>& mainWindow)
{
    mainWindow = nullptr;

    // After the window: deleting it ends its drags, and the copies of what they showed are
    // what is left to delete.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
}
