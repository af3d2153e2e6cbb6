/*
 * Adjusts batches of particles in four ways: it sets new ones on the ground, carries them with a
 * parent object, derives their sizes from age and distance, or places them at listed points. Each
 * Step works in place on the flat arrays of a ParticleBatch, with four floats a particle for
 * position and age, three for velocity and two for size. Setters supply what the next Step reads,
 * and several first finish the held render, which may itself be stepping particles. Previous
 * matrices, a terrain follower and a list cursor carry state from one step to the next. The
 * classes are registered at start-up by id and by name.
 */
#include "gclib/behaviours/ParticleSystemBehaviours.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/MatrixInverse.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Object.h"
#include "kiv/core/RowProduct.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderObjects.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/terrain/Terrain.h"

namespace GameLib {

namespace {

// Null until something is installed, and not deleted here: whoever installs the object keeps it
// alive and can install null to take it out.
ParticleRaceAccess* g_particleRaceAccess = nullptr;

// Returns the first entry with the key, or null. The pointer goes into the list and is good only
// while the list is unchanged.
const std::string* FindParticleParam(const KIV::Particle::ParamList& list, const char* key) {
  for (const auto& entry : list) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// "%g" keeps six significant digits, so 0.1234567 is written as 0.123457 and a pair read back may
// differ slightly from the one in memory.
std::string FormatParticlePair(const float v[2]) {
  char text[64];
  std::snprintf(text, sizeof(text), "%g,%g", static_cast<double>(v[0]), static_cast<double>(v[1]));
  return text;
}

// "%g,%g": two finite reals.
bool ReadParticlePair(const std::string* text, float out[2]) {
  // Both numbers are read into locals first, so a failed read leaves the output untouched. The
  // finite test is needed because "%g" also accepts "inf" and "nan". "1, 2" is read, but "1 ,2" is
  // not, since the comma must follow the first number directly.
  if (text == nullptr) return false;
  float a = 0.0f;
  float b = 0.0f;
  if (std::sscanf(text->c_str(), "%g,%g", &a, &b) != 2 || !std::isfinite(a) || !std::isfinite(b)) return false;
  out[0] = a;
  out[1] = b;
  return true;
}

// Multiplies a row vector by the matrix, with the translation in row 3. Input and output must be
// different arrays: out[0] is written while in[0] is still needed for the other two columns.
void ParticleTransformPoint(const KIV::GMatrix& m, const float in[3], float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + m.m[3][c];
}

// The 16 values are taken row by row, so values 12 to 14 become the translation row.
KIV::GMatrix ParticleMatrixOf(const float* values) {
  KIV::GMatrix m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = values[4 * r + c];
  }
  return m;
}

template <class T>
KIV::Particle::IBehaviour* NewParticleBehaviour() {
  return KIV::NewObject<T>();
}

// Moves the follower to the ground under the point: true when it stands there (a move that stops
// at the terrain's border, or ends on no triangle or elsewhere, fails).
bool ParticleFollowerReaches(CollisionLib::TerrainFollower& follower, const KIV::GVector3& point) {
  // A true result from MoveTo counts as a failure here. The follower has moved in either case, so
  // the next call walks on from wherever this one ended.
  if (follower.MoveTo(point) || follower.GetTriangleIndex() < 0) return false;
  const KIV::GVector3& at = follower.GetPosition();
  // Only x and z are compared, since the follower's y is the ground height the caller is asking
  // for. For a point at x = 10, a follower at 10.0005 has arrived and one at 10.002 has not.
  return std::fabs(at.x - point.x) <= 1.0e-3f && std::fabs(at.z - point.z) <= 1.0e-3f;
}

}  // namespace

// ---- the behaviours' parameter records ---------------------------------------------------------
// The records are polymorphic; g++ gives the right member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::uint64 TerrainParticlesBehaviour::YOffset::GetId() const { return KIV::Hash64("TerrainParticlesBehaviour::YOffset"); }
// The id above is the hash of its exact string, so a change of spelling is a change of id. This
// string has no "GameLib::" in front, unlike those of the other two records.
KIV::Particle::BaseMetadata* TerrainParticlesBehaviour::YOffset::Copy() const { return MemNew<YOffset>(*this); }
KIV::Metadata::Class* TerrainParticlesBehaviour::YOffset::GetMetadata() {
  // The number in the template arguments equals the number of properties added: 1 here, 2 for the
  // record with two sizes.
  return DescribeClass<YOffset, 1, kNotCreatable>({"TerrainParticlesBehaviour", KIV::Particle::BaseMetadata::GetMetadata()},
                                                  [](ClassProperties& p) { p.Add<GReal>("m_Value", offsetof(YOffset, m_Value), sizeof(GReal)); });
}

KIV::uint64 LocalParticlesBehaviour::ParentName::GetId() const {
  return KIV::Hash64("GameLib::LocalParticlesBehaviour::ParentName");
}
KIV::Particle::BaseMetadata* LocalParticlesBehaviour::ParentName::Copy() const { return MemNew<ParentName>(*this); }
KIV::Metadata::Class* LocalParticlesBehaviour::ParentName::GetMetadata() {
  return DescribeClass<ParentName, 1, kNotCreatable>(
      {"LocalParticlesBehaviour", KIV::Particle::BaseMetadata::GetMetadata()}, [](ClassProperties& p) {
        // The whole fixed array is one property, so its size is that of the array and not the
        // length of the name in it.
        p.Add<GChar[kNameLength]>("szParentName", offsetof(ParentName, szParentName), sizeof(ParentName::szParentName));
      });
}

// The record's sizes are used as float pairs by the code below but described as GVector2, which
// works only while both have the same layout size.
static_assert(sizeof(KIV::GVector2) == 2 * sizeof(float), "a size is read as a two-float vector");
KIV::uint64 ConstSizeParticlesBehaviour::Size::GetId() const {
  return KIV::Hash64("GameLib::ConstSizeParticlesBehaviour::Size");
}
KIV::Particle::BaseMetadata* ConstSizeParticlesBehaviour::Size::Copy() const { return MemNew<Size>(*this); }
KIV::Metadata::Class* ConstSizeParticlesBehaviour::Size::GetMetadata() {
  return DescribeClass<Size, 2, kNotCreatable>({"ConstSizeParticlesBehaviour", KIV::Particle::BaseMetadata::GetMetadata()},
                                               [](ClassProperties& p) {
                                                 p.Add<GVector2>("m_StartSize", offsetof(Size, m_StartSize), sizeof(GVector2));
                                                 p.Add<GVector2>("m_EndSize", offsetof(Size, m_EndSize), sizeof(GVector2));
                                               });
}

#pragma GCC diagnostic pop

namespace {
// The records' classes exist from start-up, as every reflected class of the behaviours does.
const KIV::Metadata::Class* const g_localParticlesParentNameMetadata = LocalParticlesBehaviour::ParentName::GetMetadata();
const KIV::Metadata::Class* const g_constSizeParticlesSizeMetadata = ConstSizeParticlesBehaviour::Size::GetMetadata();
}  // namespace

ParticleRaceAccess* ParticleRaceAccess::Get() { return g_particleRaceAccess; }
void ParticleRaceAccess::Install(ParticleRaceAccess* access) { g_particleRaceAccess = access; }

// ---------------------------------------------------------------------------------------------------

TerrainParticlesBehaviour::TerrainParticlesBehaviour() = default;

TerrainParticlesBehaviour::~TerrainParticlesBehaviour() { delete m_pFollower; }

// Only the parameters are copied. The target keeps its own terrain and follower: the destructor
// deletes the follower, so two behaviours must not share one.
bool TerrainParticlesBehaviour::Copy(IBehaviour* other) const {
  auto* target = other != nullptr && other->GetClassID() == kClassId ? static_cast<TerrainParticlesBehaviour*>(other) : nullptr;
  if (target == nullptr) return false;
  target->m_Params = m_Params;
  return true;
}

bool TerrainParticlesBehaviour::ReadParams(const KIV::Particle::ParamList& list) {
  const std::string* text = FindParticleParam(list, "m_Value");
  float value = 0.0f;
  // Text that is missing, not a number or not finite returns false before the assignment, so the
  // old offset stays in force.
  if (text == nullptr || std::sscanf(text->c_str(), "%g", &value) != 1 || !std::isfinite(value)) return false;
  m_Params.m_Value = value;
  return true;
}

bool TerrainParticlesBehaviour::WriteParams(KIV::Particle::ParamList& list) const {
  list.clear();
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(m_Params.m_Value));
  list.emplace_back("m_Value", text);
  return true;
}

