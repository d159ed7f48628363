// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/FileChooser.h"

#include "GUI/DialogKeyboard.h"
#include "Utils/RealPath.h"

namespace Velmora
{
/** The framework's file browser, which lists an entry as a folder when the framework's own
    look says so and it passes this test: a socket does not.

    A double click, and Return in the name box, open a file and enter a folder, as the
    framework's browser does, with two differences. In a chooser of files that may be folders (a
    plug-in bundle), a folder whose name has the chooser's patterns is opened as a file is. And
    a name that names nothing (in a chooser that opens) is said to be missing, where the
    framework's browser did nothing at all. */
class FileChooser::Browser final : public juce::FileBrowserComponent
{
public:
    Browser (int flagsToUse, const juce::File& start, const juce::FileFilter* filterToUse)
        : juce::FileBrowserComponent (flagsToUse, start, filterToUse, nullptr),
          flags (flagsToUse),
          filter (filterToUse)
    {
        // The framework's browser makes the name box of a chooser of several files read-only
        // for good; here it takes typing as every chooser's does (see selectionChanged).
        if (choosesSeveral())
            if (auto* box = nameBox())
                box->setReadOnly (false);

        // The first listing began while the browser was being made, before this test answered.
        refresh();
    }

    /** The browser's own text box, where a name is typed (its path box has one only while it is
        being edited). */
    juce::TextEditor* nameBox() const
    {
        for (auto* child : getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box;

        return nullptr;
    }

    /** In a chooser of several files the name box is read-only only while it shows several
        entries picked in the list, which the framework's browser then answers with (a name
        typed there would be taken for one file named "a.wav, b.wav"); otherwise what it
        holds is the answer, as in every other chooser. */
    void selectionChanged() override
    {
        juce::FileBrowserComponent::selectionChanged();

        if (! choosesSeveral())
            return;

        if (auto* box = nameBox())
        {
            const auto picked = numberPickedInList();

            if (picked > 1)
                box->setReadOnly (true);
            else if (picked == 1)
                box->setReadOnly (false);
        }
    }

    /** A key with text typed while the name box shows several entries picked in the list: the
        box takes typing again, and what is typed replaces them. False when the box is
        read-only for any other reason. */
    bool typeOverPicked()
    {
        auto* box = nameBox();

        if (! choosesSeveral() || box == nullptr || ! box->isReadOnly())
            return false;

        box->setReadOnly (false);
        box->selectAll();
        return true;
    }

    /** What the chooser answers with: the entries picked in the list while the name box shows
        several of them, else the one file or folder the name box names. */
    juce::Array<juce::File> answer() const
    {
        juce::Array<juce::File> chosen;
        const auto* box = nameBox();
        const auto count = box != nullptr && box->isReadOnly() ? getNumSelectedFiles()
                                                               : juce::jmin (1, getNumSelectedFiles());

        for (int i = 0; i < count; ++i)
            chosen.add (getSelectedFile (i));

        return chosen;
    }

    bool isDirectorySuitable (const juce::File& folder) const override
    {
        return Platform::isFolder (folder);
    }

    /** Whether the chooser answers with this folder rather than entering it: in a chooser of
        folders any folder, in a chooser of files that may be folders one whose name has its
        patterns (the window's filter says which), in a chooser of files none. */
    bool choosesFolder (const juce::File& folder) const
    {
        return (flags & canSelectDirectories) != 0 && filter != nullptr && filter->isDirectorySuitable (folder);
    }

    void fileDoubleClicked (const juce::File& file) override
    {
        if (Platform::isFolder (file))
        {
            if ((flags & canSelectFiles) != 0 && choosesFolder (file))
            {
                if (onOpen != nullptr)
                    onOpen();

                return;
            }
        }
        else if (! isSaveMode() && ! file.exists())
        {
            if (onMissing != nullptr)
                onMissing (file);

            return;
        }

        juce::FileBrowserComponent::fileDoubleClicked (file);
    }

    /** Opens what the browser names, as the dialog's Open button does. */
    std::function<void()> onOpen;

    /** Tells the user that a name typed in the browser names nothing. */
    std::function<void (const juce::File&)> onMissing;

private:
    bool choosesSeveral() const noexcept
    {
        return (flags & canSelectMultipleItems) != 0 && (flags & filenameBoxIsReadOnly) == 0;
    }

    /** How many of the entries selected in the list the chooser takes, as the framework's
        browser judges them when it names them in the name box. */
    int numberPickedInList() const
    {
        const juce::DirectoryContentsDisplayComponent* list = nullptr;

        for (auto* child : getChildren())
            if ((list = dynamic_cast<const juce::DirectoryContentsDisplayComponent*> (child)) != nullptr)
                break;

        if (list == nullptr)
            return 0;

        int picked = 0;

        for (int i = 0; i < list->getNumSelectedFiles(); ++i)
        {
            const auto entry = list->getSelectedFile (i);

            if (entry.isDirectory() ? choosesFolder (entry)
                                    : (flags & canSelectFiles) != 0 && entry.exists() && (filter == nullptr || filter->isFileSuitable (entry)))
                ++picked;
        }

        return picked;
    }

    const int flags;
    const juce::FileFilter* const filter;
};

/** The browser in the framework's dialog window, as the framework's chooser makes them. */
class FileChooser::Window final : public std::enable_shared_from_this<Window>,
                                  private juce::KeyListener
{
public:
    Window (FileChooser& chooser, int flags)
        : owner (chooser),
          filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? chooser.patterns : juce::String(),
                  folderPatterns (chooser, flags), {}),
          browser (flags, chooser.start, &filter),
          dialogBox (chooser.title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                     browser.findColour (juce::AlertWindow::backgroundColourId), chooser.parent)
    {
    }

