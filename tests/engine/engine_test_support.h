// Shared helpers of the engine tests.
#pragma once

#include "engine_internal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace engine_test
{
// Gives the engine tests an owned engine, repeatable input signals, a block-by-block runner and
// sample comparisons. Tests build an engine with make_engine, feed it noise or an impulse through
// run, and compare the returned Stereo. The deleter frees the engine even when a failed ASSERT
// leaves a test early.
struct EngineDeleter
{
    void operator() (ReverbEngine* e) const { reverb_engine_free (e); }
};

using EnginePtr = std::unique_ptr<ReverbEngine, EngineDeleter>;

inline EnginePtr make_engine (double rate = 48000.0) { return EnginePtr (reverb_engine_create (rate)); }

inline ReverbParams defaults() { return vesperin_engine::DEFAULT_PARAMS; }

inline std::vector<float> noise (size_t n, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

inline std::vector<float> impulse (size_t n, float height = 1.0f)
{
    // n must be at least 1, because v[0] is written without a check.
    std::vector<float> v (n, 0.0f);
    v[0] = height;
    return v;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Runs a stereo signal through the engine in blocks of block_size samples. */
inline Stereo run (ReverbEngine* e, const std::vector<float>& in_left, const std::vector<float>& in_right, const ReverbParams& p, size_t block_size = 256)
{
    Stereo out { std::vector<float> (in_left.size()), std::vector<float> (in_left.size()) };
    // The last block is shortened to what is left: 1000 samples at 256 run as 256, 256, 256 and
    // 232. block_size must not be 0, and in_right must be as long as in_left.
    for (size_t start = 0; start < in_left.size(); start += block_size)
    {
        const auto n = static_cast<uint32_t> (std::min (block_size, in_left.size() - start));
        reverb_engine_process (e, in_left.data() + start, in_right.data() + start, out.left.data() + start, out.right.data() + start, n, &p);
    }
    return out;
}

inline bool bit_equal (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes is stricter than ==, as 0.0 and -0.0 differ here.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

inline float max_abs (const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        m = std::max (m, std::fabs (v[i]));
    return m;
}
} // namespace engine_test
