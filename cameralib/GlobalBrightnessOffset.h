#pragma once
// The brightness offset every after-effect colour correction adds (-1 to 1); the options' gamma sets
// it, 0 until then.
extern float GlobalBrightnessOffset;
