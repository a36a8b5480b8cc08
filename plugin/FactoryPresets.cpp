#include "FactoryPresets.h"

// Values in engine units, in parameter order: mode, amount %, pre-delay ms,
// decay s, width %, tilt dB, low cut Hz, high cut Hz, unmask %, attack ms,
// release ms, sensitivity dB, enabled, solo, delta, bypass.
// Entry 0 equals the parameter defaults.
const std::array<FactoryPreset, numFactoryPresets> factoryPresets { {
    { "Initial light", { 0.0f, 35.0f, 20.0f, 2.4f, 100.0f, 0.0f, 80.0f, 18000.0f, 50.0f, 20.0f, 250.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Voice / Northern air", { 0.0f, 24.0f, 45.0f, 2.8f, 115.0f, -1.0f, 150.0f, 11500.0f, 65.0f, 8.0f, 320.0f, 3.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Drums / Copper room", { 2.0f, 22.0f, 8.0f, 0.7f, 95.0f, 1.0f, 110.0f, 13000.0f, 40.0f, 5.0f, 130.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Keys / Glass chamber", { 1.0f, 34.0f, 24.0f, 1.8f, 120.0f, 2.0f, 100.0f, 16000.0f, 45.0f, 15.0f, 270.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Guitar / Silver plate", { 3.0f, 29.0f, 18.0f, 2.1f, 110.0f, -2.0f, 170.0f, 10000.0f, 55.0f, 10.0f, 230.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Strings / Winter hall", { 0.0f, 38.0f, 30.0f, 3.6f, 135.0f, -2.0f, 160.0f, 11000.0f, 40.0f, 35.0f, 500.0f, -2.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Mix / Close ambience", { 4.0f, 16.0f, 2.0f, 0.45f, 80.0f, 0.0f, 90.0f, 15500.0f, 30.0f, 4.0f, 120.0f, -3.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Pad / Polar cathedral", { 5.0f, 48.0f, 65.0f, 7.5f, 150.0f, -3.0f, 200.0f, 9000.0f, 60.0f, 40.0f, 850.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Piano / Velvet space", { 1.0f, 32.0f, 35.0f, 3.1f, 110.0f, -4.0f, 130.0f, 8500.0f, 60.0f, 25.0f, 420.0f, 3.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Send / Open sky", { 0.0f, 100.0f, 18.0f, 2.5f, 120.0f, 0.0f, 100.0f, 14000.0f, 50.0f, 15.0f, 350.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f } },
    { "Percussion / Tin halo", { 3.0f, 27.0f, 5.0f, 1.2f, 140.0f, 4.0f, 240.0f, 18000.0f, 50.0f, 3.0f, 180.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
    { "Atmosphere / Long night", { 5.0f, 60.0f, 100.0f, 12.0f, 160.0f, -5.0f, 260.0f, 6500.0f, 70.0f, 60.0f, 1200.0f, 4.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
} };
