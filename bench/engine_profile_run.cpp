// A fixed amount of the benchmark's headline case (48 kHz, 256-sample blocks,
// stereo noise, Hall defaults, unmask on, flush-to-zero on) for instruction
// counting, which is repeatable where times are not:
//   valgrind --tool=callgrind vesperin_profile_run [seconds]
// The noise is made once (one second, then repeated), so the difference of
// the counts of two lengths divided by the difference in samples is the
// engine's own count per stereo sample.
#include "reverb_engine.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

int main (int argc, char** argv)
{
#if defined(__SSE2__)
    _mm_setcsr (_mm_getcsr() | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON);
#endif
    const double seconds = argc > 1 ? std::atof (argv[1]) : 1.0;
    const double rate = 48000.0;
    const unsigned block = 256;

    // the engine's defaults, as the benchmark's headline case uses them
    const ReverbParams p { 0.0f, 50.0f, 20.0f, 2.0f, 100.0f, 0.0f, 80.0f, 18000.0f, 50.0f, 20.0f, 250.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };

    const auto blocks = static_cast<size_t> (seconds * rate / block);
    const size_t noise_blocks = 187; // about one second
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> left (noise_blocks * block), right (noise_blocks * block), out_left (block), out_right (block);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = dist (rng);
        right[i] = dist (rng);
    }

    ReverbEngine* engine = reverb_engine_create (rate);
    float checksum = 0.0f;
    for (size_t b = 0; b < blocks; ++b)
    {
        const size_t offset = (b % noise_blocks) * block;
        reverb_engine_process (engine, left.data() + offset, right.data() + offset, out_left.data(), out_right.data(), block, &p);
        checksum += out_left[0];
    }
    reverb_engine_free (engine);
    std::printf ("%zu samples, checksum %g\n", blocks * block, static_cast<double> (checksum));
    return 0;
}
