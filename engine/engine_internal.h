// Internal records and operations of the reverb engine. Only the engine's own
// sources and its white-box tests include this header; callers use
// reverb_engine.h.
//
// Every computation is 32-bit float and is written in the order in which it
// is evaluated (the build disables FMA contraction), so results are
// reproducible bit for bit. Later optimisations must keep them identical.
#pragma once

#include "reverb_engine.h"

#include <cmath>
#include <cstdint>

namespace vesperin_engine
{
constexpr uint32_t FRAME_SIZE = 1024; // unmask frame, history rings, latency
constexpr uint32_t HOP_SIZE = 256; // unmask hop
constexpr uint32_t NUM_BINS = FRAME_SIZE / 2 + 1; // DC .. Nyquist
constexpr uint32_t NUM_DISPLAY_BINS = 128;
constexpr uint32_t NUM_LINES = 16;
constexpr uint32_t NUM_LFOS = 8;
constexpr uint32_t NUM_DIFFUSERS = 4; // per channel
constexpr uint32_t NUM_EARLY_TAPS = 12;
constexpr int32_t LATENCY_SAMPLES = static_cast<int32_t> (FRAME_SIZE);

// Values smaller than this in magnitude are stored as 0 in recursive state,
// which keeps denormal numbers out of the feedback paths.
constexpr float FLUSH_THRESHOLD = 1e-25f;

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;

inline float flush_denormal (float x) { return (x < FLUSH_THRESHOLD && x > -FLUSH_THRESHOLD) ? 0.0f : x; }

//==========================================================================
/** A circular float buffer with a write position; the length is fixed at creation. */
struct DelayLine
{
    float* buffer = nullptr;
    uint32_t length = 0;
    uint32_t position = 0; // slot that the next write fills
};

/** Stores x (0 when tiny) at the write position and advances it. */
inline void delay_write (DelayLine& line, float x)
{
    line.buffer[line.position] = flush_denormal (x);
    line.position = line.position + 1 == line.length ? 0 : line.position + 1;
}

/** Linear interpolation between the whole delays trunc(d) and trunc(d) + 1.
    The caller keeps d within [1, length - 2], so neither slot is the one that
    the next write fills. */
inline float delay_read (const DelayLine& line, float d)
{
    const auto whole = static_cast<uint32_t> (d);
    const float fraction = d - static_cast<float> (whole);
    uint32_t ia = line.position + line.length - whole;
    if (ia >= line.length)
        ia -= line.length;
    const uint32_t ib = ia == 0 ? line.length - 1 : ia - 1;
    const float a = line.buffer[ia];
    const float b = line.buffer[ib];
    return a + (b - a) * fraction;
}

/** Largest delay that a read may ask for. */
inline float max_read_delay (const DelayLine& line) { return static_cast<float> (line.length - 2); }

/** Pre-delay step, read before write: below one sample it fades between the
    current and the previous input, so 0 means no delay. */
inline float process_predelay (DelayLine& line, float x, float d)
{
    float p;
    if (d < 1.0f)
    {
        p = d * delay_read (line, 1.0f) + (1.0f - d) * x;
    }
    else
    {
        const float upper = max_read_delay (line);
        p = delay_read (line, d < upper ? d : upper);
    }
    delay_write (line, x);
    return p;
}

/** Linear interpolation between two bins of a per-bin array. */
inline float interpolate_bins (const float* values, uint32_t i, uint32_t i1, float f)
{
    return values[i] + (values[i1] - values[i]) * f;
}

/** Schroeder allpass (z^-delay - g) / (1 - g z^-delay). */
struct AllpassDiffuser
{
    DelayLine line;
    float delay = 0.0f; // whole samples
};

inline float allpass_process (AllpassDiffuser& diffuser, float x, float gain)
{
    float d = diffuser.delay;
    d = d < 1.0f ? 1.0f : d;
    const float upper = max_read_delay (diffuser.line);
    d = d > upper ? upper : d;
    const float v = delay_read (diffuser.line, d);
    const float y = v - gain * x;
    delay_write (diffuser.line, x + gain * y);
    return y;
}

/** Second-order section, transposed direct form II, a0 normalised to 1. */
struct Biquad
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

inline float biquad_process (Biquad& f, float x)
{
    const float y = f.b0 * x + f.s1;
    const float s1 = f.b1 * x - f.a1 * y + f.s2;
    const float s2 = f.b2 * x - f.a2 * y;
    f.s1 = flush_denormal (s1);
    f.s2 = flush_denormal (s2);
    return flush_denormal (y);
}

//==========================================================================
/** The constants of one reverb mode; the core glides between rows. */
struct ModeProfile
{
    float size; // factor on LINE_DELAYS_MS
    float diffusion; // upper bound of the diffuser gains
    float damping_hz; // cutoff of the one-pole lowpass in each line
    float high_decay_ratio; // decay time above the damping cutoff relative to below
    float decay_scale; // factor on decay_s
    float short_decay_scale; // further factor on decay times under 1 s
    float early_level; // level of the early reflections in the reverb
    float late_level; // level of the line network in the reverb
    float mod_depth; // depth of the LFO-driven rotations in the line mix
    float early_size; // factor on EARLY_TAP_MS
    float input_gain; // gain of the diffused input fed into the lines
};

constexpr uint32_t NUM_MODES = 6;
constexpr uint32_t NUM_PROFILE_VALUES = 11;

extern const ModeProfile MODE_PROFILES[NUM_MODES];
extern const float LINE_DELAYS_MS[NUM_LINES];
extern const float DIFFUSER_DELAYS_S[2 * NUM_DIFFUSERS];
extern const float LFO_INITIAL_PHASES[2][NUM_LFOS]; // [0] sin, [1] cos
extern const float LFO_RATES[NUM_LFOS]; // Hz
extern const ReverbParams DEFAULT_PARAMS;
extern const float EARLY_TAP_MS[NUM_EARLY_TAPS];
extern const float EARLY_TAP_GAINS[NUM_EARLY_TAPS]; // left channel

/** The profile's 11 values in table order, for loops over all columns. */
inline float* profile_values (ModeProfile& p) { return &p.size; }
inline const float* profile_values (const ModeProfile& p) { return &p.size; }
static_assert (sizeof (ModeProfile) == NUM_PROFILE_VALUES * sizeof (float), "ModeProfile must be 11 packed floats");

//==========================================================================
/** Buffers, states and coefficients of the reverb network. The 16 lines'
        per-line values are kept as parallel arrays (structure of arrays). */
struct ReverbCore
{
    DelayLine predelay_left, predelay_right;
    DelayLine early_left, early_right;
    AllpassDiffuser diffusers_left[NUM_DIFFUSERS];
    AllpassDiffuser diffusers_right[NUM_DIFFUSERS];
    DelayLine lines[NUM_LINES];

