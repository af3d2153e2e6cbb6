#include "kiv/render/Particle.h"

#include <tinyxml.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kiv/core/RowProduct.h"
#include "kiv/core/Utf8Check.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/ParticleBehaviour.h"
#include "kiv/render/World.h"


namespace KIV {
namespace Particle {

CParticleSystem::CParticleSystem(const SystemDescriptor& descriptor, uint32 budget)
    : CObject3d(descriptor.name.c_str(), kClassParticleSystem), m_descriptor(descriptor), m_budget(budget) {}

CParticleSystem::~CParticleSystem() {
  SafeRelease(m_material);
  // A behaviour held elsewhere as well outlives the system: it forgets the emitters first, or one freed
  // and made again at the same address (or one taken into another system) would find the follows kept
  // for the old system.
  for (Emitter* emitter : m_emitters) LetGo(emitter);
  for (IBehaviour* behaviour : m_behaviours) behaviour->Release();
}

void CParticleSystem::LetGo(Emitter* emitter) {
  LetSleep(emitter);
  emitter->m_system = nullptr;
  for (IBehaviour* behaviour : m_behaviours) behaviour->ForgetEmitter(emitter);
  emitter->Release();
}

bool CParticleSystem::AddEmitter(Emitter* emitter) {
  if (emitter == nullptr || emitter->m_system != nullptr) return false;
  emitter->m_system = this;
  emitter->AddRef();
  m_emitters.push_back(emitter);
  // One taken from another system may still carry particles.
  if (!emitter->IsIdle()) Wake(emitter);
  return true;
}

void CParticleSystem::Wake(Emitter* emitter) {
  if (emitter->m_awake) return;
  emitter->m_awake = true;
  ++m_awakeEmitters;
}

void CParticleSystem::LetSleep(Emitter* emitter) {
  if (!emitter->m_awake) return;
  emitter->m_awake = false;
  --m_awakeEmitters;
}

void Emitter::WakeInSystem() {
  // The rate is positive and the emitter not awake (NoteRate): what is left of CanEmit and Wake.
  if (m_system == nullptr || !std::isfinite(m_rate)) return;
  m_awake = true;
  ++m_system->m_awakeEmitters;
}

bool CParticleSystem::RemoveEmitter(Emitter* emitter) {
  const auto found = std::find(m_emitters.begin(), m_emitters.end(), emitter);
  if (found == m_emitters.end()) return false;
  m_emitters.erase(found);
  LetGo(emitter);
  return true;
}

Emitter* CParticleSystem::GetEmitter(int index) const {
  return index >= 0 && index < GetNumEmitters() ? m_emitters[static_cast<size_t>(index)] : nullptr;
}

bool CParticleSystem::HasEmitter(const Emitter* emitter) const {
  return emitter != nullptr && emitter->m_system == this;
}

bool CParticleSystem::AddBehaviour(IBehaviour* behaviour) {
  if (behaviour == nullptr || std::find(m_behaviours.begin(), m_behaviours.end(), behaviour) != m_behaviours.end()) return false;
  behaviour->AddRef();
  m_behaviours.push_back(behaviour);
  bool sizesRead = false;
  for (const IBehaviour* b : m_behaviours) sizesRead = sizesRead || b->ReadsSizes();
  m_stepped.clear();
  for (IBehaviour* b : m_behaviours) {
    if (sizesRead || !b->WritesOnlySizes()) m_stepped.push_back(b);
  }
  m_stepsWithRender = m_stepsWithRender && behaviour->StepsWithRender();
  return true;
}

IBehaviour* CParticleSystem::GetBehaviourAt(int index) const {
  return index >= 0 && index < GetNumBehaviours() ? m_behaviours[static_cast<size_t>(index)] : nullptr;
}

IBehaviour* CParticleSystem::GetBehaviour(uint32 classId) const {
  for (IBehaviour* behaviour : m_behaviours) {
    if (behaviour->GetClassID() == classId) return behaviour;
  }
  return nullptr;
}

namespace {

// Ages, moves and retires one emitter's particles; the count of survivors. Survivors keep their
// order: each run of them between two retired particles moves down as one block.
size_t AgeEmitterParticles(std::vector<float>& positionsOf, std::vector<float>& velocitiesOf, std::vector<float>& sizesOf,
                           std::vector<float>& lifetimesOf, float timeStep) {
  const size_t count = lifetimesOf.size();
  float* positions = positionsOf.data();
  float* velocities = velocitiesOf.data();
  float* sizes = sizesOf.data();
  float* lifetimes = lifetimesOf.data();
  size_t kept = 0;
#ifdef KIV_ROW_PRODUCT_SSE
  const __m128 xyzMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 ageOne = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
#endif
  for (size_t i = 0; i < count;) {
    // Particle `end` of the run, its velocity and where it moves down to.
    size_t end = i;
    const float* p = &positions[4 * i];
    const float* v = &velocities[3 * i];
    float* q = &positions[4 * kept];
#ifdef KIV_ROW_PRODUCT_SSE
    // The three coordinates and the age in one row: the age lane adds 1 x step, the step itself.
    // A velocity followed by another is read whole and its fourth lane replaced; the last one alone.
    const __m128 step = _mm_set1_ps(timeStep);
    const auto moved = [&](const float* row, const float* velocity) {
      return _mm_add_ps(_mm_loadu_ps(row), _mm_mul_ps(_mm_or_ps(_mm_and_ps(_mm_loadu_ps(velocity), xyzMask), ageOne), step));
    };
    // Two particles a turn while both have a successor. The second's test reads its own age and
    // life, which the first's row, stored at or below the first's slot, does not reach.
    bool retired = false;
    for (; end + 2 < count; end += 2, p += 8, v += 6, q += 8) {
      if (p[3] + timeStep > lifetimes[end]) {
        retired = true;
        break;
      }
      const bool secondRetires = p[7] + timeStep > lifetimes[end + 1];
      _mm_storeu_ps(q, moved(p, v));
      if (secondRetires) {
        ++end;  // the run ends at the second
        retired = true;
        break;
      }
      _mm_storeu_ps(q + 4, moved(p + 4, v + 3));
    }
    if (!retired) {
      for (; end + 1 < count; ++end, p += 4, v += 3, q += 4) {
        if (p[3] + timeStep > lifetimes[end]) break;
        _mm_storeu_ps(q, moved(p, v));
      }
      if (end + 1 == count && !(p[3] + timeStep > lifetimes[end])) {
        _mm_storeu_ps(q, _mm_add_ps(_mm_loadu_ps(p), _mm_mul_ps(_mm_setr_ps(v[0], v[1], v[2], 1.0f), step)));
        ++end;
      }
    }
#else
    for (; end < count; ++end, p += 4, v += 3, q += 4) {
      const float age = p[3] + timeStep;
      if (age > lifetimes[end]) break;
      for (int a = 0; a < 3; ++a) q[a] = p[a] + v[a] * timeStep;
      q[3] = age;
    }
#endif
    const size_t run = end - i;
    // Until the first particle retires every particle stays in its own slot: only its position moves.
    if (run != 0 && kept != i) {
      std::memmove(&velocities[3 * kept], &velocities[3 * i], 3 * run * sizeof(float));
      std::memmove(&sizes[2 * kept], &sizes[2 * i], 2 * run * sizeof(float));
      std::memmove(&lifetimes[kept], &lifetimes[i], run * sizeof(float));
    }
    kept += run;
    i = end + 1;  // past the retired particle that ended the run
  }
  if (kept != count) {
    positionsOf.resize(4 * kept);
    velocitiesOf.resize(3 * kept);
    sizesOf.resize(2 * kept);
    lifetimesOf.resize(kept);
  }
  return kept;
}

}  // namespace

void CParticleSystem::StepEmitters(float timeStep) {
  if (m_awakeEmitters == 0) {
    // Every emitter idle: the walk below would skip each and show nothing.
    m_positions.clear();
    m_ages.clear();
    return;
  }
  const float life = m_descriptor.life;
  uint32 alive = 0;
  // The emitters the steps below work on, in their order. An idle emitter, with no rate, less than a
  // particle carried and none alive after ageing, has nothing to emit, step or show: its carry would
  // only add a zero (it is never -0, nor here a NaN). Nothing below changes another emitter's state.
  m_stepping.clear();
  for (Emitter* e : m_emitters) {
    // Most emitters, idle, hold no particles.
    if (!e->m_lifetimes.empty()) {
      alive += static_cast<uint32>(AgeEmitterParticles(e->m_positions, e->m_velocities, e->m_sizes, e->m_lifetimes, timeStep));
    }
    if (e->IsIdle()) {
      LetSleep(e);
      continue;
    }
    m_stepping.push_back(e);
  }
  size_t total = 0;  // the particles shown: every emitter's after its emission
  for (Emitter* e : m_stepping) {
    // Emit: rate x step, the fraction carried.
    const float rate = e->CanEmit() ? e->m_rate : 0.0f;
    e->m_carry += rate * timeStep;
    if (!(e->m_carry < 1.0e7f)) e->m_carry = 0.0f;
    // The emitter's place is only needed by what it emits, and it emits exactly when a whole particle
    // is carried into a system with room: most emitters, idle or in a full system, emit nothing.
    float world[16];
    if (e->m_carry >= 1.0f && alive < m_budget) e->ComputeWorldMatrix(world);
    while (e->m_carry >= 1.0f) {
      e->m_carry -= 1.0f;
      // A full system drops the rest of this step's particles (not one by one: a huge rate would
      // spin here for millions of turns).
      if (alive >= m_budget) {
        // The carry's fraction, as fmod(carry, 1) gives it: the carry lies in [0, 1e7), so its whole
        // part converts exactly both ways and the difference, a tail of its own bits, is exact.
        e->m_carry -= static_cast<float>(static_cast<int32>(e->m_carry));
        break;
      }
      ++alive;
      ++e->m_emittedTotal;
      e->m_positions.insert(e->m_positions.end(), {world[12], world[13], world[14], 0.0f});
      for (int a = 0; a < 3; ++a) {
        const float* v = e->m_velocity;
        e->m_velocities.push_back(v[0] * world[a] + v[1] * world[4 + a] + v[2] * world[8 + a]);
      }
      e->m_sizes.insert(e->m_sizes.end(), {e->m_size[0], e->m_size[1]});
      e->m_lifetimes.push_back(life > 0.0f ? life : 1.0f);
    }
    // The behaviours below move, turn, size and place particles but keep their count.
    total += e->m_lifetimes.size();
    if (e->m_lifetimes.empty()) continue;
    ParticleBatch batch;
    batch.emitter = e;
    batch.positions = e->m_positions.data();
    batch.sizes = e->m_sizes.data();
    batch.velocities = e->m_velocities.data();
    batch.lifetimes = e->m_lifetimes.data();
    batch.count = static_cast<uint32>(e->m_lifetimes.size());
    for (IBehaviour* behaviour : m_stepped) behaviour->Step(batch);
  }
  // What the system shows: every emitter's particles.
  m_positions.resize(3 * total);
  m_ages.resize(total);
  float* shownPositions = m_positions.data();
  float* shownAges = m_ages.data();
  size_t shown = 0;
  for (const Emitter* e : m_stepping) {
    const size_t n = e->m_lifetimes.size();
    if (n == 0) continue;  // shows nothing; past here shown < total, so total - 1 - shown cannot wrap
    const float* source = e->m_positions.data();
    size_t i = 0;
#ifdef KIV_ROW_PRODUCT_SSE
    // A whole row each: its fourth lane lands on the next particle's x, written right after. The last
    // particle shown has no next one and takes the plain copy.
    const size_t rows = std::min(n, total - 1 - shown);
    // Two rows a turn, the second written after the first, over the first's fourth lane.
    for (; i + 2 <= rows; i += 2, shown += 2, source += 8) {
      const __m128 first = _mm_loadu_ps(source), second = _mm_loadu_ps(source + 4);
      _mm_storeu_ps(&shownPositions[3 * shown], first);
      _mm_storeu_ps(&shownPositions[3 * shown + 3], second);
      shownAges[shown] = source[3];
      shownAges[shown + 1] = source[7];
    }
    for (; i < rows; ++i, ++shown, source += 4) {
      _mm_storeu_ps(&shownPositions[3 * shown], _mm_loadu_ps(source));
      shownAges[shown] = source[3];
    }
#endif
    for (; i < n; ++i, ++shown, source += 4) {
      shownPositions[3 * shown] = source[0];
      shownPositions[3 * shown + 1] = source[1];
      shownPositions[3 * shown + 2] = source[2];
      shownAges[shown] = source[3];
    }
  }
  assert(shown == total);
}

bool Emitter::Init(const Emitter& from) {
  if (&from == this) return false;
  m_rate = from.m_rate;
  m_spread = from.m_spread;
  m_param = from.m_param;
  m_hasRatio = from.m_hasRatio;
  m_hasSpeed = from.m_hasSpeed;
  m_values[0] = from.m_values[0];
  m_values[1] = from.m_values[1];
  NoteRate();
  SetParticleVelocity(from.m_velocity);
  SetParticleSize(from.m_size);
  SetLocalMatrix(from.GetLocalMatrix());
  for (int i = 0; i < from.GetPropertyCount(); ++i) SetProperty(from.GetPropertyAt(i).first.c_str(), from.GetPropertyAt(i).second.c_str());
  return true;
}

bool Emitter::SetValue(uint16 handle, float value) {
  if (!std::isfinite(value)) return false;
  if ((handle == kRatioHandle && m_hasRatio) || (handle == kSpeedHandle && m_hasSpeed)) {
    m_values[handle] = value;
    return true;
  }
  return false;
}

float Emitter::GetValue(uint16 handle) const {
  return (handle == kRatioHandle && m_hasRatio) || (handle == kSpeedHandle && m_hasSpeed) ? m_values[handle] : 0.0f;
}

void Emitter::ClearParticles() {
  m_positions.clear();
  m_sizes.clear();
  m_velocities.clear();
  m_lifetimes.clear();
  m_carry = 0.0f;
}

void CParticleSystem::SetParticleMaterial(IParticleMaterial* material) {
  if (material != nullptr) material->AddRef();
  SafeRelease(m_material);
  m_material = material;
}

void CParticleSystem::StepSystem(const float*, float, float timeStep, float) {
  if (!(timeStep > 0.0f) || !std::isfinite(timeStep)) return;
  if (!m_emitters.empty()) {
    StepEmitters(timeStep);
    return;
  }
  // The survivors close up in one pass, in their order.
  size_t kept = 0;
  for (size_t i = 0, n = m_ages.size(); i < n; ++i) {
    const float age = m_ages[i] + timeStep;
    if (age > m_descriptor.life) continue;
    m_ages[kept] = age;
    if (kept != i) {
      for (size_t a = 0; a < 3; ++a) m_positions[3 * kept + a] = m_positions[3 * i + a];
    }
    ++kept;
  }
  if (kept != m_ages.size()) {
    m_ages.resize(kept);
    m_positions.resize(3 * kept);
  }
  float world[16];
  ComputeWorldMatrix(world);
  m_emitDebt += m_descriptor.emitRate * timeStep;
  while (m_emitDebt >= 1.0f && m_ages.size() < m_budget) {
    m_emitDebt -= 1.0f;
    // A fixed ring pattern around the emitter: the same on every run.
    const float angle = static_cast<float>(m_emitted % 12u) * 0.5235988f;
    const float radius = 0.25f * static_cast<float>(1u + m_emitted % 4u);
    ++m_emitted;
    m_positions.push_back(world[12] + radius * std::cos(angle));
    m_positions.push_back(world[13]);
    m_positions.push_back(world[14] + radius * std::sin(angle));
    m_ages.push_back(0.0f);
  }
  if (m_ages.size() >= m_budget) m_emitDebt = 0.0f;
}

void CParticleSystem::SetParticles(const std::vector<float>& positions) {
  m_positions.assign(positions.begin(), positions.begin() + static_cast<long>(positions.size() / 3 * 3));
  m_ages.assign(m_positions.size() / 3, 0.0f);
}

void CParticleSystem::ComputeCloudParams(const float* positions, uint32 count, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  if (positions == nullptr || count == 0) return;
  for (uint32 i = 0; i < count; ++i) {
    for (int a = 0; a < 3; ++a) out[a] += positions[3 * i + static_cast<uint32>(a)];
  }
  for (int a = 0; a < 3; ++a) out[a] /= static_cast<float>(count);
  for (uint32 i = 0; i < count; ++i) {
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) d2 += (positions[3 * i + static_cast<uint32>(a)] - out[a]) * (positions[3 * i + static_cast<uint32>(a)] - out[a]);
    out[3] = std::max(out[3], std::sqrt(d2));
  }
}

IParticleMaterial::~IParticleMaterial() {
  for (CMesh* mesh : m_meshes) mesh->Release();
}

void IParticleMaterial::SetCloudParams(const float params[4]) {
  for (int i = 0; i < 4; ++i) m_cloudParams[i] = params[i];
  m_hasCloud = true;
}

void IParticleMaterial::SetRow(int row, const float values[4], float factor) {
  for (int i = 0; i < 4; ++i) m_movement[row][i] = values[i] * factor;
  if (row == 2) ++m_movementUpdates;
}

void IParticleMaterial::AddMesh(CMesh* mesh) {
  if (mesh == nullptr) return;
  mesh->AddRef();
  m_meshes.push_back(mesh);
}

void RenderData::AppendShown(const std::vector<float>& positions) {
  m_positions.insert(m_positions.end(), positions.begin(), positions.end());
}

namespace {

// The depth's bits as an unsigned key of the same order as the floats (both zeros one key).
inline uint32 OrderedBits(float depth) {
  if (depth == 0.0f) depth = 0.0f;
  uint32 bits;
  std::memcpy(&bits, &depth, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// A sort entry: the key in the high half, the emission index in the low one. The sort's four-at-a-time
// loop lays its entries out the same way.
inline uint64 SortEntry(uint32 key, uint32 index) { return static_cast<uint64>(key) << 32 | index; }

// One pass of the radix sort: every entry less `base` (kLessBase; else as it is), in order, to the
// next place of its byte at `shift` (`place`: the first place of each byte value), two entries a turn.
template <bool kLessBase>
void ScatterByByte(const uint64* in, size_t n, uint64* to, uint32* place, int shift, uint64 base) {
  const auto entry = [&](size_t i) { return kLessBase ? in[i] - base : in[i]; };
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const uint64 first = entry(i), second = entry(i + 1);
    to[place[(first >> shift) & 0xFFu]++] = first;
    to[place[(second >> shift) & 0xFFu]++] = second;
  }
  if (i < n) {
    const uint64 last = entry(i);
    to[place[(last >> shift) & 0xFFu]++] = last;
  }
}

// Sorts entries that stand in order but for a few, each not far from its place. Past `maxShifts`
// moves the entries are too far out of order for it: it stops, leaving them a mix of the input, and
// gives false.
bool InsertionSort(uint64* e, size_t n, size_t maxShifts) {
  size_t shifts = 0;
  for (size_t i = 1; i < n; ++i) {
    const uint64 x = e[i];
    if (!(x < e[i - 1])) continue;
    size_t j = i;
    do {
      e[j] = e[j - 1];
      --j;
    } while (j > 0 && x < e[j - 1]);
    e[j] = x;
    shifts += i - j;
    if (shifts > maxShifts) return false;
  }
  return true;
}

// The number of bits of a value (0 for 0).
inline int BitWidth(uint32 value) { return value == 0 ? 0 : 32 - __builtin_clz(value); }

// kPasses radix passes over the bytes of the keys less `low` from bit `lowest` up (the bits above them
// zero in every one), each placing every entry, in order, after those of lower byte values; the first
// pass made leaves the entries less `low` (the index in the low half stays). A pass whose byte is the
// same for every key is skipped. The counts stay the same from pass to pass, so they are all taken in
// one walk and each pass's first places all made in one loop up front.
template <int kPasses>
void RadixPasses(std::vector<uint64>& entries, std::vector<uint64>& scratch, size_t n, int lowest, uint32 low) {
  const int shift = 32 + lowest;
  uint64 base = static_cast<uint64>(low) << 32;
  uint32 counts[kPasses][256];
  std::memset(counts, 0, sizeof counts);
  const uint64* e = entries.data();
  for (size_t i = 0; i < n; ++i) {
    const uint64 relative = e[i] - base;
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(relative >> (shift + 8 * pass)) & 0xFFu];
  }
  bool skip[kPasses];
  for (int pass = 0; pass < kPasses; ++pass) skip[pass] = counts[pass][((e[0] - base) >> (shift + 8 * pass)) & 0xFFu] == n;
  uint32 start[kPasses] = {};
  for (int b = 0; b < 256; ++b) {
    for (int pass = 0; pass < kPasses; ++pass) {
      const uint32 c = counts[pass][b];
      counts[pass][b] = start[pass];
      start[pass] += c;
    }
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    if (skip[pass]) continue;
    // Only the first pass made takes the base off; the entries it leaves are less it already.
    if (base != 0) {
      ScatterByByte<true>(entries.data(), n, scratch.data(), counts[pass], shift + 8 * pass, base);
    } else {
      ScatterByByte<false>(entries.data(), n, scratch.data(), counts[pass], shift + 8 * pass, 0);
    }
    entries.swap(scratch);
    base = 0;
  }
}

// Sorts the first n (key << 32 | emission index) by key, equal keys in emission order; every key lies
// in [low, high]. The radix passes take the keys less the lowest and cover their span from its ninth
// bit up, or from higher up where that saves a pass: a least-significant-byte radix sort keeps the
// emission order of entries of one digit run, so only those whose keys differ below the lowest digit
// (mostly one alone) stay out of order among themselves, and an insertion sort of the whole entries
// puts them in place for less than a further pass. Less the lowest key or not, the entries keep their
// order and are all different, so the order is the one any sort gives.
void RadixSortByKey(std::vector<uint64>& entries, std::vector<uint64>& scratch, size_t n, uint32 low, uint32 high) {
  if (scratch.size() < n) scratch.resize(n);
  // A span of up to 27 bits takes two passes from bit width - 16, whose digits leave keys up to 2^11
  // ulps apart to the insertion sort; a wider one three from bit 8.
  const int width = BitWidth(high - low);
  const int lowest = width > 16 && width <= 27 ? width - 16 : 8;
  switch (width <= lowest ? 0 : (width - lowest + 7) / 8) {
    case 0: break;
    case 1: RadixPasses<1>(entries, scratch, n, lowest, low); break;
    case 2: RadixPasses<2>(entries, scratch, n, lowest, low); break;
    default: RadixPasses<3>(entries, scratch, n, lowest, low); break;
  }
  // Many entries of one digit run out of order would make the insertion sort quadratic; a comparison
  // sort of the whole entries then gives the same order in n log n.
  if (!InsertionSort(entries.data(), n, 4 * n)) std::sort(entries.data(), entries.data() + n);
}

constexpr uint32 kComparisonSortLimit = 256;

// Sorts a few different entries. A system's particles mostly come oldest first, farther and farther
// along the view, so a group of one system often stands wholly in order or wholly reversed: that is
// seen in one pass and needs no comparison sort. The entries are all different, so either way gives
// the order any sort gives.
void SortFew(uint64* e, size_t n) {
  assert(n >= 2);  // the runs are told by their first two entries
  size_t i = 1;
  if (e[1] < e[0]) {
    while (i < n && e[i] < e[i - 1]) ++i;
    if (i == n) {
      std::reverse(e, e + n);
      return;
    }
  } else {
    while (i < n && e[i] > e[i - 1]) ++i;
    if (i == n) return;
  }
  std::sort(e, e + n);
}

}  // namespace

void RenderData::Sort(const float plane[4], float direction) { Order(plane, direction, false); }

void RenderData::SortAndDropBehind(const float plane[4], float direction) { Order(plane, direction, true); }

void RenderData::Order(const float plane[4], float direction, bool dropBehind) {
  const uint32 n = GetCount();
  if (n < 2) return;  // DropBehind keeps one particle: nothing to drop either
  // Farthest first, the particles behind the plane are all the last ones: they are left out of the
  // sort rather than sorted and then dropped. Only there is the depth above zero exactly DropBehind's
  // distance below zero (-1 x distance is exact); for any other direction DropBehind runs after.
  const bool leaveOut = dropBehind && direction == -1.0f;
  const auto depthOf = [&](uint32 i) {
    const float* p = &m_positions[3 * i];
    return direction * (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3]);
  };
  std::vector<uint64>& entries = m_sortEntries;
  entries.resize(n);
  uint32 kept = 0;  // the entries made, in emission order, at the front
  bool comparable = true;
  // Many particles may go by the radix sort, whose digits follow the range of the keys kept: it is
  // taken while the keys are made. Decided from n, as the particles kept are known only once every key
  // is made.
  const bool ranged = n > kComparisonSortLimit;
  uint32 low = 0xFFFFFFFFu, high = 0;
  const auto range = [&](uint32 key) {
    low = std::min(low, key);
    high = std::max(high, key);
  };
  uint32 i = 0;
#ifdef KIV_ROW_PRODUCT_SSE
  // Four keys at a time: each lane makes its depth with depthOf's operations in depthOf's order, and
  // its key as OrderedBits does.
  const __m128 a = _mm_set1_ps(plane[0]), b = _mm_set1_ps(plane[1]), c = _mm_set1_ps(plane[2]);
  const __m128 d = _mm_set1_ps(plane[3]), toward = _mm_set1_ps(direction);
  // The lanes' lowest and highest keys, each less 2^31 so that signed compares order them.
  const __m128i keySign = _mm_set1_epi32(static_cast<int>(0x80000000u));
  __m128i lowest = _mm_set1_epi32(0x7FFFFFFF), highest = keySign;
  for (; i + 4 <= n; i += 4) {
    // The four particles' twelve floats in three rows, each coordinate's four picked out of them.
    const float* p = &m_positions[3 * i];
    const __m128 r0 = _mm_loadu_ps(p), r1 = _mm_loadu_ps(p + 4), r2 = _mm_loadu_ps(p + 8);
    const __m128 x = _mm_shuffle_ps(r0, _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(2, 2, 3, 3)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(r2, r2, _MM_SHUFFLE(3, 3, 0, 0)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    __m128 depth = _mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y));
    depth = _mm_add_ps(_mm_add_ps(depth, _mm_mul_ps(c, z)), d);
    depth = _mm_mul_ps(toward, depth);
    comparable = comparable && _mm_movemask_ps(_mm_cmpunord_ps(depth, depth)) == 0;
    // The lanes left out, whose depth is above zero (their distance below it, DropBehind's test); a
    // system's particles mostly come in runs wholly on one side.
    const int behind = leaveOut ? _mm_movemask_ps(_mm_cmpgt_ps(depth, _mm_setzero_ps())) : 0;
    if (behind == 0xF) continue;
    // A negative zero becomes the positive one, then negative depths have all bits flipped and the
    // others their sign bit set.
    const __m128i bits = _mm_castps_si128(_mm_andnot_ps(_mm_cmpeq_ps(depth, _mm_setzero_ps()), depth));
    const __m128i flip = _mm_or_si128(_mm_srai_epi32(bits, 31), keySign);
    const __m128i key = _mm_xor_si128(bits, flip);
    if (behind == 0) {
      // Each entry as SortEntry makes it (its low half the index, its high half the key), two a store.
      const __m128i index = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), _mm_setr_epi32(0, 1, 2, 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&entries[kept]), _mm_unpacklo_epi32(index, key));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&entries[kept + 2]), _mm_unpackhi_epi32(index, key));
      kept += 4;
      if (ranged) {
        const __m128i ordered = _mm_xor_si128(key, keySign);
        const __m128i below = _mm_cmplt_epi32(ordered, lowest), above = _mm_cmpgt_epi32(ordered, highest);
        lowest = _mm_or_si128(_mm_and_si128(below, ordered), _mm_andnot_si128(below, lowest));
        highest = _mm_or_si128(_mm_and_si128(above, ordered), _mm_andnot_si128(above, highest));
      }
      continue;
    }
    // The few rows across the plane, a lane at a time.
    alignas(16) uint32 keys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(keys), key);
    for (uint32 lane = 0; lane < 4; ++lane) {
      if ((behind >> lane & 1) != 0) continue;
      entries[kept++] = SortEntry(keys[lane], i + lane);
      if (ranged) range(keys[lane]);
    }
  }
  if (ranged) {
    alignas(16) uint32 lows[4], highs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(lowest, keySign));
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(highest, keySign));
    for (int lane = 0; lane < 4; ++lane) {
      low = std::min(low, lows[lane]);
      high = std::max(high, highs[lane]);
    }
  }
