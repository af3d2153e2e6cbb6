// Script vector arithmetic: 100,000 additions and dot products of three-component vectors through
// the "Gmath" userdata, against the same arithmetic written on plain Lua tables.
//   BM_GmathVectors  c = a + b; s = s + Gmath.dot(c, b)
//   BM_TableVectors  c = {a[1] + b[1], ...}; s = s + c[1] * b[1] + ...
#include <lua.hpp>

#include <cstdio>

#include "BenchRatio.h"
#include "gamelibs/lua/LuaGmath.h"

namespace {

// Each turn gives c = (1.5, 2.25, 3.125) and adds 0.75 + 0.5625 + 0.390625 = 1.703125 to s, so the
// chunk returns 170312.5. Holding Gmath.dot in a local keeps its table lookup out of the loop.
const char* const kGmathLoop = R"(
  local a, b = Gmath.Vec3(1, 2, 3), Gmath.Vec3(0.5, 0.25, 0.125)
  local dot = Gmath.dot
  local s = 0
  for i = 1, 100000 do
    local c = a + b
    s = s + dot(c, b)
  end
  return s)";

// Same inputs and same sum as the Gmath chunk; every turn builds a new table for c, as the other
// builds a new vector.
const char* const kTableLoop = R"(
  local a, b = {1, 2, 3}, {0.5, 0.25, 0.125}
  local s = 0
  for i = 1, 100000 do
    local c = {a[1] + b[1], a[2] + b[2], a[3] + b[3]}
    s = s + c[1] * b[1] + c[2] * b[2] + c[3] * b[3]
  end
  return s)";

void RunLoop(benchmark::State& state, const char* chunk) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
  if (luaL_loadstring(L, chunk) != LUA_OK) {
    // The message belongs to the Lua state, so it is handed over before lua_close.
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  // Takes the compiled chunk off the stack and keeps it in the registry, so an iteration fetches
  // it by number and compiles nothing.
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  double sum = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    sum += lua_tonumber(L, -1);
    // Removes the result, leaving the stack as it was before the iteration; otherwise it would
    // grow with each one.
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  // The factor must equal the loop count written in both chunks.
  state.SetItemsProcessed(state.iterations() * 100000);
  lua_close(L);
}

void BM_GmathVectors(benchmark::State& state) { RunLoop(state, kGmathLoop); }
void BM_TableVectors(benchmark::State& state) { RunLoop(state, kTableLoop); }

}  // namespace

BENCHMARK(BM_GmathVectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableVectors)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of the Gmath loop / time of the same loop on plain tables (below 1: Gmath is faster):\n");
  reporter.PrintRatio("100,000 Vec3 additions and dot products", "BM_GmathVectors", "BM_TableVectors");
  benchmark::Shutdown();
  return 0;
}