    ~Window() override
    {
        missingMessage.deleteAndZero();
        dialogBox.removeKeyListener (this);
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

        keepTypingInNameBox();
        openOnlyWhatIsChosen (self);

        // The name box: a name or a path typed there is chosen, or opened, by Return.
        DialogKeyboard::giveToFirstTextBox (dialogBox);
        giveKeyboardToNewFolderDialog (dialogBox);
    }

private:
    /** A chooser of files and folders takes a folder as a file takes its patterns: a plug-in's
        bundle is a folder named like one. A chooser of folders takes any folder. */
    static juce::String folderPatterns (const FileChooser& chooser, int flags)
    {
        if ((flags & juce::FileBrowserComponent::canSelectDirectories) == 0)
            return {};

        return (flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? chooser.patterns : juce::String ("*");
    }

    /** Typing goes on into the name box whatever the user clicked on the way. The Up button
        leaves the keyboard where it was (holding it, it took the keys typed after it for
        nothing, and Return pressed it again and the dialog's Open button with it); a key with
        text typed while another control of the browser has the keyboard (the list after a
        click, the path box after a choice) and has no use for it goes into the name box, as
        if typed there. */
    void keepTypingInNameBox()
    {
        for (auto* child : browser.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setMouseClickGrabsKeyboardFocus (false);

        // Before the dialog's keyboard watcher, which thereby hears the keys first while it
        // still waits for the window to hold the focus.
        dialogBox.addKeyListener (this);
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        const auto mods = key.getModifiers();

        if (key.getTextCharacter() < ' ' || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        auto* box = browser.nameBox();

        if (box == nullptr)
            return false;

        // Typed over entries picked in the list (the box may hold the keyboard, read-only).
        if (browser.typeOverPicked())
        {
            if (! box->hasKeyboardFocus (false))
                box->grabKeyboardFocus();

            return box->hasKeyboardFocus (false) && box->keyPressed (key);
        }

        if (box->isReadOnly() || box->hasKeyboardFocus (false)
            || dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
            return false;

        box->grabKeyboardFocus();
        return box->hasKeyboardFocus (false) && box->keyPressed (key);
    }

    /** The dialog's Open button (and Return, its key, wherever it reaches it) answers with a
        file, or with a folder the chooser takes; a folder it does not take is entered instead,
        as a double click enters it, and the folder shown with nothing typed stays. The
        framework's dialog answers with the folder shown whenever folders may be chosen, so a
        chooser of files that may be folders handed that folder on as if it were a file. */
    void openOnlyWhatIsChosen (const std::weak_ptr<Window>& self)
    {
        auto* open = findButtonFor (dialogBox, juce::KeyPress (juce::KeyPress::returnKey));

        if (open == nullptr)
            return;

        openButton = open;
        open->onClick = [self, openChosen = open->onClick]
        {
            if (auto window = self.lock())
            {
                for (int i = 0; i < window->browser.getNumSelectedFiles(); ++i)
                {
                    const auto chosen = window->browser.getSelectedFile (i);

                    if (Platform::isFolder (chosen) && ! window->browser.choosesFolder (chosen))
                    {
                        window->browser.fileDoubleClicked (chosen);
                        return;
                    }
                }
            }

            if (openChosen)
                openChosen();
        };

        browser.onOpen = [self]
        {
            if (auto window = self.lock(); window != nullptr && window->openButton != nullptr)
                window->openButton->triggerClick();
        };

        browser.onMissing = [self] (const juce::File& named)
        {
            if (auto window = self.lock())
                window->sayMissing (named);
        };
    }

    /** A name typed in a chooser that opens names nothing: says so over the chooser, which
        stays, and gives the name box the keyboard again. */
    void sayMissing (const juce::File& named)
    {
        missingMessage.deleteAndZero();

        const auto text = "There is no \"" + named.getFileName() + "\" in " + named.getParentDirectory().getFullPathName() + ".";
        auto* message = new juce::AlertWindow ("File Not Found", text, juce::MessageBoxIconType::WarningIcon, &dialogBox);
        message->setDescription (text);   // what a screen reader reads out
        message->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        missingMessage = message;

        const std::weak_ptr<Window> self (shared_from_this());
        message->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int)
        {
            if (auto window = self.lock())
                DialogKeyboard::giveToFirstTextBox (window->dialogBox);
        }), true);
    }

    static juce::Button* findButtonFor (juce::Component& root, const juce::KeyPress& key)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isRegisteredForShortcut (key))
                return button;

            if (auto* inner = findButtonFor (*child, key))
                return inner;
        }

        return nullptr;
    }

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
        owner.finished (result != 0 ? browser.answer() : juce::Array<juce::File>());
    }

    FileChooser& owner;
    juce::WildcardFileFilter filter;
    Browser browser;
    juce::FileChooserDialogBox dialogBox;
    juce::Component::SafePointer<juce::Button> openButton;
    juce::Component::SafePointer<juce::AlertWindow> missingMessage;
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
