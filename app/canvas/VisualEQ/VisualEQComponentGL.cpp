// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/VisualEQ/VisualEQComponentGL.h"

namespace Velmora::GUI
{
// Switches the display between software painting and an OpenGL context, with one flag deciding
// whether paint draws and whether attaching or detaching has work to do.
VisualEQComponentGL::VisualEQComponentGL() = default;

VisualEQComponentGL::~VisualEQComponentGL()
{
    disableOpenGL();
}

void VisualEQComponentGL::enableOpenGL()
{
    if (openGLEnabled)
        return;

    // The renderer goes first because a context accepts a renderer only while it is not attached.
    renderer.attachTo (context);
    context.attachTo (*this);
    openGLEnabled = true;
}

void VisualEQComponentGL::disableOpenGL()
{
    if (! openGLEnabled)
        return;

    renderer.detachFromContext();
    context.detach();
    openGLEnabled = false;
    repaint();
}

void VisualEQComponentGL::setUseOpenGL (bool shouldUseOpenGL)
{
    if (shouldUseOpenGL)
        enableOpenGL();
    else
        disableOpenGL();
}

void VisualEQComponentGL::paint (juce::Graphics& g)
{
    if (! openGLEnabled)
        paintSoftware (g);
}
}