// A follower was made by the old terrain, so it is deleted when the terrain changes. Setting the
// same terrain again keeps the follower and its place. Null is accepted and makes Step do nothing.
void TerrainParticlesBehaviour::SetTerrain(CollisionLib::Terrain* terrain) {
  if (terrain != m_pTerrain) {
    delete m_pFollower;
    m_pFollower = nullptr;
    m_bFollowerValid = false;
  }
  m_pTerrain = terrain;
  // The kind is checked before the static cast; any other terrain leaves this null, and Step then
  // uses the follower.
  m_pHeightMap = terrain != nullptr && terrain->GetKind() == CollisionLib::kMultiHeightmapTerrainKind
                     ? static_cast<CollisionLib::MultiHeighMapTerrain*>(terrain)
                     : nullptr;
}

// Needs a terrain, and with race set also an installed race access; Step checks both before it
// calls. The valid flag is cleared before the early return, so a follower that could not be made
// is never taken as seated.
void TerrainParticlesBehaviour::Reposition(const KIV::GVector3& position, bool race) {
  ++m_iRepositions;
  if (m_pFollower == nullptr) m_pFollower = m_pTerrain->CreateFollowerAt(position.x, position.z);
  m_bFollowerValid = false;
  if (m_pFollower == nullptr) return;
  if (race) {
    // Seated on the triangle under the nearest track sample, the follower walks from there.
    KIV::GVector3 seat = position;
    const int triangle = ParticleRaceAccess::Get()->FindNearestTrackTriangle(position, seat);
    // A negative triangle means that no seat was found; the flag then stays false. Otherwise the
    // walk from the seat must really arrive at the position before the follower counts as valid.
    if (triangle >= 0) {
      m_pFollower->Initalize(seat, triangle);
      m_bFollowerValid = ParticleFollowerReaches(*m_pFollower, position);
    }
  } else {
    m_bFollowerValid = m_pFollower->Locate(position);
  }
}

