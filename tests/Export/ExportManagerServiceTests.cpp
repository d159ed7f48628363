// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's export command reaches the export manager through the hub's export service.
#include "App/ShellRig.h"
#include "export/ExportManagerService.h"
#include "export/ExportOptions.h"
#include "export/ExportSettingsWindow.h"
#include "export/Forms/ExportDialog.h"
#include "shell/Layout/AppTopBar.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "playground/Playground.h"
#include "playground/Tester/PluginPanel.h"
#include "Support/InvalidUtf8.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ExportManagerServiceTests
{
using namespace Velmora::Testing;

TEST (ExportManagerService, TheHubsExportOpensTheSettingsOverTheHubPrefilledFromItsProject)
{
    auto state = createGreenDefaultAppState();
    // "Gamma" is set on the INSTRUMENT child and looked for again in the settings window's name
    // field, which ties the prefilled name to this project.
    InstrumentParameters (state.getChildWithName (IDs::INSTRUMENT)).setInstrumentName ("Gamma");

    ShellServices services;
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    // The services are moved into the rig, so the factory has to be set before this line. The hub
    // then hands out the service which that factory made, and the cast below gets back its
    // concrete type.
    ShellRig rig (state, std::move (services));
    auto& hub = rig.hub();

    auto* service = dynamic_cast<ExportManagerService*> (hub.getExportService());
    ASSERT_NE (service, nullptr);
    auto& manager = service->getManager();

    juce::Image screenshot (juce::Image::ARGB, 32, 32, true);
    service->showSettingsWindow (hub, state, screenshot);
    ASSERT_EQ (manager.getState(), ExportManager::settingsShown);
    auto* settings = manager.getSettingsWindow();
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (settings->isShowing());
    EXPECT_EQ (settings->getPluginName(), "Gamma");
    // The centre is tested, not the whole frame, so a settings window larger than the hub still
    // passes as long as it lies over it.
    EXPECT_TRUE (hub.getScreenBounds().contains (settings->getScreenBounds().getCentre()));
    EXPECT_EQ (manager.getOptions().screenshot->getWidth(), 32) << "the export keeps its own reference to the image";

    // A second command while the window is up does nothing.
    service->showSettingsWindow (hub, state, {});
    EXPECT_EQ (manager.getSettingsWindow(), settings);

    // The pointer is used again after the manager is idle, so this relies on the manager hiding
    // the window and keeping the object.
    settings->triggerButtonClick ("Cancel");
    EXPECT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }));
    EXPECT_FALSE (settings->isVisible());
}

TEST (ExportManagerService, ExportToPlaygroundShowsTheExportedPluginOnThePlaygroundPage)
{
    auto state = createGreenDefaultAppState();
    InstrumentParameters (state.getChildWithName (IDs::INSTRUMENT)).setInstrumentName ("Gamma");

    // Set by the factory when the hub makes its page. The hub's side owns the page through the
    // returned unique_ptr, so the pointer must not be used after the rig is gone.
    Playground* playground = nullptr;
    ShellServices services;
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    services.makePlayground = [&playground]
    {
        auto page = std::make_unique<Playground> (std::make_unique<FakeFileChooser>());
        playground = page.get();
        return page;
    };
    ShellRig rig (state, std::move (services));
    auto& hub = rig.hub();
    auto& manager = dynamic_cast<ExportManagerService&> (*hub.getExportService()).getManager();

    hub.launchExportDialog();
    auto* settings = manager.getSettingsWindow();
    ASSERT_NE (settings, nullptr);
    // Index 1 is the effect type, seen at the end as "Type: FX". The synchronous notification runs
    // the box's listeners before the button is pressed.
    settings->getPluginTypeBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    // The outer spaces must be trimmed on the way: " Gamma FX " goes in and "Loaded: Gamma FX"
    // comes out.
    settings->getTextEditor ("Plugin Name")->setText (" Gamma FX ");
    settings->triggerButtonClick ("Export to Playground");

    ASSERT_TRUE (pumpUntil ([&] { return manager.getState() == ExportManager::idle; }));
    EXPECT_FALSE (settings->isVisible());
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::playgroundPage);
    ASSERT_NE (playground, nullptr);
    EXPECT_EQ (playground->getTester().getStatus(), "Loaded: Gamma FX");
    EXPECT_EQ (playground->getTester().getInfo(), "Type: FX");

    const auto report = manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (report.contains ("Export to Playground"));
    EXPECT_TRUE (report.contains ("Plugin sent to Playground: Gamma FX"));

    // A manager that knows no Playground says so in its report.
    ExportManager alone;
    // With nullptr this manager has no hub to hand the plug-in to. The run must still come back to
    // idle, with the error line in the log.
    alone.beginExport (nullptr, state, {});
    ASSERT_NE (alone.getSettingsWindow(), nullptr);
    alone.getSettingsWindow()->triggerButtonClick ("Export to Playground");
    ASSERT_TRUE (pumpUntil ([&] { return alone.getState() == ExportManager::idle; }));
    EXPECT_TRUE (alone.getMemoryLog().getBuffer().contains ("Error: Could not find MainComponent for Playground export"));
}

