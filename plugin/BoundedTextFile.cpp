/*
 * Loads a text file into memory under a size cap and decodes it only once it fits.
 */
#include "BoundedTextFile.h"

bool loadTextFileWithLimit (const juce::File& file, int maxBytes, juce::String& text)
{
    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    juce::MemoryOutputStream bytes;
    // The one extra byte tells an oversized file from one of exactly maxBytes.
    bytes.writeFromInputStream (in, static_cast<juce::int64> (maxBytes) + 1);

    if (in.getStatus().failed() || bytes.getDataSize() > static_cast<size_t> (maxBytes))
        return false;

    text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getDataSize()));
    return true;
}
