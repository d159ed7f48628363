// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/VisualEQ/VisualEQComponent.h"
#include "canvas/VisualEQ/VisualEQOpenGLRenderer.h"

#include <juce_opengl/juce_opengl.h>

namespace Velmora::GUI
{
    /** The visual EQ display that can draw itself through OpenGL instead of in software,
        switched at run time. Off at construction. While OpenGL draws, the software paint does
        nothing; everything else (options, handles, mouse, timer) is the display's own.
        Message thread.
    */
    class VisualEQComponentGL : public VisualEQComponent
    {
    public:
        VisualEQComponentGL();
        ~VisualEQComponentGL() override;

        /** Attaches the context, with the renderer, to this display. Nothing when already on. */
        void enableOpenGL();

        /** Detaches renderer and context; the display paints in software again. Nothing when
            already off. */
        void disableOpenGL();

        void setUseOpenGL (bool shouldUseOpenGL);
        bool isOpenGLEnabled() const noexcept { return openGLEnabled; }

        VisualEQOpenGLRenderer& getRenderer() noexcept { return renderer; }
        juce::OpenGLContext& getContext() noexcept { return context; }

        void paint (juce::Graphics&) override;

    private:
        juce::OpenGLContext context;
        VisualEQOpenGLRenderer renderer { *this };
        bool openGLEnabled = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQComponentGL)
    };
}
