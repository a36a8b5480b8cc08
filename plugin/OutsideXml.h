#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML that comes from outside (host state blobs, preset files) is screened
// before JUCE's parser sees it: the parser recurses once per nesting level and
// expands entities declared in a document type, so deep or entity-laden text
// can exhaust the stack. Our own documents are two levels deep and never
// carry a document type.
inline constexpr int maxXmlNestingDepth = 16;

/** True when the text is well-formed UTF-8 and XML that JUCE's parser reads
    without nesting deeper than maxXmlNestingDepth elements and without a
    document type declaration. Anything outside the plain form the parser
    understands is refused. */
bool isAcceptableXmlText (const juce::String& text);

/** Screens the text, then parses it as a string, so no external entity or
    file is ever read. Null when the text is refused or malformed. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
