// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleBrowser/SampleFileList.h"

#include "mapping/SampleBrowser/SampleLibrary.h"
#include "Utils/RealPath.h"

namespace
{
    // Draws and drives the file list straight from the panel's listedFiles: rows are counted,
    // painted and looked up there on each call, so the model keeps no copy that could fall behind.
    // Clicks, double-clicks, selection changes and drag descriptions go back to the panel, which
    // acts on them. A row number that indexes the list here is checked against its current size
    // first.
    void drawAudioGlyph (juce::Graphics& g, float centreY)
    {
        const juce::Rectangle<float> box (6.0f, centreY - 7.0f, 14.0f, 14.0f);
        g.setColour (juce::Colour (0xff6699cc));
        g.fillRoundedRectangle (box, 2.0f);

        g.setColour (juce::Colour (0xff1a1a1a));
        g.drawLine (9.0f, centreY - 3.0f, 9.0f, centreY + 3.0f, 1.5f);
        g.drawLine (13.0f, centreY - 5.0f, 13.0f, centreY + 5.0f, 1.5f);
        g.drawLine (17.0f, centreY - 3.0f, 17.0f, centreY + 3.0f, 1.5f);
    }

    void drawFolderGlyph (juce::Graphics& g, float centreY)
    {
        g.setColour (juce::Colour (0xffddaa33));
        g.fillRoundedRectangle ({ 6.0f, centreY - 5.0f, 14.0f, 11.0f }, 2.0f);
        g.fillRoundedRectangle ({ 6.0f, centreY - 7.0f, 6.0f, 4.0f }, 1.0f);
    }
}

int SampleBrowser::FileListModel::getNumRows()
{
    return browser->listedFiles.size();
}

void SampleBrowser::FileListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    g.fillAll (juce::Colour (isSelected ? 0xff3a3a5a : 0xff1a1a1a));

    // The list box may paint rows past the last file; those keep just the background filled above.
    if (! juce::isPositiveAndBelow (row, browser->listedFiles.size()))
        return;

    const auto& file = browser->listedFiles.getReference (row);
    const auto centreY = (float) height * 0.5f;

    if (file.isDirectory())
        drawFolderGlyph (g, centreY);
    else
        drawAudioGlyph (g, centreY);

    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (12.5f);
    // Text starts 6 pixels right of the glyph, which ends at x = 20, and stops 8 short of the
    // row's edge. In a row narrower than 34 pixels the width is held at 0.
    g.drawText (file.getFileName(), 26, 0, juce::jmax (0, width - 34), height, juce::Justification::centredLeft, true);
}

void SampleBrowser::FileListModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && juce::isPositiveAndBelow (row, browser->listedFiles.size()))
        browser->showEntryContextMenu (browser->listedFiles[row]);
}

void SampleBrowser::FileListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, browser->listedFiles.size()))
        browser->fileDoubleClicked (browser->listedFiles[row]);
}

void SampleBrowser::FileListModel::selectedRowsChanged (int)
{
    // With several rows selected, the first one is previewed. An empty selection gives -1, which
    // the range check turns away.
    const auto row = browser->getFileList().getSelectedRow (0);

    if (! juce::isPositiveAndBelow (row, browser->listedFiles.size()))
        return;

    const auto file = browser->listedFiles[row];

    if (Velmora::Platform::isRegularFile (file) && SampleLibrary::isAudioFile (file))
        browser->previewFile (file);
}

juce::var SampleBrowser::FileListModel::getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe)
{
    return browser->getDragDescription (rowsToDescribe);
}
