#pragma once
// The input device the game starts with.

// True unless official QA mode turns the switch "DEFAULT_INPUT_IS_PAD" of section "CONFIG" off (a
// missing key and every run outside QA mode count as true). When true and pad 0 is connected, pad 0
// becomes the active device of the input maps; otherwise the device stays as the options made it.
// Main thread only: it swaps the input maps, which the main thread reads every frame.
bool GetDefaultInputIsPad();

// The start-up work runs on the resource worker: it only asks for the choice, and the application's
// next presented frame makes it (ApplyRequestedDefaultInputChoice, main thread).
void RequestDefaultInputChoice();
// Makes the choice once when it was asked for; true when it ran this call.
bool ApplyRequestedDefaultInputChoice();