    float diffuser_gains[2 * NUM_DIFFUSERS]; // left 0-3, then right 0-3
    float line_lowpass[NUM_LINES]; // damping state of each line
    float line_gain_low[NUM_LINES];
    float line_gain_high[NUM_LINES];
    float line_delays[NUM_LINES]; // samples

    float lfo_sin[NUM_LFOS], lfo_cos[NUM_LFOS];
    float lfo_step_sin[NUM_LFOS], lfo_step_cos[NUM_LFOS];
    float rotation_sin[NUM_LFOS], rotation_cos[NUM_LFOS];

    // left: low cut 1, low cut 2, high cut 1, high cut 2; then the right channel
    Biquad cut_filters[8];
    float tilt_state_left, tilt_state_right;

    float last_decay_s, last_lowcut_hz, last_highcut_hz, last_tilt_db;
    float sample_rate;
    ModeProfile profile;
    float tilt_coefficient;
    float tilt_gain_low, tilt_gain_high;
    float damping_coefficient;
    uint32_t fdn_counter;

    // Read positions that depend only on values update_coefficients writes
    // (line_delays, profile.early_size), split into whole samples and
    // fraction as delay_read does; refreshed by every update that writes.
    uint32_t line_whole[NUM_LINES];
    float line_fraction[NUM_LINES];
    uint32_t early_whole[2][NUM_EARLY_TAPS]; // left, right
    float early_fraction[2][NUM_EARLY_TAPS];
    /** Most samples the block path may run through each stage at once and
        still read exactly what the sample-by-sample order reads. */
    uint32_t run_limit;
};

/** Puts each LFO phasor back on the unit circle (every 65536 steps). */
inline void normalise_lfo_phasors (ReverbCore& core)
{
    for (uint32_t k = 0; k < NUM_LFOS; ++k)
    {
        const float s = core.lfo_sin[k];
        const float c = core.lfo_cos[k];
        const float magnitude = std::sqrt (s * s + c * c);
        core.lfo_sin[k] = s / magnitude;
        core.lfo_cos[k] = c / magnitude;
    }
}

constexpr uint32_t FFT_SWAPS = 496; // pairs that the bit-reversal permutation exchanges
constexpr uint32_t FFT_FIXED_POINTS = 32; // indices that it leaves in place
constexpr uint32_t FFT_STAGE_TWIDDLES = 1022; // twiddles of the stages with spans 2 .. 512

/** Twiddles and bit-reversal table of the 1024-point FFT, with the same
    twiddles laid out per stage for two butterflies at a time. */
struct Fft1024
{
    uint16_t bit_reverse[FRAME_SIZE];
    float twiddles[FRAME_SIZE / 2][2]; // (cos a, sin a), a = -2 pi k / 1024

