#pragma once
// The input device the game starts with.

// True unless official QA mode turns the switch "DEFAULT_INPUT_IS_PAD" of section "CONFIG" off (a
// missing key and every run outside QA mode count as true). When true and pad 0 is connected, pad 0
// becomes the active device of the input maps; otherwise the device stays as the options made it.
bool GetDefaultInputIsPad();
