// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "App/TestAudioDevice.h"

#include "shell/Engine/AudioModuleManager.h"   // the hub's tests look into its engine host
#include "shell/MainComponent.h"
#include "shell/MainWindow.h"
#include "designer/Panels/PanelServices.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/VUndoManager.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::Testing
{
    inline void pump (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Pumps the message loop until the condition holds or `maxRounds` times 20 ms have passed:
        the limit only bounds a hang, as a loaded machine may take seconds over what is quick here. */
    inline bool pumpUntil (const std::function<bool()>& condition, int maxRounds = 500)
    {
        return pumpMessagesUntil (condition, maxRounds * 20);
    }

    /** The first showing component of class T under `root`, or null. */
    template <typename T>
    T* findShowing (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child); found != nullptr && found->isShowing())
                return found;

            if (auto* inner = findShowing<T> (*child))
                return inner;
        }

        return nullptr;
    }

    /** The hub's services with the program's own side panels and editor centres. */
    inline ShellServices withDesignerPanels()
    {
        ShellServices services;
        DesignerPanels::addTo (services);
        return services;
    }

    /** Answers file choosers from the test: the last request waits until `answer`. */
    class FakeFileChooser final : public FileChooserService
    {
    public:
        void chooseFileToSave (const juce::String& t, const juce::File& initial, const juce::String& patterns, Callback c) override
        {
            request (t, initial, patterns, std::move (c));
        }

        void chooseFileToOpen (const juce::String& t, const juce::File& initial, const juce::String& patterns, Callback c) override
        {
            request (t, initial, patterns, std::move (c));
        }

        void chooseFilesToOpen (const juce::String& t, const juce::File& initial, const juce::String& p,
                                MultipleCallback c) override
        {
            request (t, initial, p, {});
            pendingMany = std::move (c);
            allowsSeveral = true;
        }

        bool isPending() const noexcept { return pending != nullptr || pendingMany != nullptr; }

        /** Answers the pending request; an invalid File is a cancelled chooser. */
        void answer (const juce::File& chosen)
        {
            if (auto many = std::exchange (pendingMany, nullptr))
            {
                juce::Array<juce::File> files;

                if (chosen != juce::File())
                    files.add (chosen);

                many (files);
            }
            else if (auto callback = std::exchange (pending, nullptr))
            {
                callback (chosen);
            }
        }

        /** Answers a pending request for several files. */
        void answerMany (const juce::Array<juce::File>& chosen)
        {
            if (auto many = std::exchange (pendingMany, nullptr))
                many (chosen);
        }

        juce::String title, patterns;
        juce::File initialFile;
        bool allowsSeveral = false;   ///< the last request takes several files

    private:
        void request (const juce::String& t, const juce::File& initial, const juce::String& p, Callback c)
        {
            title = t;
            initialFile = initial;
            patterns = p;
            pending = std::move (c);
            pendingMany = nullptr;
            allowsSeveral = false;
        }

        Callback pending;
        MultipleCallback pendingMany;
    };

    /** The main window around a hub on the test audio device (44100 Hz, 512 samples), shown
        on the test display, with a fake file chooser unless the services bring one. */
    struct ShellRig
    {
        explicit ShellRig (juce::ValueTree state = {}, ShellServices services = {})
        {
            VUndoManager::setHistoryEnabled (true);
            FontLibrary::addRef();

            services.prepareDeviceManager = [] (juce::AudioDeviceManager& manager) { TestAudioDeviceType::install (manager); };

            // A chooser the test hands in (the program's own, say) stays; otherwise a fake.
            if (services.fileChooser == nullptr)
            {
                auto chooser = std::make_unique<FakeFileChooser>();
                fileChooser = chooser.get();
                services.fileChooser = std::move (chooser);
            }

            window = std::make_unique<MainWindow> ("Velmora", state.isValid() ? state : createGreenDefaultAppState(),
                                                   std::move (services));
            window->onCloseRequested = [this] { ++closeRequests; };
            device = TestAudioDeviceType::select (hub().getDeviceManager());
            pump (20);
        }

        ~ShellRig()
        {
            window = nullptr;
            FontLibrary::removeRef();
            pump (20);
        }

        MainComponent& hub() { return *window->getMainComponent(); }

        ScopedDisplayLock displayLock;
        FakeFileChooser* fileChooser = nullptr;   ///< none when the services brought a chooser
        std::unique_ptr<MainWindow> window;
        TestAudioDevice* device = nullptr;
        int closeRequests = 0;
    };

    /** The menu bar, top bar and navigation, stacked above every page of the hub. */
    constexpr int bandsHeight = 28 + 40 + 50;

    /** What the hub leaves a page between those bands and the keyboard. */
    inline int pageHeight (MainComponent& hub) { return hub.getHeight() - bandsHeight - MainComponent::keyboardHeight; }
}
