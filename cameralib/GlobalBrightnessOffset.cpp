/*
 * One writable float with constant initialisation, so it reads 0 even while other globals are
 * being constructed.
 */
#include "cameralib/GlobalBrightnessOffset.h"

float GlobalBrightnessOffset = 0.0f;