void TerrainParticlesBehaviour::Step(KIV::Particle::ParticleBatch& batch) {
  if (batch.count == 0 || m_pTerrain == nullptr) return;
  float* p = batch.positions;
  // A suspended height map is treated like no height map: the ground is then found by walking the
  // follower.
  if (m_pHeightMap == nullptr || m_pHeightMap->IsSuspended()) {
    KIV::GVector3 camera{0.0f, 0.0f, 0.0f};
    const ParticleRaceAccess* access = ParticleRaceAccess::Get();
    const bool race = access != nullptr && access->GetCameraPosition(camera);
    if (race) {
      const float dx = camera.x - m_LastReference[0];
      const float dz = camera.z - m_LastReference[2];
      // The distance is measured from the last step's camera, in x and z, and not from the last
      // seating. A move of (2, 2) gives 8 and keeps the follower, a move of (3, 1) gives 10 and
      // seats it again. A missing follower forces the first seating.
      if (dx * dx + dz * dz > 9.0f || m_pFollower == nullptr) Reposition(camera, true);
      m_LastReference[0] = camera.x;
      m_LastReference[1] = camera.y;
      m_LastReference[2] = camera.z;
    } else if (m_pFollower == nullptr) {
      // Without a race: the follower is seated on the first new particle.
      const float* last = &p[4 * (batch.count - 1)];
      Reposition(KIV::GVector3{last[0], last[1], last[2]}, false);
    }
    // New particles, of age 0, stand at the end of the batch, so the loop runs backwards and stops
    // at the first older one. With ages 0.3, 0.1, 0, 0 it handles indices 3 and 2 and stops at 1.
    // The index wraps below zero only when the first test has already ended the loop.
    for (KIV::uint32 i = batch.count; i-- > 0 && p[4 * i + 3] == 0.0f;) {
      float* q = &p[4 * i];
      if (m_bFollowerValid && ParticleFollowerReaches(*m_pFollower, KIV::GVector3{q[0], q[1], q[2]})) {
        q[1] = m_pFollower->GetPosition().y + m_Params.m_Value;
      } else {
        // A particle with no ground under it is still given a defined height, kBelowTrack, rather
        // than the one it was emitted at.
        q[1] = kBelowTrack;
      }
    }
    return;
  }
  // The same backward walk over the new particles, but the height map is sampled directly at x and
  // z, so no follower or camera is needed and the order of the particles does not matter.
  for (KIV::uint32 i = batch.count; i-- > 0 && p[4 * i + 3] == 0.0f;) {
    float* q = &p[4 * i];
    CollisionLib::HeightSample sample;
    q[1] = m_pHeightMap->SampleSurfaceDetailed(q[0], q[2], sample) ? sample.height + m_Params.m_Value : kBelowTrack;
  }
}

