// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The framework's logger inside a plug-in module. Left alone, the framework prints every
    logged line to the standard error of the host; a plug-in must say nothing there. While an
    instance exists, the lines go to the plug-in's step log instead (a trace file), one line
    each.

    Each template's module holds one, alive while the module is loaded (the framework is
    linked into every module, so this is that module's logger, not the host's). Lines may come
    from any thread except the audio thread, which logs nothing.
*/
class PluginTraceLogger final : public juce::Logger
{
public:
    /** Becomes the framework's logger (of this module). */
    PluginTraceLogger();

    /** Stops being the logger, when it still is. */
    ~PluginTraceLogger() override;

    void logMessage (const juce::String& message) override;

    JUCE_DECLARE_NON_COPYABLE (PluginTraceLogger)
};
