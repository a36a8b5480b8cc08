// The 1024-point complex FFT of the unmask stage: iterative radix-2
// decimation in time on interleaved single-precision values, in place.
#include "engine_internal.h"

#include <cmath>

namespace vesperin_engine
{
void fft_build_plan (Fft1024& plan)
{
    for (uint32_t n = 0; n < FRAME_SIZE; ++n)
    {
        uint32_t reversed = 0;
        for (uint32_t bit = 0; bit < 10; ++bit)
            reversed |= ((n >> bit) & 1u) << (9 - bit);
        plan.bit_reverse[n] = static_cast<uint16_t> (reversed);
    }

    for (uint32_t k = 0; k < FRAME_SIZE / 2; ++k)
    {
        const float angle = -TWO_PI * static_cast<float> (k) / 1024.0f;
        plan.twiddles[k][0] = std::cos (angle);
        plan.twiddles[k][1] = std::sin (angle);
    }
}

void fft_1024 (const Fft1024& plan, float* data, bool inverse)
{
    for (uint32_t i = 0; i < FRAME_SIZE; ++i)
    {
        const uint32_t j = plan.bit_reverse[i];
        if (j > i)
        {
            const float re = data[2 * i];
            const float im = data[2 * i + 1];
            data[2 * i] = data[2 * j];
            data[2 * i + 1] = data[2 * j + 1];
            data[2 * j] = re;
            data[2 * j + 1] = im;
        }
    }

    // the inverse uses the conjugate twiddles
    const float sign = inverse ? -1.0f : 1.0f;

    for (uint32_t len = 2; len <= FRAME_SIZE; len *= 2)
    {
        const uint32_t half = len / 2;
        const uint32_t stride = FRAME_SIZE / len;
        for (uint32_t block = 0; block < FRAME_SIZE; block += len)
        {
            for (uint32_t i = 0; i < half; ++i)
            {
                const float w_re = plan.twiddles[i * stride][0];
                const float w_im = sign * plan.twiddles[i * stride][1];
                float* a = data + 2 * (block + i);
                float* b = data + 2 * (block + i + half);
                // complex product t = b w, real part then imaginary part as written
                const float t_re = b[0] * w_re - b[1] * w_im;
                const float t_im = b[0] * w_im + b[1] * w_re;
                const float a_re = a[0];
                const float a_im = a[1];
                b[0] = a_re - t_re;
                b[1] = a_im - t_im;
                a[0] = a_re + t_re;
                a[1] = a_im + t_im;
            }
        }
    }

    if (inverse)
    {
        const float scale = 1.0f / 1024.0f;
        for (uint32_t i = 0; i < 2 * FRAME_SIZE; ++i)
            data[i] *= scale;
    }
}
} // namespace vesperin_engine