#endif
  for (; i < n; ++i) {
    const float depth = depthOf(i);
    comparable = comparable && !std::isnan(depth);
    if (leaveOut && depth > 0.0f) continue;  // behind the plane
    const uint32 key = OrderedBits(depth);
    entries[kept++] = SortEntry(key, i);
    if (ranged) range(key);
  }
  if (!comparable) {
    // A depth that is not a number has no place in the order: the comparison sort decides as before,
    // over every particle, and the plane's test drops them after.
    std::vector<std::pair<float, uint32>> keys(n);
    for (uint32 i = 0; i < n; ++i) keys[i] = {depthOf(i), i};
    // Stable: particles at one depth keep the order they were emitted in.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (uint32 i = 0; i < n; ++i) entries[i] = keys[i].second;
    kept = n;
  } else if (kept == 0) {
    // Every particle is behind the plane: the one the sort would put first stays, as DropBehind keeps.
    // The deliberate slow path, rare: every depth and key is made again rather than kept from the
    // pass above for this one case.
    uint64 first = SortEntry(OrderedBits(depthOf(0)), 0);
    for (uint32 i = 1; i < n; ++i) first = std::min(first, SortEntry(OrderedBits(depthOf(i)), i));
    entries[0] = first;
    kept = 1;
  } else if (kept > kComparisonSortLimit) {
    RadixSortByKey(entries, m_sortScratch, kept, low, high);
  } else if (kept >= 2) {
    // (key, emission index) pairs are all different: any sort gives the stable order; for few
    // particles a comparison sort does less work than the radix passes.
    SortFew(entries.data(), kept);
  }
  std::vector<float>& sorted = m_sortedPositions;
  sorted.resize(3 * static_cast<size_t>(kept));
  float* out = sorted.data();
  for (const uint64* entry = entries.data(), *end = entry + kept; entry != end; ++entry) {
    const float* p = &m_positions[3 * static_cast<uint32>(*entry)];
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out += 3;
  }
  m_positions.swap(sorted);
  if (dropBehind && (!comparable || !leaveOut)) DropBehind(plane);
}

