// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/VView.h"
#include "Shared/PluginProcessor.h"

#include "GUI/ControlTicker.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/TreeValues.h"

namespace
{
    const juce::Identifier panelType { "Panel" };
    const juce::Identifier panelIdType { "panelId" };

    // Three node types count as panels. One of them is spelled like the `panelId` property but is
    // compared here as a type.
    bool isPanelNode (const juce::ValueTree& node)
    {
        return node.hasType (IDs::PanelContainer) || node.hasType (panelIdType) || node.hasType (panelType);
    }

    // Containers are built and laid out before the other nodes; constructComponents,
    // placeComponent and resized all depend on this distinction.
    bool isContainerNode (const juce::ValueTree& node)
    {
        return node.hasType (IDs::TABBEDCONTAINER) || isPanelNode (node);
    }
}

/** The processor's output levels, for the face's meters. */
class VView::LevelSource : public MeterLevelSource
{
public:
    explicit LevelSource (VelmorAudioProcessor& p) : processor (p) {}
    float getMeterLevel (int channel) override { return processor.getMeterLevel (channel); }

private:
    // Not owned: the processor must outlive this source, and with it the view.
    VelmorAudioProcessor& processor;
};

//==============================================================================
VView::VView (VelmorAudioProcessor& p)
    : processor (p), levelSource (std::make_unique<LevelSource> (p))
{
    trace ("VView Constructor Started");

    velmoraState = processor.parameters.state.getChildWithName (IDs::VELMORA_STATE);

    // Without a saved face the view stays a 600 x 300 placeholder: componentsConstructed remains
    // false, so paint draws the warning, and guiState stays invalid, so resized returns early.
    if (! velmoraState.isValid())
    {
        trace ("No valid Velmora state found!");
        setSize (600, 300);
    }
    else
    {
        trace ("Found valid VELMORA_STATE");
        guiState = velmoraState.getChildWithName (IDs::GUI);
        imagesState = guiState.getChildWithName (IDs::IMAGES);
        trace ("Got guiState and imagesState");

        // An exception during the build leaves componentsConstructed false. The view then stays
        // open at 800 x 600 with the warning as its background.
        try
        {
            trace ("Calling updateBG()");
            updateBG();
            trace ("Calling constructComponents()");
            constructComponents();
            trace ("Components constructed. Setting size.");

            const auto width = DesignCoordinates::get (guiState, IDs::guiW);
            const auto height = DesignCoordinates::get (guiState, IDs::guiH);
            componentsConstructed = true;

            // Listening starts only after the build, so the parentTabId values that
            // assignLooseControlsToTabs writes into the tree do not call back into this half-built
            // view.
            if (auto* instrument = processor.getInstrumentParameters())
                instrument->addListener (this);

            processor.parameters.state.addListener (this);
            // Sizing comes last because it runs resized, which lays out the components registered
            // by then.
            setSize (width, height);
            trace ("VView constructor (try block) successful.");
        }
        catch (const std::exception& e)
        {
            trace ("Exception in VView: " + juce::String (e.what()));
            setSize (800, 600);
        }
        catch (...)
        {
            trace ("Unknown exception in VView");
            setSize (800, 600);
        }
    }

    // Reached on every path, also without a face or after an exception, so the destructor can
    // remove the view unconditionally.
    ControlTicker::get().add (*this);
    trace ("VView Constructor Finished");
}

VView::~VView()
{
    ControlTicker::get().remove (*this);

    // Fetched again rather than remembered, and checked for null as in the constructor.
    if (auto* instrument = processor.getInstrumentParameters())
        instrument->removeListener (this);

    processor.parameters.state.removeListener (this);
}

void VView::trace (const juce::String& message) const
{
    VelmorAudioProcessor::writeStepLog (message);
}

