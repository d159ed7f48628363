// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/MainWindow.h"

#include "GUI/FontLibrary.h"
#include "Parameters/VUndoManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The desktop program: one resizable window whose content is the hub of every page. */
class VelmoraApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Velmora"; }
    const juce::String getApplicationVersion() override { return "2.5.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        // Only the desktop program keeps an undo history; the plug-ins share the module without one.
        VUndoManager::setHistoryEnabled (true);
        FontLibrary::addRef();
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        FontLibrary::removeRef();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (VelmoraApplication)
