#include "StateBlob.h"

namespace
{
// JUCE's marker for binary XML (the bytes "VC2!" read as a little-endian integer).
constexpr juce::uint32 binaryXmlMagicNumber = 0x21324356;
constexpr int headerSize = 8;
} // namespace

juce::String getStateBlobText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagicNumber)
        return {};

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declaredLength <= 0)
        return {};

    return juce::String::fromUTF8 (bytes + headerSize, juce::jmin (sizeInBytes - headerSize, declaredLength));
}
