#include "snapshots/SnapshotView.h"

SnapshotView::SnapshotView (SnapshotList& list)
    : snapshots (&list)
{
}

void SnapshotView::refresh()
{
    repaint();
}

void SnapshotView::setBank (int bank)
{
    currentBank = bank;
    refresh();
}

void SnapshotView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