    uint16_t swaps[FFT_SWAPS][2]; // (i, bit_reverse[i]) for every i < bit_reverse[i]
    uint16_t fixed_points[FFT_FIXED_POINTS]; // every i == bit_reverse[i]
    // Butterfly i of the stage with span h uses entry h - 2 + i: the real
    // part of its twiddle in stage_real, the imaginary part in stage_imag.
    alignas (16) float stage_real[FFT_STAGE_TWIDDLES];
    alignas (16) float stage_imag[FFT_STAGE_TWIDDLES];
};

/** The ten butterfly stages of fft_1024 on data already in bit-reversed order. */
void fft_1024_stages (const Fft1024& plan, float* data, bool inverse);
/** The stages with spans 4 .. 512 and, for the inverse, the scaling. */
void fft_1024_upper_stages (const Fft1024& plan, float* data, bool inverse);
/** The nine stages of a 512-point FFT on data in (9-bit) bit-reversed order,
    with the stage twiddles of the 1024-point plan. The inverse scales by
    1/1024: it serves the real 1024-point transform of the unmask stage. */
void fft_512_stages (const Fft1024& plan, float* data, bool inverse);

/** Storage of the spectral unmask stage. */
struct UnmaskStage
{
    // complex work areas, real and imaginary interleaved
    float dry_spectrum_left[2 * FRAME_SIZE];
    float dry_spectrum_right[2 * FRAME_SIZE];
    float wet_spectrum_left[2 * FRAME_SIZE];
    float wet_spectrum_right[2 * FRAME_SIZE];

    float dry_ring_left[FRAME_SIZE], dry_ring_right[FRAME_SIZE];
    float wet_ring_left[FRAME_SIZE], wet_ring_right[FRAME_SIZE];
    float output_ring_left[FRAME_SIZE], output_ring_right[FRAME_SIZE];

    Fft1024 fft;
    float window[FRAME_SIZE]; // periodic square-root Hann
    float display_bins[NUM_DISPLAY_BINS]; // fractional FFT bin of each display frequency

    uint32_t ring_index; // slot of the next ring write (the oldest sample)
    uint32_t hop_counter;
    float norm; // 2 / window sum: a bin-centred sine of amplitude A reads A