void RenderData::DropBehindUnordered(const float plane[4], float direction) {
  const uint32 n = GetCount();
  if (n < 2) return;  // DropBehind keeps one particle: nothing to drop
  if (direction != -1.0f) {
    Order(plane, direction, true);
    return;
  }
  // The survivors go to the working block, the particles staying as they are until all of them are
  // known to have a number (else the sort decides from them) and one to survive.
  std::vector<float>& kept = m_sortedPositions;
  kept.resize(3 * static_cast<size_t>(n));
  const float* p = m_positions.data();
  float* out = kept.data();
  size_t survivors = 0;
  bool comparable = true;
  uint32 i = 0;
#ifdef KIV_ROW_PRODUCT_SSE
  // Four depths at a time, as Order makes them, and the same test of each against zero.
  const __m128 a = _mm_set1_ps(plane[0]), b = _mm_set1_ps(plane[1]), c = _mm_set1_ps(plane[2]);
  const __m128 d = _mm_set1_ps(plane[3]), toward = _mm_set1_ps(direction);
  for (; i + 4 <= n; i += 4) {
    const float* q = &p[3 * i];
    const __m128 r0 = _mm_loadu_ps(q), r1 = _mm_loadu_ps(q + 4), r2 = _mm_loadu_ps(q + 8);
    const __m128 x = _mm_shuffle_ps(r0, _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(2, 2, 3, 3)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(r0, r1, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(r2, r2, _MM_SHUFFLE(3, 3, 0, 0)),
                                    _MM_SHUFFLE(2, 0, 2, 0));
    __m128 depth = _mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y));
    depth = _mm_add_ps(_mm_add_ps(depth, _mm_mul_ps(c, z)), d);
    depth = _mm_mul_ps(toward, depth);
    if (_mm_movemask_ps(_mm_cmpunord_ps(depth, depth)) != 0) {
      comparable = false;
      break;
    }
    const int behind = _mm_movemask_ps(_mm_cmpgt_ps(depth, _mm_setzero_ps()));
    if (behind == 0xF) continue;
    float* to = &out[3 * survivors];
    if (behind == 0) {
      // The four rows whole: survivors never outrun the particles read, so they fit.
      _mm_storeu_ps(to, r0);
      _mm_storeu_ps(to + 4, r1);
      _mm_storeu_ps(to + 8, r2);
      survivors += 4;
      continue;
    }
    for (uint32 lane = 0; lane < 4; ++lane) {
      if ((behind >> lane & 1) != 0) continue;
      std::memcpy(&out[3 * survivors], &q[3 * lane], 3 * sizeof(float));
      ++survivors;
    }
  }
