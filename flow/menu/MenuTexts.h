#pragma once
// The fixed texts of the menu flow: labels, state names and event paths are held in texts of 32, 64
// or 128 characters (31, 63 or 127 characters and the terminator), never written past their end.
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"

using FSMText32 = KIV::TString<char, KIV::FixedArray<char, 32>>;
using FSMText64 = KIV::TString<char, KIV::FixedArray<char, 64>>;
using FSMText128 = KIV::TString<char, KIV::FixedArray<char, 128>>;

// ASCII case-insensitive equality (null reads as ""), the comparison of labels.
bool MenuLabelsEqual(const char* a, const char* b);
