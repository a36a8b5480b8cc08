// Vesperin reverb engine: flat C interface over an opaque handle.
// The engine knows nothing of any plug-in framework; all of its memory is
// obtained in reverb_engine_create and released in reverb_engine_free.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /** Parameters in engine units, 16 consecutive floats in host parameter order. */
    typedef struct ReverbParams
    {
        float mode; // 0 Hall, 1 Chamber, 2 Room, 3 Plate, 4 Ambience, 5 Cathedral
        float amount; // percent of reverb in the mix, 0..100
        float predelay_ms; // 0..1000
        float decay_s; // 0..30
        float width; // percent of side signal, 0..200
        float tilt_db; // -12..12
        float lowcut_hz; // 20..20000
        float highcut_hz; // 20..20000
        float unmask; // percent, 0..100
        float attack_ms; // 0..1000
        float release_ms; // 0..3000
        float sensitivity_db; // -24..24
        float enabled; // switch: unmask on
        float solo; // switch
        float delta; // switch
        float bypass; // switch
    } ReverbParams;

    /** Copied out after every block: three 128-bin spectra in dB, then two linear peaks. */
    typedef struct AnalysisSnapshot
    {
        float dry_db[128];
        float wet_db[128];
        float reduction_db[128];
        float input_peak;
        float output_peak;
    } AnalysisSnapshot;

    typedef struct ReverbEngine ReverbEngine;

    /** Returns null for a rate that is not finite or lies outside 8000..384000 Hz, or when memory is short. */
    ReverbEngine* reverb_engine_create (double sample_rate);
    void reverb_engine_free (ReverbEngine* engine);
    void reverb_engine_process (ReverbEngine* engine,
                                const float* input_left,
                                const float* input_right,
                                float* output_left,
                                float* output_right,
                                uint32_t num_samples,
                                const ReverbParams* params);
    void reverb_engine_reset (ReverbEngine* engine);
    /** Copies the 386 floats of the AnalysisSnapshot to destination. */
    void reverb_engine_copy_analysis (const ReverbEngine* engine, float* destination);
    /** Always 1024 samples, also for a null handle. */
    int32_t reverb_engine_latency (const ReverbEngine* engine);

#ifdef __cplusplus
}
#endif
