#pragma once
// Cheap sine, cosine and arc sine of the AI's collision avoidance. They are meant for angles in
// [-pi, pi] (the arc sine for ratios in [0, 1]) and give the same bits on every machine.
// The matching fast arc cosine is FastAcos (gamelibs/util/Geometry.h).

// The parabola 4/pi x - 4/pi^2 x|x| with one refinement step; each step in double, rounded to float.
float FastSin(float x);
// FastSin(x + pi/2), the argument wrapped by -2pi above pi; no other range reduction.
float FastCos(float x);
// x + x^3/6 + 0.075 x^5.
float FastASin(float x);