#endif
  for (; comparable && i < n; ++i) {
    const float* q = &p[3 * i];
    const float depth = direction * (plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3]);
    if (std::isnan(depth)) {
      comparable = false;
      break;
    }
    if (depth > 0.0f) continue;  // behind the plane
    std::memcpy(&out[3 * survivors], q, 3 * sizeof(float));
    ++survivors;
  }
  if (!comparable) {
    Order(plane, direction, true);
    return;
  }
  if (survivors == 0) {
    // Every particle is behind the plane, every depth above zero, where the keys rise with the depths:
    // the particle the sort puts first, the one DropBehind keeps, is the first of the smallest depth.
    uint32 first = 0;
    float lowest = 0.0f;
    for (uint32 k = 0; k < n; ++k) {
      const float* q = &p[3 * k];
      const float depth = direction * (plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3]);
      if (k == 0 || depth < lowest) {
        lowest = depth;
        first = k;
      }
    }
    std::memmove(m_positions.data(), &p[3 * first], 3 * sizeof(float));
    m_positions.resize(3);
    return;
  }
  kept.resize(3 * survivors);
  m_positions.swap(kept);
}

void RenderData::DropBehind(const float plane[4]) {
  // The particles kept are counted first, then all those dropped go at once.
  size_t kept = GetCount();
  for (; kept > 1; --kept) {
    const float* p = &m_positions[3 * kept - 3];
    if (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] >= 0.0f) break;
  }
  if (kept < GetCount()) m_positions.resize(3 * kept);
}

