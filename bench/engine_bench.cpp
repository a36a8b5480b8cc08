// Engine benchmarks. Each audio benchmark processes one block per iteration
// and reports:
//   ns_per_sample  CPU nanoseconds per stereo sample
//   rtf            real-time factor: seconds of audio per CPU second
// Flush-to-zero and denormals-are-zero are on, as in the plug-in's audio
// callback, except where a benchmark's name says FtzOff.
#include "engine_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

//==============================================================================
// Memory obtained while counting is on, through every global allocation function.
namespace
{
bool counting = false;
size_t counted_bytes = 0;

void* allocate (std::size_t size) noexcept
{
    if (counting)
        counted_bytes += size;
    return std::malloc (size == 0 ? 1 : size);
}

// every pointer that the replaced operator new returns comes from malloc
void release (void* p) noexcept
{
    std::free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

namespace
{
using namespace vesperin_engine;

//==========================================================================
/** Sets the SSE flush-to-zero and denormals-are-zero flags for its lifetime. */
class ScopedFlushToZero
{
public:
    explicit ScopedFlushToZero (bool on)
    {
#if defined(__SSE2__)
        saved = _mm_getcsr();
        const unsigned int flags = _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON;
        _mm_setcsr (on ? (saved | flags) : (saved & ~flags));
#else
        (void) on;
#endif
    }

    ~ScopedFlushToZero()
    {
#if defined(__SSE2__)
        _mm_setcsr (saved);
#endif
    }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    unsigned int saved = 0;
};

std::vector<float> make_noise (size_t n, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

/** Process CPU time from construction; wraps one benchmark's measured loop. */
class CpuTimer
{
public:
    CpuTimer()
        : start (std::clock()) {}
    double seconds() const { return static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC; }

private:
    std::clock_t start;
};

void report (benchmark::State& state, const CpuTimer& timer, uint32_t block, double rate)
{
    const double seconds = timer.seconds();
    const double samples = static_cast<double> (state.iterations()) * block;
    if (samples <= 0.0 || seconds <= 0.0)
        return;
    state.counters["ns_per_sample"] = seconds * 1e9 / samples;
    state.counters["rtf"] = samples / rate / seconds;
}

/** Stereo noise through one engine, one block per iteration. */
class StreamRunner
{
public:
    StreamRunner (double rate, uint32_t block_size)
        : engine (reverb_engine_create (rate)), block (block_size), left (make_noise (static_cast<size_t> (rate), 1)), right (make_noise (static_cast<size_t> (rate), 2)), out_left (block_size), out_right (block_size)
    {
    }

    ~StreamRunner() { reverb_engine_free (engine); }

    StreamRunner (const StreamRunner&) = delete;
    StreamRunner& operator= (const StreamRunner&) = delete;

    void process (const ReverbParams& p)
    {
        if (position + block > left.size())
            position = 0;
        reverb_engine_process (engine, left.data() + position, right.data() + position, out_left.data(), out_right.data(), block, &p);
        position += block;
        benchmark::DoNotOptimize (out_left.data());
        benchmark::DoNotOptimize (out_right.data());
    }

    /** Warms the engine up so the reverb and the unmask stage are fully active. */
    void warm_up (const ReverbParams& p, double seconds, double rate)
    {
        const auto blocks = static_cast<size_t> (seconds * rate / block);
        for (size_t i = 0; i < blocks; ++i)
            process (p);
    }

    ReverbEngine* engine;
    uint32_t block;

private:
    std::vector<float> left, right, out_left, out_right;
    size_t position = 0;
};

void run_stream (benchmark::State& state, double rate, uint32_t block, const ReverbParams& p)
{
    ScopedFlushToZero ftz (true);
    StreamRunner runner (rate, block);
    runner.warm_up (p, 0.5, rate);
    const CpuTimer timer;
    for (auto _ : state)
        runner.process (p);
    report (state, timer, block, rate);
}

//==========================================================================
void BM_Headline_48k_256_StereoNoise_HallDefaults_UnmaskOn (benchmark::State& state)
{
    run_stream (state, 48000.0, 256, DEFAULT_PARAMS);
}

void BM_Mode (benchmark::State& state)
{
    ReverbParams p = DEFAULT_PARAMS;
    p.mode = static_cast<float> (state.range (0));
    const char* names[] = { "Hall", "Chamber", "Room", "Plate", "Ambience", "Cathedral" };
    state.SetLabel (names[state.range (0)]);
    run_stream (state, 48000.0, 256, p);
}

void BM_UnmaskOff_48k_256 (benchmark::State& state)
{
    ReverbParams p = DEFAULT_PARAMS;
    p.enabled = 0.0f;
    run_stream (state, 48000.0, 256, p);
}

/** 32-sample blocks; besides the mean, the median, 99th and 99.9th
    percentile and the worst block (one block in eight carries an unmask hop)
    in microseconds, wall-clock, so the worst block also holds whatever the
    system did meanwhile. */
void BM_Block32_48k (benchmark::State& state)
{
    ScopedFlushToZero ftz (true);
    StreamRunner runner (48000.0, 32);
    runner.warm_up (DEFAULT_PARAMS, 0.5, 48000.0);
    std::vector<double> block_us;
    block_us.reserve (1 << 20);
    const CpuTimer timer;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        runner.process (DEFAULT_PARAMS);
        const auto end = std::chrono::steady_clock::now();
        if (block_us.size() < block_us.capacity())
            block_us.push_back (std::chrono::duration<double, std::micro> (end - start).count());
    }
    report (state, timer, 32, 48000.0);
    if (block_us.empty())
        return;
    std::sort (block_us.begin(), block_us.end());
    state.counters["p99_block_us"] = block_us[block_us.size() * 99 / 100];
    state.counters["p999_block_us"] = block_us[block_us.size() * 999 / 1000];
    state.counters["worst_block_us"] = block_us.back();
    state.counters["median_block_us"] = block_us[block_us.size() / 2];
}

/** The worst 32-sample block as the engine itself costs it. The engine does
    the same work for the same block of the same input, so the same 4 s of
    blocks run in 5 passes, each on a new engine; each block keeps the least of
    its 5 times, which leaves out what other work on the machine added to one
    pass (on a shared machine a block now and then takes several times as long
    in one pass only). Reported: the largest of those least times, their 99th
    percentile, and for comparison the largest single time. */
void BM_Block32_48k_LeastOfPasses (benchmark::State& state)
{
    ScopedFlushToZero ftz (true);
    const double rate = 48000.0;
    const uint32_t block = 32;
    const auto blocks = static_cast<size_t> (4.0 * rate / block);
    const int passes = 5;
    std::vector<double> least (blocks, 1e300);
    double largest = 0.0;
    for (auto _ : state)
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            StreamRunner runner (rate, block);
            runner.warm_up (DEFAULT_PARAMS, 0.5, rate);
            for (size_t b = 0; b < blocks; ++b)
            {
                const auto start = std::chrono::steady_clock::now();
                runner.process (DEFAULT_PARAMS);
                const auto end = std::chrono::steady_clock::now();
                const double us = std::chrono::duration<double, std::micro> (end - start).count();
                least[b] = std::min (least[b], us);
                largest = std::max (largest, us);
            }
        }
    }
    std::sort (least.begin(), least.end());
    state.counters["worst_block_least_of_5_us"] = least.back();
    state.counters["p99_block_least_of_5_us"] = least[least.size() * 99 / 100];
    state.counters["worst_single_block_us"] = largest;
}

void BM_Rate384k_256 (benchmark::State& state)
{
    run_stream (state, 384000.0, 256, DEFAULT_PARAMS);
}

void BM_ParamsChangingEveryBlock_48k_256 (benchmark::State& state)
{
    ScopedFlushToZero ftz (true);
    StreamRunner runner (48000.0, 256);
    ReverbParams p = DEFAULT_PARAMS;
    uint32_t n = 0;
    const CpuTimer timer;
    for (auto _ : state)
    {
        p.mode = static_cast<float> (n % 6);
        p.decay_s = 0.3f + static_cast<float> (n % 23) * 0.9f;
        p.lowcut_hz = 20.0f + static_cast<float> (n % 37) * 15.0f;
        p.highcut_hz = 19000.0f - static_cast<float> (n % 41) * 300.0f;
        runner.process (p);
        ++n;
    }
    report (state, timer, 256, 48000.0);
}

/** Denormal numbers left in the state that nothing flushes. */
void count_denormals (benchmark::State& state, const ReverbEngine& e)
{
    const auto is_denormal = [] (float x)
    { return std::fpclassify (x) == FP_SUBNORMAL; };
    int peaks = static_cast<int> (is_denormal (e.analysis.input_peak)) + static_cast<int> (is_denormal (e.analysis.output_peak));
    int bins = 0;
    for (float r : e.unmask_stage.reduction)
        bins += static_cast<int> (is_denormal (r));
    state.counters["denormal_peaks"] = peaks;
    state.counters["denormal_reduction_bins"] = bins;
}

/** One second of noise, then 60 s of silence before the measured silence. */
void silence_after_burst (benchmark::State& state, bool flush_to_zero)
{
    ScopedFlushToZero ftz (flush_to_zero);
    const double rate = 48000.0;
    const uint32_t block = 256;
    StreamRunner runner (rate, block);
    runner.warm_up (DEFAULT_PARAMS, 1.0, rate);

    std::vector<float> silence (block, 0.0f), out_left (block), out_right (block);
    const auto silent_blocks = static_cast<size_t> (60.0 * rate / block);
    for (size_t i = 0; i < silent_blocks; ++i)
        reverb_engine_process (runner.engine, silence.data(), silence.data(), out_left.data(), out_right.data(), block, &DEFAULT_PARAMS);

    const CpuTimer timer;
    for (auto _ : state)
    {
        reverb_engine_process (runner.engine, silence.data(), silence.data(), out_left.data(), out_right.data(), block, &DEFAULT_PARAMS);
        benchmark::DoNotOptimize (out_left.data());
    }
    report (state, timer, block, rate);
    count_denormals (state, *runner.engine);
}

void BM_SilenceAfterBurst_60s_FtzOff (benchmark::State& state) { silence_after_burst (state, false); }
void BM_SilenceAfterBurst_60s_FtzOn (benchmark::State& state) { silence_after_burst (state, true); }

void BM_Fft1024 (benchmark::State& state)
{
    ScopedFlushToZero ftz (true);
    Fft1024 plan;
    fft_build_plan (plan);
    auto data = make_noise (2 * FRAME_SIZE, 3);
    bool inverse = false;
    const CpuTimer timer;
    for (auto _ : state)
    {
        fft_1024 (plan, data.data(), inverse);
        inverse = ! inverse; // forward and inverse in turn keep the data bounded
        benchmark::DoNotOptimize (data.data());
    }
    if (state.iterations() > 0)
        state.counters["ns_per_fft"] = timer.seconds() * 1e9 / static_cast<double> (state.iterations());
}

/** Bytes obtained by reverb_engine_create. */
void BM_CreateMemory (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    size_t bytes = 0;
    const CpuTimer timer;
    for (auto _ : state)
    {
        counted_bytes = 0;
        counting = true;
        ReverbEngine* e = reverb_engine_create (rate);
        counting = false;
        bytes = counted_bytes;
        benchmark::DoNotOptimize (e);
        reverb_engine_free (e);
    }
    state.counters["bytes"] = static_cast<double> (bytes);
    state.counters["delay_floats"] = static_cast<double> ((bytes - sizeof (ReverbEngine)) / sizeof (float));
    state.counters["record_bytes"] = static_cast<double> (sizeof (ReverbEngine));
}
} // namespace

BENCHMARK (BM_Headline_48k_256_StereoNoise_HallDefaults_UnmaskOn);
BENCHMARK (BM_Mode)->DenseRange (0, 5);
BENCHMARK (BM_UnmaskOff_48k_256);
BENCHMARK (BM_Block32_48k);
BENCHMARK (BM_Block32_48k_LeastOfPasses)->Iterations (1);
BENCHMARK (BM_Rate384k_256);
BENCHMARK (BM_ParamsChangingEveryBlock_48k_256);
BENCHMARK (BM_SilenceAfterBurst_60s_FtzOff)->Iterations (2000);
BENCHMARK (BM_SilenceAfterBurst_60s_FtzOn)->Iterations (2000);
BENCHMARK (BM_Fft1024);
BENCHMARK (BM_CreateMemory)->Arg (48000)->Arg (384000)->Iterations (3)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
