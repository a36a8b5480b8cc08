#pragma once

// Where the current preset came from; stored as this int in the host state.
enum class PresetKind : int
{
    custom = 0,
    factory = 1,
    user = 2
};
