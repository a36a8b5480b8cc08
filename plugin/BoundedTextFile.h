#pragma once

#include <juce_core/juce_core.h>

/** Reads a whole file as text (UTF-8, or UTF-16 with a byte-order mark; a UTF-8
    byte-order mark is dropped) when it holds at most maxBytes bytes. Returns false,
    leaving text untouched, when the file cannot be opened or read or is larger.
    The limit is checked on the bytes actually read, so a device or a file that
    grows while it is read cannot make it read without end. */
bool loadTextFileWithLimit (const juce::File& file, int maxBytes, juce::String& text);