    float reduction[NUM_BINS]; // dB, attack/release smoothed, kept from hop to hop
    float applied_reduction[NUM_BINS]; // dB, after smoothing across bins
    float dry_magnitude[NUM_BINS];
    float wet_magnitude[NUM_BINS];
    float sample_rate;
};

struct StereoSample
{
    float left, right;
};

/** Fields of ReverbParams by index, in their declared order. */
extern float ReverbParams::*const PARAM_FIELDS[16];
} // namespace vesperin_engine

/** The record behind the opaque handle. */
struct ReverbEngine
{
    vesperin_engine::ReverbCore core;
    vesperin_engine::UnmaskStage unmask_stage;
    AnalysisSnapshot analysis;
    ReverbParams current; // smoothed values the audio path works with
    ReverbParams target; // sanitised parameters of the latest block
    float sample_rate;
    float smoothing_coefficient; // per-sample one-pole of the continuous parameters (20 ms)
    float switch_step; // largest per-sample change of a switch (5 ms ramp)
    uint32_t update_counter;
    float peak_decay; // per-sample decay of the two peak meters (300 ms)
    bool initialised;
};

namespace vesperin_engine
{
// life cycle and coefficients (reverb_engine.cpp)
ReverbParams sanitize_params (const ReverbParams& params);
/** Obtains and builds a complete engine; null when memory cannot be had. */
ReverbEngine* engine_new (float sample_rate);
/** Releases the delay buffers and the record; accepts null. */
void engine_delete (ReverbEngine* engine);
void engine_clear (ReverbEngine& engine);
void update_coefficients (ReverbCore& core, const ReverbParams& params, bool force);
/** Rebuilds the cached read positions and run_limit from line_delays and profile (process_sample.cpp). */
void refresh_read_positions (ReverbCore& core);
/** Number of floats in the 28 delay buffers of an engine at this rate. */
uint64_t delay_buffer_floats (const ReverbCore& core);

// per-sample core (process_sample.cpp)
StereoSample process_sample (ReverbEngine& engine, float left, float right);
/** process_sample for every sample of a block; input_right and output_right may be null. */
void process_block (ReverbEngine& engine, const float* input_left, const float* input_right, float* output_left, float* output_right, uint32_t num_samples);

// unmask stage (unmask_stage.cpp, fft_1024.cpp)
void process_unmask_frame (UnmaskStage& stage, const ReverbParams& params, AnalysisSnapshot& snapshot);
/** Per-hop one-pole coefficient of a reduction that moves with time constant time_ms. */
float unmask_smoothing_coefficient (float time_ms, float sample_rate);
/** Reduction target in dB of a bin with dry magnitude d and reverb magnitude w. */
float unmask_target (float d, float w, float unmask, float sensitivity_db);
void fft_build_plan (Fft1024& plan);
void fft_1024 (const Fft1024& plan, float* data, bool inverse);

/** The start of every block: false (and nothing changed) when a pointer is
    null; otherwise stores the sanitised target and, on the first block after
    creation or reset, takes it as current and forces the coefficient update. */
bool begin_block (ReverbEngine* engine, const float* input_left, const float* output_left, const ReverbParams* params);

/** The plain per-sample form of the signal path, the reference for the
    optimised one above; the agreement tests compare the two. */
namespace plain
{
    StereoSample process_sample (ReverbEngine& engine, float left, float right);
    void process_unmask_frame (UnmaskStage& stage, const ReverbParams& params, AnalysisSnapshot& snapshot);
    void fft_1024 (const Fft1024& plan, float* data, bool inverse);
    /** reverb_engine_process on the plain path. */
    void process (ReverbEngine* engine,
                  const float* input_left,
                  const float* input_right,
                  float* output_left,
                  float* output_right,
                  uint32_t num_samples,
                  const ReverbParams* params);
} // namespace plain
} // namespace vesperin_engine