// ---------------------------------------------------------------------------------------------------

bool LocalParticlesBehaviour::Copy(IBehaviour* other) const {
  // The class id guards the cast: null or a behaviour of another class returns false and is not
  // changed.
  auto* target = other != nullptr && other->GetClassID() == kClassId ? static_cast<LocalParticlesBehaviour*>(other) : nullptr;
  if (target == nullptr) return false;
  target->m_pParent = m_pParent;
  target->m_Previous = m_Previous;
  target->m_Params = m_Params;
  // A copy's follows belong to its own emitters, made as they are added to it: the source's are
  // keyed on emitters the copy's system never holds, so it would never forget them.
  target->m_Follows.clear();
  target->m_nextFollow = 0;
  return true;
}

bool LocalParticlesBehaviour::ReadParams(const KIV::Particle::ParamList& list) {
  const std::string* text = FindParticleParam(list, "szParentName");
  if (text == nullptr) return false;
  // The first whitespace-free word, at most 255 characters.
  size_t begin = 0;
  while (begin < text->size() && std::isspace(static_cast<unsigned char>((*text)[begin]))) ++begin;
  // For "  wheel_r x" the word runs from 2 to 9, which gives "wheel_r". Text of nothing but spaces
  // gives an empty name and still returns true; only a missing entry fails.
  size_t end = begin;
  while (end < text->size() && !std::isspace(static_cast<unsigned char>((*text)[end])) && end - begin < kNameLength - 1) ++end;
  // Clearing the whole array first is what terminates the name, as memcpy adds no zero and the
  // word is at least one character shorter than the array.
  std::memset(m_Params.szParentName, 0, sizeof(m_Params.szParentName));
  std::memcpy(m_Params.szParentName, text->data() + begin, end - begin);
  return true;
}

bool LocalParticlesBehaviour::WriteParams(KIV::Particle::ParamList& list) const {
  list.emplace_back("szParentName", m_Params.szParentName);
  return true;
}

size_t LocalParticlesBehaviour::FollowIndex(const KIV::Particle::Emitter* emitter) const {
  // A system steps its emitters in the same order every frame, the order their follows were added
  // in: the search starts after the last one found and wraps round. An emitter has one follow at
  // most, so wherever it starts it finds the same one.
  const size_t count = m_Follows.size();
  // The cursor can equal the count after the last follow was found, and then starts again at 0.
  // With three follows and a cursor of 2 the order is 2, 0, 1. The result equals the count when
  // nothing matches, also for an empty list.
  const size_t start = m_nextFollow < count ? m_nextFollow : 0;
  for (size_t n = 0, i = start; n < count; ++n, i = i + 1 < count ? i + 1 : 0) {
    if (m_Follows[i].emitter == emitter) return i;
  }
  return count;
}

// Moves the cursor past the follow it finds, which the const search does not do. The returned
// pointer goes into the vector and is valid only until a follow is added or erased.
LocalParticlesBehaviour::Follow* LocalParticlesBehaviour::FindFollow(const KIV::Particle::Emitter* emitter) {
  const size_t i = FollowIndex(emitter);
  if (i == m_Follows.size()) return nullptr;
  m_nextFollow = i + 1;
  return &m_Follows[i];
}

void LocalParticlesBehaviour::SetParent(KIV::CObject3d* parent) {
  // The world's particle pass may step the system with the held render.
  KIV::CEngine::FinishHeldRender();
  // This is the fallback for emitters without a parent of their own. The previous matrix is kept,
  // so the next step moves old particles by the difference between the two parents' positions.
  m_pParent = parent;
}

void LocalParticlesBehaviour::SetParent(const KIV::Particle::Emitter* emitter, KIV::CObject3d* parent) {
  KIV::CEngine::FinishHeldRender();
  if (emitter == nullptr) {
    SetParent(parent);
    return;
  }
  // A null parent removes the emitter's entry altogether, so the emitter falls back to the common
  // parent.
  if (parent == nullptr) {
    ForgetEmitter(emitter);
    return;
  }
  Follow* follow = FindFollow(emitter);
  if (follow == nullptr) {
    m_Follows.push_back(Follow{emitter, parent, KIV::GMatrix::IDENTITY});
    return;
  }
  // Only the parent is replaced; the entry keeps the matrix of its last step.
  follow->parent = parent;
}