//==============================================================================
void VView::constructComponents()
{
    trace ("constructComponents() entered");
    trace ("Pass 1: Creating containers. guiState children: " + juce::String (guiState.getNumChildren()));

    // Containers come first because placeComponent can put a component only into a container that
    // is already in containersById; otherwise it lands on the face itself.
    for (int i = 0; i < guiState.getNumChildren(); ++i)
    {
        const auto node = guiState.getChild (i);

        if (node.hasType (IDs::TABBEDCONTAINER))
        {
            trace ("  Pass1[" + juce::String (i) + "]: Loading TabbedContainer");
            loadTabbedContainer (node);
        }
        else if (isPanelNode (node))
        {
            trace ("  Pass1[" + juce::String (i) + "]: Loading Panel");
            loadPanel (node);
        }
    }

    trace ("Pass 1 complete");
    // Must run between the passes: placeComponent reads parentTabId to find the parent, so loose
    // controls need theirs before they are created.
    assignLooseControlsToTabs();
    trace ("Pass 2: Creating components");

    using Loader = void (VView::*) (const juce::ValueTree&);
    struct Dispatch { juce::Identifier type; const char* suffix; Loader loader; };

    // Maps a node type to its loader and to the end of its trace line. Several types may share a
    // loader. A new kind of element needs an entry here, or the second pass skips it.
    static const Dispatch dispatch[] = {
        { IDs::KNOB, "]: Knob", &VView::loadKnob },
        { IDs::FADER, "]: Fader", &VView::loadFader },
        { IDs::BUTTON, "]: Button", &VView::loadButton },
        { IDs::DROPDOWN, "]: DropDown/PresetBrowser", &VView::loadDropDown },
        { juce::Identifier ("PRESETBROWSERCOMBOBOX"), "]: DropDown/PresetBrowser", &VView::loadDropDown },
        { IDs::LABEL, "]: Label", &VView::loadLabel },
        { IDs::METER, "]: Meter", &VView::loadMeter },
        { IDs::VUMETER, "]: VUMeter", &VView::loadVUMeter },
        { IDs::ANALYZER, "]: Analyzer", &VView::loadAnalyzer },
        { IDs::KEYBOARD, "]: Keyboard", &VView::loadKeyboard },
        { IDs::DRUMPAD, "]: DrumPad", &VView::loadDrumPad },
        { IDs::MIDIMETER, "]: MidiMeter", &VView::loadMidiMeter },
        { IDs::VENDORBUTTON, "]: VendorButton", &VView::loadVendorButton },
        { IDs::STATICIMAGE, "]: StaticImage", &VView::loadStaticImage },
        { IDs::ASSETBROWSER, "]: AssetBrowser", &VView::loadAssetBrowser },
        { IDs::LED, "]: LED/Toggle", &VView::loadLED },
        { juce::Identifier ("TOGGLE"), "]: LED/Toggle", &VView::loadLED },
    };

    for (int j = 0; j < guiState.getNumChildren(); ++j)
    {
        const auto node = guiState.getChild (j);
        const Dispatch* match = nullptr;

        for (const auto& entry : dispatch)
        {
            if (node.hasType (entry.type))
            {
                match = &entry;
                break;
            }
        }

        // Containers from the first pass have no entry in the table either, so they are also
        // traced as unknown here and skipped without harm.
        if (match == nullptr)
        {
            trace ("  Pass2[" + juce::String (j) + "]: UNKNOWN type='" + node.getType().toString() + "'");
            continue;
        }

        trace ("  Pass2[" + juce::String (j) + match->suffix);
        (this->*(match->loader)) (node);
    }

    trace ("Reordering Z-indexes");
    updatePanelVisibility();
    trace ("Updating panel visibility");
    updatePanelVisibility();
    trace ("constructComponents() finished successfully");
}

