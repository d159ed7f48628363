// SPDX-License-Identifier: GPL-3.0-or-later
#include <juce_gui_basics/juce_gui_basics.h>

/** The installer: a single window that will write the program, both plug-in templates and
    the data archive. */
class InstallerApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Velmora Installer"; }
    const juce::String getApplicationVersion() override { return "2.5.0"; }
    bool moreThanOneInstanceAllowed() override          { return false; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<Window> (getApplicationName());
    }

    void shutdown() override { window = nullptr; }

private:
    struct Window : public juce::DocumentWindow
    {
        explicit Window (const juce::String& title)
            : DocumentWindow (title, juce::Colours::darkgrey, DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new juce::Component(), false);
            centreWithSize (640, 420);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }
    };

    std::unique_ptr<Window> window;
};

START_JUCE_APPLICATION (InstallerApplication)