KIV::CObject3d* LocalParticlesBehaviour::GetParent(const KIV::Particle::Emitter* emitter) const {
  const size_t i = FollowIndex(emitter);
  // An entry with a null parent is one that Step made for an emitter using the common parent, so
  // that parent is the answer for it as well.
  return i < m_Follows.size() && m_Follows[i].parent != nullptr ? m_Follows[i].parent : m_pParent;
}

// An unknown emitter is ignored. Erasing shifts the later follows down by one: with the cursor at
// 2 and entry 0 erased, the follow it pointed to is now at 1.
void LocalParticlesBehaviour::ForgetEmitter(const KIV::Particle::Emitter* emitter) {
  const size_t i = FollowIndex(emitter);
  if (i == m_Follows.size()) return;
  m_Follows.erase(m_Follows.begin() + static_cast<long>(i));
  if (m_nextFollow > i) --m_nextFollow;  // the search goes on from the same follow as before
}

void LocalParticlesBehaviour::Step(KIV::Particle::ParticleBatch& batch) {
  // Each emitter's particles follow their own node from their own last step: a system shared by
  // several vehicles' emitters carries each vehicle's particles with that vehicle.
  KIV::CObject3d* parent = m_pParent;
  KIV::GMatrix* previous = &m_Previous;
  if (batch.emitter != nullptr) {
    Follow* follow = FindFollow(batch.emitter);
    if (follow == nullptr) {
      if (m_pParent == nullptr) return;
      // The new entry keeps a null parent, so it goes on using the common parent even if that is
      // changed later, but from here on it has a previous matrix of its own.
      m_Follows.push_back(Follow{batch.emitter, nullptr, m_Previous});
      follow = &m_Follows.back();
    }
    if (follow->parent != nullptr) parent = follow->parent;
    previous = &follow->previous;
  }
  if (parent == nullptr) return;
  float world[16];
  parent->ComputeWorldMatrix(world);
  // This pose replaces the previous one at the end of the step, also for an empty batch, so
  // movement made while no particle lived is not added to later ones.
  const KIV::GMatrix m = ParticleMatrixOf(world);
  // A particle's move and velocity factors blend the parent's step and matrix by h, which is 0 (new)
  // or 1 (old): both blends are made once a batch with the same operations, so each particle gets
  // the same bits as when it blended them itself.
#ifdef KIV_ROW_PRODUCT_SSE
  // The blends a row at a time, each lane with the operations of its own entry. The move's fourth
  // lane is -0, which adds to the age and leaves every age as it is, and the velocity rows' is +0
  // (their fourth lane is not stored).
  const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 ageLane = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
  const __m128 at = _mm_loadu_ps(m.m[3]);
  const __m128 d = _mm_sub_ps(at, _mm_loadu_ps(previous->m[3]));
  const __m128 identity[3] = {_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f), _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)};
  __m128 move[2], rows[2][3];
  // Index 0 is for new particles and 1 for old ones. If the parent went from x = 10 to 12, an old
  // particle at 11 gets the difference 2 and moves to 13, while a new one at 0.5 gets the full
  // position and starts at 12.5. New velocities are turned by the matrix, old ones multiplied by
  // identity.
  for (int k = 0; k < 2; ++k) {
    const float h = static_cast<float>(k);
    const __m128 old = _mm_set1_ps(h), fresh = _mm_set1_ps(1.0f - h);
    move[k] = _mm_or_ps(_mm_and_ps(_mm_add_ps(_mm_mul_ps(old, d), _mm_mul_ps(fresh, at)), xyz), ageLane);
    for (int r = 0; r < 3; ++r) {
      rows[k][r] = _mm_and_ps(_mm_add_ps(_mm_mul_ps(old, identity[r]), _mm_mul_ps(fresh, _mm_loadu_ps(m.m[r]))), xyz);
    }
  }
#else
  const float d[3] = {m.m[3][0] - previous->m[3][0], m.m[3][1] - previous->m[3][1], m.m[3][2] - previous->m[3][2]};
  float offset[2][3];
  float factor[2][3][3];
  for (int k = 0; k < 2; ++k) {
    const float h = static_cast<float>(k);
    for (int a = 0; a < 3; ++a) offset[k][a] = h * d[a] + (1.0f - h) * m.m[3][a];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) factor[k][r][c] = h * (r == c ? 1.0f : 0.0f) + (1.0f - h) * m.m[r][c];
    }
  }
