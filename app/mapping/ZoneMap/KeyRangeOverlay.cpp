// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"

#include "mapping/ZoneMap/KeyRangeOverlay.h"

#include "Parameters/SampleParameters.h"
#include "Parameters/VUndoManager.h"

namespace
{
    constexpr int handleThickness = 5;
    constexpr float nameFontHeight = 13.0f;
    const juce::Range<int> velocityLimits { 0, 127 };
}

KeyRangeOverlay::KeyRangeOverlay (SampleParameters* sample, int zoneIndex)
    : sampleParameters (sample),
      index (zoneIndex),
      leftEdge (edgeCallback (Edge::left, true), edgeCallback (Edge::left, false), edgeCallback (Edge::left, false)),
      rightEdge (edgeCallback (Edge::right, true), edgeCallback (Edge::right, false), edgeCallback (Edge::right, false)),
      bottomEdge (edgeCallback (Edge::bottom, true), edgeCallback (Edge::bottom, false), edgeCallback (Edge::bottom, false)),
      topEdge (edgeCallback (Edge::top, true), edgeCallback (Edge::top, false), edgeCallback (Edge::top, false))
{
    if (sampleParameters != nullptr)
    {
        keyRange = sampleParameters->getKeyRange();
        velRange = sampleParameters->getVelRange();
    }

    for (auto* handle : std::initializer_list<juce::Component*> { &leftEdge, &rightEdge, &bottomEdge, &topEdge })
        addAndMakeVisible (handle);

    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);

    if (sampleParameters != nullptr)
        setTooltip (sampleParameters->getSampleName()
                    + "\nKeys: " + juce::String (keyRange.getStart()) + "-" + juce::String (keyRange.getEnd())
                    + "\nVel: " + juce::String (velRange.getStart()) + "-" + juce::String (velRange.getEnd()));
}

KeyRangeOverlay::~KeyRangeOverlay() = default;

void KeyRangeOverlay::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void KeyRangeOverlay::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void KeyRangeOverlay::writeKeyRange (juce::Range<int> range)
{
    if (sampleParameters == nullptr)
        return;

    keyRange = range;
    sampleParameters->setKeyRange (range);
}

void KeyRangeOverlay::writeVelRange (juce::Range<int> range)
{
    if (sampleParameters == nullptr)
        return;

    velRange = range;
    sampleParameters->setVelRange (range);
}

void KeyRangeOverlay::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void KeyRangeOverlay::paint (juce::Graphics& g)
{
    g.fillAll (selected ? selectedColour : normalColour);
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);

    if (sampleParameters == nullptr)
        return;

    const auto name = sampleParameters->getSampleName();
    const juce::Font font (nameFontHeight);
    g.setFont (font);

    // A zone too narrow for the name stacks its characters downwards.
    if ((float) getWidth() < font.getStringWidthFloat (name))
        g.drawMultiLineText (name, 2, (int) nameFontHeight, 6, juce::Justification::centred);
    else
        g.drawFittedText (name, getLocalBounds(), juce::Justification::topLeft, 1);
}

void KeyRangeOverlay::resized()
{
    auto area = getLocalBounds();
    const auto width = getWidth(), height = getHeight();

    leftEdge.setBounds (area.removeFromLeft (juce::jmin (width, handleThickness)));
    rightEdge.setBounds (area.removeFromRight (juce::jmin (width, handleThickness)));
    bottomEdge.setBounds (area.removeFromBottom (juce::jmin (height, handleThickness)));
    topEdge.setBounds (area.removeFromTop (juce::jmin (height, handleThickness)));
}

void KeyRangeOverlay::mouseDown (const juce::MouseEvent& event)
{
    listeners.call ([this] (Listener& l) { l.zoneClicked (index); });

    pressOnGrid = getPosition().toFloat() + event.position;
    cornerAtPress = getPosition().toFloat();

    if (sampleParameters != nullptr && grid != nullptr)
        cornerAtPress = { grid->columnOf (sampleParameters->getKeyRange().getStart()).getStart(),
                          grid->rowOf (sampleParameters->getVelRange().getEnd()).getStart() };

    VUndoManager::newTransaction ("Set Key Range");

    if (event.mods.isCtrlDown())
        listeners.call ([this] (Listener& l) { l.zoneCtrlClicked (index); });
}

void KeyRangeOverlay::mouseDrag (const juce::MouseEvent& event)
{
    if (sampleParameters == nullptr)
        return;

    // The zone's corner moves with the pointer; the note and the velocity drawn under the
    // moved corner are the new key start and velocity end.
    const auto pointer = getPosition().toFloat() + event.position;
    const auto newTopLeft = cornerAtPress + (pointer - pressOnGrid);
    const auto note = noteAt (newTopLeft.x);
    const auto velocity = velocityAt (newTopLeft.y);

    if (! note.has_value() || ! velocity.has_value())
        return;

    // Both spans come from the sample, which other editors may have changed since the press.
    const auto keys = sampleParameters->getKeyRange();
    const auto velocities = sampleParameters->getVelRange();

    writeKeyRange (limits.constrainRange (juce::Range<int>::withStartAndLength (*note, keys.getLength())));
    writeVelRange (velocityLimits.constrainRange ({ *velocity - velocities.getLength(), *velocity }));
}

RangeDragHandle::Callback KeyRangeOverlay::edgeCallback (Edge edge, bool isPress)
{
    if (isPress)
        return [this] (RangeDragHandle&, const juce::MouseEvent&) { edgePressed(); };

    return [this, edge] (RangeDragHandle&, const juce::MouseEvent& event) { edgeMoved (edge, event); };
}

void KeyRangeOverlay::edgePressed()
{
    listeners.call ([this] (Listener& l) { l.zoneClicked (index); });

    if (sampleParameters != nullptr)
    {
        dragStartKeyRange = sampleParameters->getKeyRange();
        dragStartVelRange = sampleParameters->getVelRange();
    }

    // An edge drag is its own undo step, so that undoing it never takes an earlier edit along.
    VUndoManager::newTransaction ("Set Key Range");
}

void KeyRangeOverlay::edgeMoved (Edge edge, const juce::MouseEvent& event)
{
    auto* parent = getParentComponent();

    if (sampleParameters == nullptr || parent == nullptr)
        return;

    // Where the pointer is, to the fraction of a pixel: the cell drawn there is the new end.
    const auto position = event.getEventRelativeTo (parent).position;
    const auto x = position.x, y = position.y;

    if (edge == Edge::left || edge == Edge::right)
    {
        if (const auto note = noteAt (x))
        {
            const auto range = edge == Edge::left ? juce::Range<int> (*note, dragStartKeyRange.getEnd())
                                                  : juce::Range<int> (dragStartKeyRange.getStart(), *note);
            writeKeyRange (limits.constrainRange (range));
        }

        return;
    }

    if (const auto velocity = velocityAt (y))
    {
        const auto range = edge == Edge::bottom ? juce::Range<int> (*velocity, dragStartVelRange.getEnd())
                                                : juce::Range<int> (dragStartVelRange.getStart(), *velocity);
        writeVelRange (velocityLimits.constrainRange (range));
    }
}

std::optional<int> KeyRangeOverlay::noteAt (float x) const
{
    if (grid == nullptr || ! grid->hasExtent())
        return std::nullopt;

    return grid->noteAt (x);
}

std::optional<int> KeyRangeOverlay::velocityAt (float y) const
{
    if (grid == nullptr || ! grid->hasExtent())
        return std::nullopt;

    return grid->velocityAt (y);
}