// Gives controls that name no container the tab page they lie on, by writing parentTabId into
// their node. It first collects the area and tab ids of each tabbed container, then walks the
// nodes in tree order and tests each loose control's centre against those areas. The page chosen
// last is carried along, so the order of the nodes affects the result.
void VView::assignLooseControlsToTabs()
{
    struct Region
    {
        juce::Rectangle<int> bounds;
        juce::StringArray tabIds;
        int activeTabIndex = 0;
    };

    std::vector<Region> regions;

    for (const auto& node : guiState)
    {
        if (! node.hasType (IDs::TABBEDCONTAINER))
            continue;

        Region region;
        region.bounds = getNodeBounds (node);
        region.activeTabIndex = TreeValues::getInt (node, IDs::activeTabIndex);

        for (const auto& tab : node.getChildWithName (IDs::TABS))
            region.tabIds.add (TreeValues::getString (tab, IDs::tabId));

        regions.push_back (region);
    }

    // Without tabbed containers there are no pages to assign, and the tree stays untouched.
    if (regions.empty())
        return;

    // The tab last named by a control or chosen for one. If a control names page "t2" and the next
    // one names nothing but lies in the same container, the next one gets "t2" too, even when
    // another tab is active.
    juce::String rememberedTab;

    for (auto node : guiState)
    {
        if (node.hasType (IDs::TABBEDCONTAINER) || node.hasType (IDs::PanelContainer))
        {
            // A container node ends the run, so a page remembered before it does not reach the
            // controls after it.
            rememberedTab.clear();
            continue;
        }

        // The designer's layers and the images are no elements: they lie on no page.
        if (node.hasType (IDs::LAYERS) || node.hasType (IDs::IMAGES))
            continue;

        // A control that names a container keeps it. The name is remembered only if it is a tab id
        // of some region; a panel's id leaves the remembered tab as it was.
        if (const auto named = getContainerId (node); named.isNotEmpty())
        {
            for (const auto& region : regions)
            {
                if (region.tabIds.contains (named))
                {
                    rememberedTab = named;
                    break;
                }
            }

            continue;
        }

        // The centre decides, so a control overlapping the edge belongs to the container that
        // holds its middle. Halves are cut to whole pixels: x 100 with width 41 gives 120.
        const auto bounds = getNodeBounds (node);
        const auto cx = bounds.getX() + bounds.getWidth() / 2;
        const auto cy = bounds.getY() + bounds.getHeight() / 2;

        for (const auto& region : regions)
        {
            // A container without tabs is passed over, so the clamp below always has at least one
            // entry. The right and bottom edges do not count as inside.
            if (region.tabIds.isEmpty() || ! region.bounds.contains (cx, cy))
                continue;

            juce::String chosen;

            // The remembered tab counts only if this container has it; a tab of another container
            // falls through to the active one.
            if (rememberedTab.isNotEmpty() && region.tabIds.contains (rememberedTab))
            {
                chosen = rememberedTab;
            }
            else
            {
                // The saved index is clamped into the list: with three tabs, 5 gives the last page
                // (2) and -1 the first (0).
                chosen = region.tabIds[juce::jlimit (0, region.tabIds.size() - 1, region.activeTabIndex)];
                rememberedTab = chosen;
            }

            // Written into the live tree without undo. From then on getContainerId finds this id,
            // so a later pass over the same tree treats the control as named and keeps its page.
            if (chosen.isNotEmpty())
                node.setProperty (IDs::parentTabId, chosen, nullptr);

            // The first container that holds the centre wins, in tree order, even where containers
            // overlap.
            break;
        }
    }
}

//==============================================================================
juce::String VView::getContainerId (const juce::ValueTree& node)
{
    // The first id that is not empty wins: the parent panel before the node's own `panelId`, and
    // the tab page last. For a container without a parent panel this can therefore be its own id,
    // which placeComponent has to allow for.
    for (const auto* name : { &IDs::parentPanelId, &IDs::panelId, &IDs::parentTabId })
        if (const auto id = TreeValues::getString (node, *name); id.isNotEmpty())
            return id;

    return {};
}

juce::Rectangle<int> VView::getNodeBounds (const juce::ValueTree& node)
{
    // The short name is preferred whenever the property exists, whatever its value: a node with
    // `w` of 0 does not fall back to `width`. The result is in the face's coordinates, also for
    // nodes inside a container.
    const auto width = DesignCoordinates::get (node, node.hasProperty (IDs::w) ? IDs::w : IDs::width);
    const auto height = DesignCoordinates::get (node, node.hasProperty (IDs::h) ? IDs::h : IDs::height);
    return { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y), width, height };
}

