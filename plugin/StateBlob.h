#pragma once

#include <juce_core/juce_core.h>

/** The XML text inside JUCE's binary XML wrapper (AudioProcessor::copyXmlToBinary:
    a four-byte magic number, a four-byte length, then the text), taken exactly as
    AudioProcessor::getXmlFromBinary takes it, so the text can be screened before
    that function parses it. Empty when the data is no such wrapper. */
juce::String getStateBlobText (const void* data, int sizeInBytes);