#endif
  for (KIV::uint32 i = 0; i < batch.count; ++i) {
    float* p = &batch.positions[4 * i];
    const int k = p[3] >= 1.1754943508222875e-38f ? 1 : 0;
    float* v = &batch.velocities[3 * i];
#ifdef KIV_ROW_PRODUCT_SSE
    _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), move[k]));
    // The sum starts from +0 as the scalar loop's does, so a product of -0 ends as +0 in both.
    __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_set1_ps(v[0]), rows[k][0]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(v[1]), rows[k][1]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(v[2]), rows[k][2]));
    // Two floats and then one are stored, because a store of four would overwrite the next
    // particle's velocity.
    _mm_storel_pi(reinterpret_cast<__m64*>(v), sum);
    _mm_store_ss(v + 2, _mm_movehl_ps(sum, sum));
#else
    for (int a = 0; a < 3; ++a) p[a] += offset[k][a];
    // The velocity is copied first, since each new component needs all three old ones.
    const float in[3] = {v[0], v[1], v[2]};
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int r = 0; r < 3; ++r) sum += in[r] * factor[k][r][c];
      v[c] = sum;
    }
#endif
  }
  *previous = m;
}

// ---------------------------------------------------------------------------------------------------

bool ConstSizeParticlesBehaviour::Copy(IBehaviour* other) const {
  auto* target = other != nullptr && other->GetClassID() == kClassId ? static_cast<ConstSizeParticlesBehaviour*>(other) : nullptr;
  if (target == nullptr) return false;
  target->m_Params = m_Params;
  // The copy looks at the same reference object and camera as the source until it is given others.
  target->m_pReference = m_pReference;
  target->m_pReferenceCamera = m_pReferenceCamera;
  return true;
}

bool ConstSizeParticlesBehaviour::ReadParams(const KIV::Particle::ParamList& list) {
  // The text keys have no "m_", unlike the property names in the record's description. The start
  // size is stored before the end size is read, so it can be new even when the result is false.
  if (!ReadParticlePair(FindParticleParam(list, "StartSize"), m_Params.m_StartSize)) return false;
  return ReadParticlePair(FindParticleParam(list, "EndSize"), m_Params.m_EndSize);
}

bool ConstSizeParticlesBehaviour::WriteParams(KIV::Particle::ParamList& list) const {
  list.clear();
  list.emplace_back("StartSize", FormatParticlePair(m_Params.m_StartSize));
  list.emplace_back("EndSize", FormatParticlePair(m_Params.m_EndSize));
  return true;
}

void ConstSizeParticlesBehaviour::SetReference(KIV::CObject3d* reference) {
  // Setting the same object again returns early and so does not wait for the held render.
  if (reference == m_pReference) return;
  KIV::CEngine::FinishHeldRender();
  m_pReference = reference;
}

void ConstSizeParticlesBehaviour::SetReferenceCamera(KIV::CCamera* camera) {
  // Handed over every update, mostly the same one.
  if (camera == m_pReferenceCamera) return;
  KIV::CEngine::FinishHeldRender();
  m_pReferenceCamera = camera;
}

