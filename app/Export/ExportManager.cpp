// SPDX-License-Identifier: GPL-3.0-or-later
#include "Export/ExportManager.h"

#include "Export/ExportOptions.h"

// Owns the report and the options from construction on, so the getters can return references; the
// destructor is defined here because deleting ExportOptions needs its full definition.
ExportManager::ExportManager()
    : memoryLog (std::make_unique<VMemoryLog>()),
      options (std::make_unique<ExportOptions>())
{
}

ExportManager::~ExportManager() = default;

void ExportManager::log (const juce::String& text)
{
    memoryLog->message (logUnit, text);
}
