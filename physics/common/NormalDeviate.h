#pragma once
// A normal deviate (mean 0, deviation 1) by the polar method over the masked minimal standard
// generator (Ran0Random); the caller's state is advanced in place.
#include <cstdint>

float NormalDeviate(int32_t& state);