namespace
{
    /** Where a container's origin lies in the face. A tab page that is not the current one has
        no parent; it still sits below its container's tab bar. */
    juce::Point<int> originInFace (const juce::Component& face, const juce::Component& container,
                                   const std::vector<std::unique_ptr<VViewTabbedComponent>>& tabbedContainers)
    {
        juce::Point<int> origin;

        // Adds up the positions from the container outwards and stops at the face, whose own
        // position must not count.
        for (const juce::Component* c = &container; c != nullptr && c != &face; c = c->getParentComponent())
        {
            origin += c->getPosition();

            // Only the outermost component of a chain that does not reach the face gets past this
            // test, which is the case of a detached tab page.
            if (c->getParentComponent() != nullptr)
                continue;

            for (const auto& tabs : tabbedContainers)
            {
                for (int i = 0; i < tabs->getNumTabs(); ++i)
                {
                    // Continues from the tabbed container that owns the page. A page at (0, 30) in
                    // a container at (100, 50) gives (100, 80). If no container owns it, the sum
                    // so far is returned.
                    if (tabs->getTabContentComponent (i) == c)
                        return origin + originInFace (face, *tabs, tabbedContainers);
                }
            }
        }

        return origin;
    }
}

void VView::placeComponent (juce::Component* component, const juce::ValueTree& node)
{
    if (component == nullptr)
        return;

    // A component that already has a size keeps its bounds; only one with no width or no height
    // takes them from the node.
    if (component->getWidth() == 0 || component->getHeight() == 0)
        component->setBounds (getNodeBounds (node));

    // A control that toggles a panel names it by `panelId`: it stays out of that panel (it
    // would vanish with it and could never open it again) and is never a container itself.
    const auto containerNode = isContainerNode (node);
    const auto cid = containerNode ? getContainerId (node)
                                   : (node[IDs::parentPanelId].toString().isNotEmpty() ? node[IDs::parentPanelId].toString()
                                                                                       : node[IDs::parentTabId].toString());

    // Registered under its own id before the parent is looked up, so components placed later can
    // find it. A later container with the same id replaces the entry.
    if (containerNode)
        if (const auto ownId = TreeValues::getString (node, IDs::panelId); ownId.isNotEmpty())
            containersById[ownId] = component;

    juce::Component* parent = nullptr;

    if (cid.isNotEmpty())
    {
        // Recorded even when no such container exists, so getContainerOf still returns the id of a
        // component that ended up on the face.
        childrenByContainer[cid].push_back (component);
        containerOfComponent[component] = cid;

        // A panel that names no parent panel gets its own `panelId` as the container id and would
        // find itself here. The last check leaves the parent null, and the panel goes on the face.
        if (const auto found = containersById.find (cid); found != containersById.end()
                                                           && found->second != nullptr && found->second != component)
            parent = found->second;
    }

    if (parent != nullptr)
    {
        // Turns face coordinates into the parent's: a control at (150, 120) in a container whose
        // origin is (100, 80) moves to (50, 40).
        component->setTopLeftPosition (component->getPosition() - originInFace (*this, *parent, tabbedContainers));
        parent->addAndMakeVisible (component);
        component->setVisible (true);
    }
    else
    {
        addAndMakeVisible (component);
    }

    // Components placed later lie above earlier siblings, so the tree order sets the stacking.
    // False keeps the keyboard focus where it is.
    component->toFront (false);
}

void VView::registerNode (const juce::ValueTree& node, juce::Component* component)
{
    // Ties a node to its component for getComponentForNode. A component that is not registered is
    // not laid out by resized. The pointer is not owned here.
    nodeComponents.emplace_back (node, component);
}

// Adds straight to the face and skips the container bookkeeping of placeComponent, so
// getContainerOf learns nothing from this call.
void VView::addToFace (juce::Component& component)
{
    addAndMakeVisible (component);
    component.toFront (false);
}

juce::Component* VView::getComponentForNode (const juce::ValueTree& node) const
{
    // Trees compare equal when they refer to the same node, not when their contents match, so two
    // identical controls stay distinct.
    for (const auto& [registered, component] : nodeComponents)
        if (registered == node)
            return component;

    return nullptr;
}