TEST (ExportManagerService, TheFileMenusExportFormItemAndABareTopBarOpenTheExportFormOverTheHubsProject)
{
    auto state = createGreenDefaultAppState();
    InstrumentParameters (state.getChildWithName (IDs::INSTRUMENT)).setInstrumentName ("Gamma");

    ShellServices services;
    services.makeExportService = [] { return std::make_unique<ExportManagerService>(); };
    ShellRig rig (state, std::move (services));
    auto& hub = rig.hub();

    // Walks the top level windows from the last to the first for a dialog whose content is an
    // ExportDialog. A pair of nulls means there is none, so the same lambda serves both to wait
    // for the form and to fetch it.
    const auto findForm = []
    {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* form = dynamic_cast<ExportDialog*> (window->getContentComponent()))
                    return std::pair<juce::DialogWindow*, ExportDialog*> { window, form };

        return std::pair<juce::DialogWindow*, ExportDialog*> { nullptr, nullptr };
    };

    // A failing ASSERT in here returns from this lambda alone, so the second route is still tried
    // after the first has failed.
    const auto openThrough = [&] (const char* label, const std::function<void()>& open)
    {
        SCOPED_TRACE (label);
        open();
        ASSERT_TRUE (pumpUntil ([&] { return findForm().second != nullptr; }));
        auto [window, form] = findForm();
        EXPECT_EQ (window->getName(), "Export Plugin");
        EXPECT_EQ (form->getWidth(), ExportDialog::defaultWidth);
        EXPECT_EQ (form->getHeight(), ExportDialog::defaultHeight);
        EXPECT_EQ (form->getNameEditor().getText(), "Gamma");
        EXPECT_FALSE (window->isCurrentlyModal (false)) << "the form opens modal windows of its own";

        // While it is open, asking again brings it forward instead of opening a second one.
        hub.launchExportForm();
        // The condition cannot come true, so the pump uses up its whole limit and gives an
        // unwanted second form time to appear before the count.
        pumpUntil ([] { return false; }, 5);
        int forms = 0;

        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* other = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                forms += dynamic_cast<ExportDialog*> (other->getContentComponent()) != nullptr ? 1 : 0;

        EXPECT_EQ (forms, 1);

        // The SafePointer turns null when the window is deleted, so the wait can watch for that
        // without touching a dead object. The form must be gone before the next route, or findForm
        // would find this one.
        juce::Component::SafePointer<juce::DialogWindow> safeWindow (window);
        window->closeButtonPressed();
        EXPECT_TRUE (pumpUntil ([&] { return safeWindow == nullptr; }));
    };

    openThrough ("File > Export menu", [&]
    {
        // The menu is kept in a variable because the iterator walks its items in place; `true`
        // takes it into submenus too.
        const auto file = hub.getMenuForIndex ("File");
        juce::PopupMenu::MenuItemIterator items (file, true);
        bool chosen = false;

        while (items.next())
            if (items.getItem().text == "Export Plugin Form..." && items.getItem().action)
            {
                items.getItem().action();
                chosen = true;
            }

        EXPECT_TRUE (chosen);
    });

    openThrough ("top bar without an export handler", [&]
    {
        auto* topBar = hub.getTopBar();
        ASSERT_NE (topBar, nullptr);
        // Without its handler the button has to take the fallback path, which must lead to the
        // same form.
        topBar->onExport = nullptr;
        topBar->getExportButton().onClick();
    });
}

// No fixed id is expected, since the fallback depends on the account running the test. The line
// logged with USER removed is the measure for the malformed names.
TEST (ExportManagerService, AUserNameThatIsNotUtf8CountsAsUnset)
{
    // The user id is the logon name from the environment; a name that is not UTF-8 counts as
    // no name, so the id is the one the program takes when USER is unset (the password
    // entry's, as the framework finds the logon name).
    const auto* user = std::getenv ("USER");
    const bool hadUser = user != nullptr;
    // Copied before the environment changes, because the pointer from getenv may not outlast a
    // setenv or unsetenv.
    const std::string previous = hadUser ? user : "";
    const juce::ScopeGuard restore { [&] { if (hadUser) ::setenv ("USER", previous.c_str(), 1); else ::unsetenv ("USER"); } };

    const auto idLineOf = [] (const juce::String& log) { return log.fromFirstOccurrenceOf ("Export user ID is:", true, false)
                                                                   .upToFirstOccurrenceOf ("\n", true, false); };
    ASSERT_EQ (::unsetenv ("USER"), 0);
    const auto unsetLine = idLineOf (ExportManagerService().getManager().getMemoryLog().getBuffer());
    // Two logs that both lacked the line would compare equal as empty strings; the newline shows
    // that a whole line was found.
    ASSERT_TRUE (unsetLine.endsWithChar ('\n')) << unsetLine;

    for (const auto& form : invalidUtf8Forms())
    {
        ASSERT_EQ (::setenv ("USER", form.bytes.c_str(), 1), 0);
        // Made after setenv, because the id is logged while the service and its manager are
        // constructed.
        ExportManagerService service;
        const auto log = service.getManager().getMemoryLog().getBuffer();
        EXPECT_TRUE (Velmora::Utf8::isValid (log)) << form.label;
        EXPECT_EQ (idLineOf (log), unsetLine) << form.label << ": " << log;
    }
}
}