void ConstSizeParticlesBehaviour::Step(KIV::Particle::ParticleBatch& batch) {
  float reference[3] = {0.0f, 0.0f, 0.0f};
  // An object takes precedence over a camera when both are set. With neither, the sizes depend on
  // age alone.
  const bool hasReference = m_pReference != nullptr || m_pReferenceCamera != nullptr;
  if (m_pReference != nullptr) {
    float world[16];
    m_pReference->ComputeWorldMatrix(world);
    // Elements 12 to 14 of a world matrix are its translation, the point from which distances are
    // measured.
    for (int a = 0; a < 3; ++a) reference[a] = world[12 + a];
  } else if (m_pReferenceCamera != nullptr) {
    const float* world = m_pReferenceCamera->GetCachedWorldMatrix();
    for (int a = 0; a < 3; ++a) reference[a] = world[12 + a];
  }
  // The sizes a particle's age runs between, read once: the writes of the sizes could otherwise be
  // taken to change them.
  const float start[2] = {m_Params.m_StartSize[0], m_Params.m_StartSize[1]};
  const float end[2] = {m_Params.m_EndSize[0], m_Params.m_EndSize[1]};
  KIV::uint32 i = 0;
#ifdef KIV_ROW_PRODUCT_SSE
  // Four particles at a time: each lane makes the scalar loop's quotient, distance and sizes with the
  // same operations in the same order, and picks between them as its conditions do.
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  const __m128 rx = _mm_set1_ps(reference[0]), ry = _mm_set1_ps(reference[1]), rz = _mm_set1_ps(reference[2]);
  const __m128 start0 = _mm_set1_ps(start[0]), start1 = _mm_set1_ps(start[1]);
  const __m128 span0 = _mm_set1_ps(end[0] - start[0]), span1 = _mm_set1_ps(end[1] - start[1]);
  // Takes whole groups of four and leaves the rest to the scalar loop: with 10 particles, 0 to 7
  // are done here, 8 and 9 below.
  for (; i + 4 <= batch.count; i += 4) {
    const float* p = &batch.positions[4 * i];
    __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8), age = _mm_loadu_ps(p + 12);
    // Turns four particles of x, y, z and age into one register for each of these values.
    _MM_TRANSPOSE4_PS(x, y, z, age);
    const __m128 life = _mm_loadu_ps(batch.lifetimes + i);
    // life > 0 and finite; a lane that is not keeps +0.
    const __m128 lived = _mm_and_ps(_mm_cmpgt_ps(life, zero), _mm_cmplt_ps(life, infinity));
    // The division is made in every lane, also by a life of 0; the mask then replaces the infinity
    // or NaN of such a lane with 0.
    const __m128 t = _mm_and_ps(lived, _mm_div_ps(age, life));
    __m128 f = one;
    if (hasReference) {
      const __m128 dx = _mm_sub_ps(x, rx), dy = _mm_sub_ps(y, ry), dz = _mm_sub_ps(z, rz);
      const __m128 distance =
          _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
      const __m128 shrink = _mm_cmplt_ps(distance, one);
      // Picks the distance where it is below 1 and 1 elsewhere. A NaN distance fails the
      // comparison and gives 1, as in the scalar loop.
      f = _mm_or_ps(_mm_and_ps(shrink, distance), _mm_andnot_ps(shrink, one));
    }
    const __m128 w = _mm_mul_ps(_mm_add_ps(start0, _mm_mul_ps(span0, t)), f);
    const __m128 h = _mm_mul_ps(_mm_add_ps(start1, _mm_mul_ps(span1, t)), f);
    // Interleaves widths and heights, so the first store holds w0, h0, w1, h1 and the second the
    // other two pairs.
    _mm_storeu_ps(batch.sizes + 2 * i, _mm_unpacklo_ps(w, h));
    _mm_storeu_ps(batch.sizes + 2 * i + 4, _mm_unpackhi_ps(w, h));
  }
#endif
  for (; i < batch.count; ++i) {
    const float* p = &batch.positions[4 * i];
    const float life = batch.lifetimes[i];
    // A particle without a life (or a broken one) stands at its start.
    const float t = life > 0.0f && std::isfinite(life) ? p[3] / life : 0.0f;
    // Within one unit of the reference the size shrinks with the distance. For sizes 2 to 4, a
    // life of 4 and an age of 1, t is 0.25 and the size 2.5; at distance 0.4 it becomes 1, and
    // from distance 1 on it stays 2.5.
    float f = 1.0f;
    if (hasReference) {
      const float dx = p[0] - reference[0], dy = p[1] - reference[1], dz = p[2] - reference[2];
      const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (distance < 1.0f) f = distance;
    }
    for (int a = 0; a < 2; ++a) batch.sizes[2 * i + a] = (start[a] + (end[a] - start[a]) * t) * f;
  }
}

// ---------------------------------------------------------------------------------------------------

bool PositionParticlesBehaviour::Copy(IBehaviour* other) const {
  auto* target = other != nullptr && other->GetClassID() == kClassId ? static_cast<PositionParticlesBehaviour*>(other) : nullptr;
  if (target == nullptr) return false;
  // Only the positions are copied; the target keeps its own cursor and emitter matrices. The new
  // list may be shorter than the old one, which is why Step wraps the cursor before it uses it.
  target->m_Positions = m_Positions;
  return true;
}

void PositionParticlesBehaviour::AddPosition(float x, float y, float z) {
  // Growing the list can move its storage, so a held render that may be stepping this behaviour
  // has to end first.
  KIV::CEngine::FinishHeldRender();
  m_Positions.push_back(KIV::GVector3{x, y, z});
}

