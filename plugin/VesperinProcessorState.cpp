#include "VesperinProcessor.h"

// Host state. Minimal version: saves and restores the parameter values only,
// until the full state (preset identity, editor settings, validation) lands.

void VesperinProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void VesperinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes < 1 || sizeInBytes > maxStateSize)
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        applyState (juce::ValueTree::fromXml (*xml), true);
}

bool VesperinProcessor::applyState (const juce::ValueTree& tree, bool restoreSession)
{
    if (! tree.hasType (parameters.state.getType()))
        return false;

    parameters.replaceState (tree.createCopy());

    if (restoreSession)
        ++stateRevision;

    return true;
}