void RenderData::KillExceedingParticles() {
  if (GetCount() > m_capacity) m_positions.resize(static_cast<size_t>(m_capacity) * 3);
}

namespace {
// "a,b[,c]": count finite reals (limit +-1e6), nothing else.
bool ReadParticleReals(const TiXmlElement* element, const char* name, float* out, int count, bool nonNegative) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return true;
  const char* at = text;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    if (end == at || !std::isfinite(value) || value < (nonNegative ? 0.0 : -1.0e6) || value > 1.0e6) return false;
    out[i] = static_cast<float>(value);
    at = end;
    if (i + 1 < count) {
      if (*at != ',') return false;
      ++at;
    }
  }
  return *at == '\0';
}

bool ReadParticleFlag(const TiXmlElement* element, const char* name, bool& out) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return true;
  if (std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0) {
    out = true;
    return true;
  }
  if (std::strcmp(text, "0") == 0 || std::strcmp(text, "false") == 0) {
    out = false;
    return true;
  }
  return false;
}

// A system's <Behaviour Class="..."> children and their <Param Key Value>; false for a class that is
// missing or not registered, or a parameter without a key.
bool ReadParticleBehaviours(const TiXmlElement* system, SystemDescriptor& out) {
  for (const TiXmlElement* b = system->FirstChildElement("Behaviour"); b != nullptr; b = b->NextSiblingElement("Behaviour")) {
    BehaviourDescriptor behaviour;
    behaviour.classId = BehaviourFactory::ClassIdOfName(b->Attribute("Class"));
    if (behaviour.classId == 0 || out.behaviours.size() >= 16) return false;
    for (const TiXmlElement* p = b->FirstChildElement("Param"); p != nullptr; p = p->NextSiblingElement("Param")) {
      const char* key = p->Attribute("Key");
      const char* value = p->Attribute("Value");
      if (key == nullptr || key[0] == '\0' || behaviour.params.size() >= 64) return false;
      behaviour.params.emplace_back(key, value != nullptr ? value : "");
    }
    out.behaviours.push_back(std::move(behaviour));
  }
  return true;
}