void PositionParticlesBehaviour::SetEmitterMatrix(const KIV::GMatrix& matrix) {
  KIV::CEngine::FinishHeldRender();
  m_Emitter = matrix;
}

void PositionParticlesBehaviour::Step(KIV::Particle::ParticleBatch& batch) {
  if (m_Positions.empty()) return;
  KIV::GMatrix follow;
  // Joins the inverse of the last step's emitter matrix with the current matrix, so live particles
  // are carried along with the emitter. If it only moved from x = 5 to 8, a particle at 6 goes to
  // 9.
  m_Emitter.Multiply(follow, m_PreviousInverse);
  const KIV::uint32 count = static_cast<KIV::uint32>(m_Positions.size());
  for (KIV::uint32 i = 0; i < batch.count; ++i) {
    // The cursor advances for every particle, live or new, and goes on across steps. With three
    // positions and a cursor of 2, the next particles get entries 2, 0 and 1. Wrapping before the
    // access keeps the index in range.
    m_uiNext %= count;
    const KIV::GVector3& s = m_Positions[m_uiNext++];
    float* p = &batch.positions[4 * i];
    float out[3];
    // An older particle follows the emitter; one at or below this age has its emitted position
    // replaced by the listed point, taken through the emitter matrix.
    if (p[3] > 0.001f) {
      ParticleTransformPoint(follow, p, out);
    } else {
      const float in[3] = {s.x, s.y, s.z};
      ParticleTransformPoint(m_Emitter, in, out);
      // The shift is made after the transform, so it runs along the axes of the result and not the
      // emitter's: a size of 0.4 by 0.2 moves the particle by 0.2 in x and 0.1 in y.
      out[0] += 0.5f * batch.sizes[2 * i];
      out[1] += 0.5f * batch.sizes[2 * i + 1];
    }
    for (int a = 0; a < 3; ++a) p[a] = out[a];
  }
  m_uiNext %= count;
  // A singular emitter matrix has no inverse: live particles then stay where they are.
  KIV::GMatrix inverse;
  KIV::GVector4 determinant;
  MatrixInverse(inverse, determinant, m_Emitter);
  // A tiny determinant passes the zero test but can still make entries overflow, so each entry is
  // checked too, and one infinity or NaN discards the whole inverse.
  bool finite = determinant.x != 0.0f && std::isfinite(determinant.x);
  for (int r = 0; r < 4 && finite; ++r) {
    for (int c = 0; c < 4; ++c) finite = finite && std::isfinite(inverse.m[r][c]);
  }
  m_PreviousInverse = finite ? inverse : KIV::GMatrix::IDENTITY;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// The initialiser runs the registration before main, with no explicit call needed.
const bool g_particleSystemBehavioursRegistered = [] {
  RegisterParticleSystemBehaviours();
  return true;
}();
}  // namespace

void RegisterParticleSystemBehaviours() {
  (void)g_particleSystemBehavioursRegistered;
  using KIV::Particle::BehaviourFactory;
  using KIV::Particle::BehaviourRegistry;
  // Each class is entered twice: its id leads to the function that creates it, and its name leads
  // to the id. A new behaviour needs both entries to be found either way.
  BehaviourRegistry::Instance().Register(TerrainParticlesBehaviour::kClassId, &NewParticleBehaviour<TerrainParticlesBehaviour>);
  BehaviourRegistry::Instance().Register(LocalParticlesBehaviour::kClassId, &NewParticleBehaviour<LocalParticlesBehaviour>);
  BehaviourRegistry::Instance().Register(ConstSizeParticlesBehaviour::kClassId, &NewParticleBehaviour<ConstSizeParticlesBehaviour>);
  BehaviourRegistry::Instance().Register(PositionParticlesBehaviour::kClassId, &NewParticleBehaviour<PositionParticlesBehaviour>);
  BehaviourFactory::RegisterName("TerrainParticlesBehaviour", TerrainParticlesBehaviour::kClassId);
  BehaviourFactory::RegisterName("LocalParticlesBehaviour", LocalParticlesBehaviour::kClassId);
  BehaviourFactory::RegisterName("ConstSizeParticlesBehaviour", ConstSizeParticlesBehaviour::kClassId);
  BehaviourFactory::RegisterName("PositionParticlesBehaviour", PositionParticlesBehaviour::kClassId);
}

}  // namespace GameLib
