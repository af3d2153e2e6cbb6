#include "raknet/Rand.h"

#include <mutex>
#include <random>

namespace RakNet {

namespace {

std::mutex g_lock;
std::mt19937 g_generator;

}  // namespace

void seedMT(uint32_t seed) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_generator.seed(seed);
}

uint32_t randomMT() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<uint32_t>(g_generator());
}

}  // namespace RakNet