juce::String VView::getContainerOf (const juce::Component* component) const
{
    // Uses find because the index operator would insert an empty entry for an unknown key.
    const auto found = containerOfComponent.find (component);
    return found != containerOfComponent.end() ? found->second : juce::String();
}

juce::Component* VView::getContainer (const juce::String& containerId) const
{
    const auto found = containersById.find (containerId);
    return found != containersById.end() ? found->second : nullptr;
}

//==============================================================================
void VView::updateBG()
{
    // A deep copy, because images share their pixels and the hue change below would otherwise
    // alter the processor's image as well. Without an entry the background stays as it was.
    if (const auto* entry = processor.getImage (TreeValues::getString (guiState, IDs::bgImageName)))
        background = std::make_unique<juce::Image> (entry->getImage().createCopy());

    if (background != nullptr && background->isValid() && TreeValues::getBool (guiState, IDs::hueSaturationOn))
        applyHueSaturationToImage (*background,
                                   TreeValues::getFloat (guiState, IDs::hue),
                                   TreeValues::getFloat (guiState, IDs::saturation),
                                   TreeValues::getFloat (guiState, IDs::lightness));
}

//==============================================================================
void VView::paint (juce::Graphics& g)
{
    if (componentsConstructed)
    {
        g.fillAll (ColourText::getColour (guiState, IDs::bgColor));

        // The switch is read at each paint, while the image itself was prepared by updateBG. The
        // plain colour underneath shows through transparent parts.
        if (TreeValues::getBool (guiState, IDs::bgImageOnOff) && background != nullptr && background->isValid())
        {
            // Images are drawn with the context's current opacity, so it is set to full first.
            g.setOpacity (1.0f);
            g.drawImage (*background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        return;
    }

    // Opaque yellow with the warning, for a missing face as well as for a build that an exception
    // ended.
    g.fillAll (juce::Colour (0xffffff00));
    g.setColour (juce::Colours::black);
    g.drawText ("Warning: No Instrument File Found", getLocalBounds(), juce::Justification::centred, false);
}

void VView::resized()
{
    // The constructor's setSize also gets here when no face was found, and then there is nothing
    // to lay out.
    if (! guiState.isValid())
        return;

    if (presetBrowser != nullptr && presetBrowser->isVisible())
        presetBrowser->setBounds (getLocalBounds());

    const auto layOut = [this] (const juce::ValueTree& node, juce::Component& component)
    {
        auto bounds = getNodeBounds (node);

        // The node's position is relative to the face, the component's to its parent, so the
        // parent's origin is subtracted. Direct children of the face need no conversion.
        if (auto* parent = component.getParentComponent(); parent != nullptr && parent != this)
            bounds.setPosition (bounds.getPosition() - originInFace (*this, *parent, tabbedContainers));

        component.setBounds (bounds);
    };

    // Containers first: the layout of their children uses originInFace, which reads the
    // containers' current positions. A container nested in another should follow it in the tree
    // for the same reason.
    for (const auto& node : guiState)
    {
        if (! isContainerNode (node))
            continue;

        auto* component = getComponentForNode (node);

        // Nodes for which no component was registered are passed over.
        if (component == nullptr)
            continue;

        layOut (node, *component);

        if (auto* tabs = dynamic_cast<VViewTabbedComponent*> (component))
        {
            const auto depth = tabs->getTabBarDepth();

            // Each page fills the container below the tab bar, whether it is the current one or
            // not, since originInFace relies on the positions of hidden pages too. At height 300
            // and depth 30 a page starts at y 30 and is 270 high; a container lower than its bar
            // gives height 0, not a negative one.
            for (int i = 0; i < tabs->getNumTabs(); ++i)
                if (auto* page = tabs->getTabContentComponent (i))
                    page->setBounds (0, depth, tabs->getWidth(), juce::jmax (0, tabs->getHeight() - depth));
        }
    }

    // The remaining nodes follow once the containers and pages have their final positions.
    for (const auto& node : guiState)
    {
        if (isContainerNode (node))
            continue;

        if (auto* component = getComponentForNode (node))
            layOut (node, *component);
    }
}
