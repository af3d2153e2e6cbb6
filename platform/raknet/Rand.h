#pragma once
// The connection layer's shared Mersenne-twister generator.
#include <cstdint>

namespace RakNet {

void seedMT(uint32_t seed);
uint32_t randomMT();

}  // namespace RakNet