bool ReadReal(const TiXmlElement* element, const char* name, float& out) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > 1.0e6) return false;
  out = static_cast<float>(value);
  return true;
}
}  // namespace

bool Factory::ParseXmlText(const char* text, size_t length, XMLDescriptor& descriptor) {
  descriptor.systems.clear();
  descriptor.emitters.clear();
  if (text == nullptr || !KIV::IsWellFormedUtf8(text, length)) return false;
  std::string source(text, length);  // TinyXML reads up to a terminating zero
  TiXmlDocument document;
  document.Parse(source.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Value(), "ParticleFile") != 0) return false;
  for (const TiXmlElement* e = root->FirstChildElement("System"); e != nullptr; e = e->NextSiblingElement("System")) {
    SystemDescriptor system;
    const char* name = e->Attribute("Name");
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText)) {
      descriptor.systems.clear();
      return false;
    }
    system.name = name;
    if (const char* max = e->Attribute("MaxParticles")) {
      char* end = nullptr;
      const long value = std::strtol(max, &end, 10);
      if (end == max || *end != '\0' || value < 1 || value > static_cast<long>(kMaxParticles)) {
        descriptor.systems.clear();
        return false;
      }
      system.maxParticles = static_cast<uint32>(value);
    }
    if (!ReadReal(e, "EmitRate", system.emitRate) || !ReadReal(e, "Life", system.life)) {
      descriptor.systems.clear();
      return false;
    }
    const char* texture = e->Attribute("Texture");
    const char* category = e->Attribute("Category");
    if ((texture != nullptr && std::strlen(texture) > static_cast<size_t>(kMaxArchiveText)) ||
        (category != nullptr && std::strlen(category) > static_cast<size_t>(kMaxArchiveText))) {
      descriptor.systems.clear();
      return false;
    }
    if (texture != nullptr) system.texture = texture;
    if (category != nullptr) system.category = category;
    if (!ReadParticleBehaviours(e, system)) {
      descriptor.systems.clear();
      return false;
    }
    descriptor.systems.push_back(std::move(system));
  }
  for (const TiXmlElement* e = root->FirstChildElement("Emitter"); e != nullptr; e = e->NextSiblingElement("Emitter")) {
    EmitterDescriptor emitter;
    const char* name = e->Attribute("Name");
    const char* system = e->Attribute("System");
    bool known = false;
    for (const SystemDescriptor& s : descriptor.systems) known = known || (system != nullptr && s.name == system);
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText) || !known ||
        !ReadReal(e, "EmitRate", emitter.emitRate) || !ReadReal(e, "Spread", emitter.spread) ||
        !ReadParticleReals(e, "Velocity", emitter.velocity, 3, false) || !ReadParticleReals(e, "Size", emitter.size, 2, true) ||
        !ReadParticleFlag(e, "RatioProperty", emitter.ratioProperty) || !ReadParticleFlag(e, "SpeedProperty", emitter.speedProperty)) {
      descriptor.systems.clear();
      descriptor.emitters.clear();
      return false;
    }
    emitter.name = name;
    emitter.system = system;
    if (const char* tags = e->Attribute("GameTags")) emitter.gameTags = tags;
    descriptor.emitters.push_back(std::move(emitter));
  }
  return true;
}

