// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VelmorApplication.h"

#include "shell/MainComponent.h"
#include "shell/ProgramServices.h"
#include "shell/Startup/ProgramShutdown.h"
#include "shell/Startup/StartupLog.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/VUndoManager.h"

// The window does not exist yet at this point, so the finder looks it up at each call and gives
// null before it opens and after it is deleted.
VelmorApplication::VelmorApplication()
    : quitController ([this] { return mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr; },
                      [] { juce::JUCEApplication::quit(); })
{
}

void VelmorApplication::initialise (const juce::String&)
{
    writeStartupLog ("Main::initialise begin");

    // Only the desktop program keeps an undo history; the plug-ins share the module without one.
    VUndoManager::setHistoryEnabled (true);
    // Taken before the window is built and given back in shutdown.
    FontLibrary::addRef();
    writeStartupLog ("FontLibrary::addRef done");

    state = createGreenDefaultAppState();
    writeStartupLog ("createGreenDefaultAppState done");

    writeStartupLog ("MainWindow ctor begin");
    // Assigning the new window directly would build it before deleting an old one; emptying the
    // pointer first means two never exist together.
    mainWindow = nullptr;
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), state, makeProgramServices());
    writeStartupLog ("MainWindow ctor done");
}

void VelmorApplication::shutdown()
{
    // The window goes first, so the font library is still held while its components are deleted.
    shutDownProgram (mainWindow);
    FontLibrary::removeRef();
}

void VelmorApplication::systemRequestedQuit()
{
    quitController.systemRequestedQuit();
}
