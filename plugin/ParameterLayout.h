#pragma once

#include <array>
#include <cstddef>

// The 16 parameter IDs in host order. The same order is the order of the
// engine's ReverbParams record, so index i of this table is field i there.
inline constexpr std::size_t numParameters = 16;

inline constexpr std::array<const char*, numParameters> parameterIds {
    "mode",
    "amount",
    "predelay",
    "decay",
    "width",
    "tilt",
    "lowcut",
    "highcut",
    "unmask",
    "attack",
    "release",
    "sensitivity",
    "enabled",
    "solo",
    "delta",
    "bypass"
};

// Positions in parameterIds that the processor converts or reads by name.
namespace ParameterIndex
{
inline constexpr std::size_t mode = 0;
inline constexpr std::size_t predelay = 2;
inline constexpr std::size_t decay = 3;
inline constexpr std::size_t tilt = 5;
inline constexpr std::size_t sensitivity = 11;
inline constexpr std::size_t bypass = 15;
} // namespace ParameterIndex