bool Factory::ParseXml(const char* path, XMLDescriptor& descriptor) {
  descriptor.systems.clear();
  descriptor.emitters.clear();
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data, 16u << 20)) return false;
  return ParseXmlText(reinterpret_cast<const char*>(data.data()), data.size(), descriptor);
}

bool Factory::ImportFromDescriptor(const XMLDescriptor& descriptor, CWorld* world, const CreationParam& param) {
  if (world == nullptr) return false;
  const float scale = std::isfinite(param.scale) && param.scale > 0.0f ? param.scale : 1.0f;
  std::vector<CParticleSystem*> systems;
  std::vector<IParticleMaterial*> materials;  // one per texture name, shared by its systems
  struct MaterialsHeld {
    std::vector<IParticleMaterial*>& list;
    ~MaterialsHeld() {
      for (IParticleMaterial* material : list) material->Release();
    }
  } held{materials};
  for (const SystemDescriptor& system : descriptor.systems) {
    double budget = std::ceil(static_cast<double>(system.maxParticles) * scale);
    if (budget > kMaxParticles) budget = kMaxParticles;
    CParticleSystem* built = NewObject<CParticleSystem>(system, static_cast<uint32>(budget));
    if (built == nullptr) return false;
    if (!system.texture.empty()) {
      IParticleMaterial* material = nullptr;
      for (IParticleMaterial* m : materials) {
        if (system.texture == m->GetName()) material = m;
      }
      if (material == nullptr && (material = NewObject<IParticleMaterial>(system.texture.c_str())) != nullptr) {
        materials.push_back(material);
      }
      built->SetParticleMaterial(material);
    }
    if (!system.category.empty()) {
      Object* created = CUserDataRegistry::Create(PropertyCollection::kClassId);
      auto* properties = static_cast<PropertyCollection*>(created);
      GVariant value;
      if (properties != nullptr && value.SetString(system.category.c_str()) && properties->Insert("KIV_Category", value)) {
        built->SetUserData(properties);
      }
      SafeRelease(created);
    }
    for (const BehaviourDescriptor& b : system.behaviours) {
      // A class the file names but this program does not hold is left out.
      IBehaviour* behaviour = BehaviourFactory::Create(b.classId);
      if (behaviour == nullptr) continue;
      behaviour->ReadParams(b.params);
      built->AddBehaviour(behaviour);
      behaviour->Release();
    }
    world->GetObjects().Add(built);
    systems.push_back(built);
    built->Release();
  }
  for (const EmitterDescriptor& emitter : descriptor.emitters) {
    Emitter* built = NewObject<Emitter>(emitter.name.c_str());
    if (built == nullptr) return false;
    built->SetEmissionRate(emitter.emitRate, emitter.spread);
    built->SetParameter(EmitterParam{emitter.emitRate, emitter.spread});
    built->SetHandles(emitter.ratioProperty, emitter.speedProperty);
    built->SetParticleVelocity(emitter.velocity);
    built->SetParticleSize(emitter.size);
    built->SetProperty("ParticleSystem", emitter.system.c_str());
    if (!emitter.gameTags.empty()) built->SetProperty("GameTags", emitter.gameTags.c_str());
    for (CParticleSystem* system : systems) {
      if (system->GetDescriptor().name == emitter.system) {
        system->AddEmitter(built);
        break;
      }
    }
    world->GetObjects().Add(built);
    built->Release();
  }
  return true;
}

bool Factory::ParseXmlListText(const char* text, size_t length, std::vector<std::string>& names) {
  names.clear();
  if (text == nullptr || !KIV::IsWellFormedUtf8(text, length)) return false;
  std::string source(text, length);
  TiXmlDocument document;
  document.Parse(source.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Value(), "ParticleList") != 0) return false;
  for (const TiXmlElement* e = root->FirstChildElement("Particle"); e != nullptr; e = e->NextSiblingElement("Particle")) {
    const char* name = e->Attribute("Name");
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText)) {
      names.clear();
      return false;
    }
    names.emplace_back(name);
  }
  return true;
}

bool Factory::ParseXmlList(const char* path, std::vector<std::string>& names) {
  names.clear();
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data, 1u << 20)) return false;
  return ParseXmlListText(reinterpret_cast<const char*>(data.data()), data.size(), names);
}

bool Factory::CreateFromXml(const char* path, CWorld* world, const CreationParam& param) {
  XMLDescriptor descriptor;
  return ParseXml(path, descriptor) && ImportFromDescriptor(descriptor, world, param);
}

}  // namespace Particle
}  // namespace KIV
