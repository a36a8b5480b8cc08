#pragma once

#include "reverb_engine.h"

#include <array>

// A built-in preset: its name and its values in engine units, in parameter order.
struct FactoryPreset
{
    const char* name;
    ReverbParams values;
};

inline constexpr int numFactoryPresets = 12;

extern const std::array<FactoryPreset, numFactoryPresets> factoryPresets;
