#pragma once
// Driving the engine from a start-up test: one frame of the game's loop, and frames until what the
// test waits for (a loading job, a destruction) has happened.
#include <chrono>
#include <thread>

#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"

namespace startuptest {

// One engine frame of step seconds: the worlds' update, the synchronisation point, the render.
inline void EngineFrame(KIV::CEngine& engine, float step) {
  engine.UpdateWorlds(0.0f, step);
  engine.GetThreadManager()->RunSyncPoint();
  engine.SyncWorlds();
  engine.RenderWorlds(step);
}

// Engine frames until predicate holds, with a short pause between them for the worker threads;
// false after a minute.
template <class P>
bool FramesUntil(KIV::CEngine& engine, float step, P predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    EngineFrame(engine, step);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

}  // namespace startuptest
