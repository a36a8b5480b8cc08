#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace twk
{
/** The key with none of Shift, Ctrl and Alt held; other flags (mouse
    buttons) do not count. */
inline bool isUnmodifiedKey (const juce::KeyPress& key, int keyCode) noexcept
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == keyCode && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace twk
