// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/FileChooser.h"

#include "GUI/DialogKeyboard.h"
#include "Utils/RealPath.h"

namespace Velmora
{
/** The framework's file browser, which lists an entry as a folder when the framework's own
    look says so and it passes this test: a socket does not. */
class FileChooser::Browser final : public juce::FileBrowserComponent
{
public:
    Browser (int flags, const juce::File& start, const juce::FileFilter* filter)
        : juce::FileBrowserComponent (flags, start, filter, nullptr)
    {
        // The first listing began while the browser was being made, before this test answered.
        refresh();
    }

    bool isDirectorySuitable (const juce::File& folder) const override
    {
        return Platform::isFolder (folder);
    }
};

/** The browser in the framework's dialog window, as the framework's chooser makes them. */
class FileChooser::Window final : public std::enable_shared_from_this<Window>
{
public:
    Window (FileChooser& chooser, int flags)
        : owner (chooser),
          filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? chooser.patterns : juce::String(),
                  (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
          browser (flags, chooser.start, &filter),
          dialogBox (chooser.title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                     browser.findColour (juce::AlertWindow::backgroundColourId), chooser.parent)
    {
    }

    ~Window()
    {
        dialogBox.exitModalState (0);
    }

    void launch()
    {
        dialogBox.centreWithDefaultSize (nullptr);

        const std::weak_ptr<Window> self (shared_from_this());
        dialogBox.enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
        {
            if (auto window = self.lock())
                window->modalStateFinished (result);
        }), true);

        // The name box: a name or a path typed there is chosen, or opened, by Return.
        DialogKeyboard::giveToFirstTextBox (dialogBox);
        giveKeyboardToNewFolderDialog (dialogBox);
    }

private:
    /** The browser's "New Folder" (of a chooser that saves) asks for the folder's name in an
        alert window the framework makes itself: it takes the keyboard as every dialog's does. */
    static void giveKeyboardToNewFolderDialog (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == TRANS ("New Folder"))
            {
                button->onClick = [ask = button->onClick]
                {
                    if (ask)
                        ask();

                    if (auto* asking = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
                        DialogKeyboard::giveToFirstTextBox (*asking);
                };
            }

            giveKeyboardToNewFolderDialog (*child);
        }
    }

    void modalStateFinished (int result)
    {
        juce::Array<juce::File> chosen;

        if (result != 0)
            for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
                chosen.add (browser.getSelectedFile (i));

        owner.finished (chosen);
    }

    FileChooser& owner;
    juce::WildcardFileFilter filter;
    Browser browser;
    juce::FileChooserDialogBox dialogBox;
};

//==============================================================================
FileChooser::FileChooser (const juce::String& titleToShow, const juce::File& initialFileOrFolder,
                          const juce::String& filePatterns, juce::Component* parentComponent)
    : title (titleToShow),
      patterns (filePatterns.containsNonWhitespaceChars() ? filePatterns : juce::String ("*")),
      start (initialFileOrFolder),
      parent (parentComponent)
{
}

FileChooser::~FileChooser()
{
    callback = nullptr;
}

void FileChooser::launchAsync (int flags, std::function<void (const FileChooser&)> whenAnswered)
{
    callback = std::move (whenAnswered);
    results.clear();
    window.reset();
    window = std::make_shared<Window> (*this, flags);
    window->launch();
}

juce::File FileChooser::getResult() const
{
    return results.getFirst();
}

void FileChooser::finished (const juce::Array<juce::File>& chosen)
{
    auto answer = std::exchange (callback, nullptr);
    results = chosen;

    // The window goes before the answer (the modal callback that called this keeps it until
    // it returns): the answer may make another request of this chooser.
    window.reset();

    if (answer)
        answer (*this);
}
}
