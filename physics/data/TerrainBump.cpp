/*
 * Computes the height offsets that patterned ground adds under a wheel, and builds the generators
 * that compute them from XML definitions. The map's loader picks a generator type by the name of
 * the pattern element; the constructor reads the settings from attributes and publishes the object
 * in the metadata registry. The loader then checks the numbers and stores the generator under the
 * identifier of its key. Evaluation keeps no state, so equal arguments and settings give equal
 * heights. The metadata functions at the end describe the settings to the registry and to the
 * number check.
 */
#include "physics/data/TerrainBump.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/reflection/PhysicsReflection.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr const char* kRegistryPrefix = "Physics.TerrainBumpSettings.";

const KIV::LogContext& BumpLog() {
  static const KIV::LogContext log("/Libs/Physics");
  return log;
}

// The prefix has 28 characters and a stored key at most 32, so a name takes at most 60 and fits
// the 128-character buffers of the callers.
void RegistryName(const char* key, char* out, size_t size) { std::snprintf(out, size, "%s%s", kRegistryPrefix, key); }

// The attribute narrowed, or null when absent or empty.
const char* Attribute(CZL_XmlElement* element, const char16_t* name, char* buffer, int size) {
  if (element == nullptr || !element->HasAttribute(name)) return nullptr;
  const void* value = element->GetAttribute(name, nullptr, 0);
  if (value == nullptr) return nullptr;
  // The document decides whether the untyped value points to 16-bit or 8-bit text. Either way the
  // result is limited to the buffer's size, and a longer 8-bit value is cut.
  if (element->GetDocument() != nullptr && element->GetDocument()->IsWide()) {
    ZLXmlText::Utf16ToLatin1(static_cast<const char16_t*>(value), buffer, size);
  } else {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", static_cast<const char*>(value));
  }
  return buffer[0] != '\0' ? buffer : nullptr;
}

// An absent or empty attribute leaves the member's default in place, while text that is not a
// number gives 0. strtof also accepts "nan", and "1e99" overflows to infinity; LoadGenerators
// catches both through CheckRecordNumbers.
void ReadFloat(CZL_XmlElement* element, const char16_t* name, float& out) {
  char buffer[64];
  if (const char* text = Attribute(element, name, buffer, sizeof buffer)) out = std::strtof(text, nullptr);
}

void ReadInt(CZL_XmlElement* element, const char16_t* name, KIV::int32& out) {
  char buffer[64];
  if (const char* text = Attribute(element, name, buffer, sizeof buffer)) {
    // Reading stops at the first character that is not a digit, so "3.7" gives 3. The clamp
    // matters where long has 64 bits: 5000000000 becomes INT32_MAX instead of being cut to its low
    // 32 bits.
    const long value = std::strtol(text, nullptr, 10);
    out = static_cast<KIV::int32>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
  }
}

bool NameIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* own = element->GetNameW();
  return own != nullptr && ZLXmlText::EqualsNoCaseAscii(own, name);
}

}  // namespace

// ---- Base

TerrainBumpFunction::~TerrainBumpFunction() {
  // A generator that found its name taken must not remove the entry, since that entry belongs to
  // another generator.
  if (!m_registered) return;
  char name[128];
  RegistryName(key, name, sizeof name);
  KIV::MetadataRegistry::s_oSingleton.RemoveEntry(name);
}

// Called at the end of each derived constructor with that type's own metadata, once the settings
// have been read. The first generator to take a name keeps it; a later one works unpublished.
void TerrainBumpFunction::Register(const char* keyText, const KIV::Metadata::Class* cls) {
  std::memset(key, 0, sizeof key);
  // strncpy adds no terminator when the text fills all 32 characters; the cleared 33rd one ends
  // the string. Keys that differ only after that point share a registry name, though the map still
  // tells them apart by the longer text.
  if (keyText != nullptr) std::strncpy(key, keyText, kKeyLength);
  char name[128];
  RegistryName(key, name, sizeof name);
  if (KIV::MetadataRegistry::s_oSingleton.GetEntry(name) != nullptr) return;
  m_registered = KIV::MetadataRegistry::s_oSingleton.AddEntry(name, this, cls, nullptr);
}

// ---- Checker pattern

TerrainBumpRandomCheckers::TerrainBumpRandomCheckers(CZL_XmlElement* element, const char* keyText) {
  ReadFloat(element, u"density", density);
  ReadFloat(element, u"lowLevel", lowLevel);
  ReadFloat(element, u"highLevel", highLevel);
  ReadFloat(element, u"standardDeviation", standardDeviation);
  ReadFloat(element, u"coverageRatio", coverageRatio);
  Register(keyText, GetMetadata());
}

int TerrainBumpRandomCheckers::Band(const KIV::GVector3& position) const {
  // floor keeps the bands equally wide across zero: with density 2, x + z = 1.7 gives 3.4 and band
  // 3, and x + z = -0.2 gives -0.4 and band -1. A cast alone would merge the bands on either side
  // of zero.
  const float band = std::floor((position.x + position.z) * density);
  // Beyond the 32-bit range the conversion is undefined: saturate (a NaN gives band 0).
  if (!(band == band)) return 0;
  if (band >= 2147483647.0f) return INT32_MAX;
  if (band <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(band);
}

// Uses the polar method: draws a point in the square from -1 to 1 and keeps it when it lies inside
// the unit circle. The state is local, so a seed gives the same deviate each time and a band keeps
// its height from one step to the next.
float TerrainBumpRandomCheckers::NormalDeviate(KIV::int32 seed) {
  KIV::int32 state = seed;
  const auto draw = [&state] {
    const float u = Ran0Random::NextFloat(state);
    // The generator's zero would repeat forever (p = q = -1 never ends the loop): leave it.
    if (state == Ran0Random::kMask) state = Ran0Random::kMask - 1;
    return u;
  };
  float p, q, r;
  do {
    p = 2.0f * draw() - 1.0f;
    q = 2.0f * draw() - 1.0f;
    // A radius of 0 must be drawn again as well, because the formula below divides by r and takes
    // its logarithm.
    r = p * p + q * q;
  } while (r > 1.0f || r == 0.0f);
  // Draws of 0.75 and 0.75 give p = q = 0.5 and r = 0.5, so the result is 0.5 x sqrt(2.77), about
  // 0.83.
  return q * std::sqrt(-2.0f * std::log(r) / r);
}

void TerrainBumpRandomCheckers::Evaluate(const KIV::GVector3& position, const KIV::GVector3&, const Physics::Terrain&,
                                         float, float& height) const {
  const int band = Band(position);
  // Testing the lowest bit works for negative bands too: -1 is odd and takes highLevel. A
  // remainder compared with 1 would miss it.
  const float level = (band & 1) != 0 ? highLevel : lowLevel;
  height = NormalDeviate(band) * standardDeviation + level;
}

// ---- Saw tooth

TerrainBumpSawTooth::TerrainBumpSawTooth(CZL_XmlElement* element, const char* keyText) {
  ReadFloat(element, u"length", length);
  ReadFloat(element, u"intensity", intensity);
  Register(keyText, GetMetadata());
}

void TerrainBumpSawTooth::Evaluate(const KIV::GVector3& position, const KIV::GVector3& direction,
                                   const Physics::Terrain&, float speed, float& height) const {
  // Leaves height as the caller set it. The test on length also keeps the divisions below away
  // from zero, and negative settings end here too.
  if (intensity < 0.001f || length < 0.001f) return;
  const float d = position.x * direction.x + position.y * direction.y + position.z * direction.z;
  // fmod keeps the sign of d, so negative distances are moved up by one length to make the ramp
  // run the same way on both sides of the origin. With length 2, d = -0.5 gives -0.5 and then 1.5,
  // three quarters down the ramp.
  float m = std::fmod(d, length);
  if (m < 0.0f) m += length;
  // The depth grows linearly with speed up to 20. At speed 10 with intensity 0.04, three quarters
  // down the ramp, height is -(0.04 x 0.5 x 0.75) = -0.015.
  const float f = speed > 20.0f ? 1.0f : speed / 20.0f;
  height = -(intensity * f * (m / length));
}

// ---- Perlin noise

namespace {

// The table must keep 32 rows, since Gradient picks one with a mask of 31. Changing or reordering
// rows changes the ground of each Perlin terrain.
constexpr float kGradients[32][3] = {
    {-0.763874f, -0.596439f, -0.246489f}, {0.396055f, 0.904518f, -0.158073f},  {-0.499004f, -0.8665f, -0.0131631f},
    {0.468724f, -0.824756f, 0.316346f},   {0.829598f, 0.43195f, 0.353816f},    {-0.454473f, 0.629497f, -0.630228f},
    {-0.162349f, -0.869962f, -0.465628f}, {0.932805f, 0.253451f, 0.256198f},   {-0.345419f, 0.927299f, -0.144227f},
    {-0.715026f, -0.293698f, -0.634413f}, {-0.245997f, 0.717467f, -0.651711f}, {-0.967409f, -0.250435f, -0.037451f},
    {0.901729f, 0.397108f, -0.170852f},   {0.892657f, -0.0720622f, -0.444938f}, {0.0260084f, -0.0361701f, 0.999007f},
    {0.949107f, -0.19486f, 0.247439f},    {0.471803f, -0.807064f, -0.355036f}, {0.879737f, 0.141845f, 0.453809f},
    {0.570747f, 0.696415f, 0.435033f},    {-0.141751f, -0.988233f, -0.0574584f}, {-0.58219f, -0.0303005f, 0.812488f},
    {-0.60922f, 0.239482f, -0.755975f},   {0.299394f, -0.197066f, -0.933557f}, {-0.851615f, -0.220702f, -0.47544f},
    {0.848886f, 0.341829f, -0.403169f},   {-0.156129f, -0.687241f, 0.709453f}, {-0.665651f, 0.626724f, 0.405124f},
    {0.595914f, -0.674582f, 0.43569f},    {0.171025f, -0.509292f, 0.843428f},  {0.78605f, 0.536414f, -0.307222f},
    {0.18905f, -0.791613f, 0.581042f},    {-0.294916f, 0.844994f, 0.446105f},
};

// Gives the share of one lattice corner: the corner and the seed are hashed to a gradient, and the
// result is its dot product with the offset from the corner to the point. The share is therefore 0
// at the corner itself.
float Gradient(float x, float y, float z, KIV::int32 ix, KIV::int32 iy, KIV::int32 iz, KIV::int32 seed) {
  // Wrapping 32-bit arithmetic.
  KIV::uint32 h = 1619u * static_cast<KIV::uint32>(ix) + 31337u * static_cast<KIV::uint32>(iy) +
                  6971u * static_cast<KIV::uint32>(iz) + 1013u * static_cast<KIV::uint32>(seed);
  const auto signedH = static_cast<KIV::int32>(h);
  // The shift mixes higher bits into the five that are kept. For corner (1, 0, 0) and seed 0, h is
  // 1619, h >> 5 is 50, and the low five bits 19 ^ 18 give row 1.
  const KIV::int32 index = (signedH ^ (signedH >> 5)) & 31;
  const float* g = kGradients[index];
  return ((x - static_cast<float>(ix)) * g[0] + (y - static_cast<float>(iy)) * g[1] +
          (z - static_cast<float>(iz)) * g[2]) *
         2.12f;
}

// The lower lattice coordinate (0 gives -1, -2 gives -3), within the 32-bit range.
KIV::int32 Lower(float v) {
  const float t = std::trunc(v);
  KIV::int32 i = t >= 2147483647.0f ? INT32_MAX : t <= -2147483648.0f ? INT32_MIN : static_cast<KIV::int32>(t);
  // For 0 and negative whole numbers this is one below v. The fraction in CoherentNoise is then 1,
  // and qualities 0 to 2 choose the upper corner, which is v itself. The subtraction is unsigned
  // so that INT32_MIN wraps instead of overflowing.
  return v > 0.0f ? i : static_cast<KIV::int32>(static_cast<KIV::uint32>(i) - 1u);
}

// Turns the fraction within a cell into an interpolation weight. For a = 0.25 the qualities give
// 0.25, 0.15625 and about 0.1035. The two curves are flat at both ends, which hides the creases at
// cell borders that the linear weight leaves.
float Blend(float a, int quality) {
  switch (quality) {
    case 0:
      return a;
    case 1:
      return std::clamp((3.0f - 2.0f * a) * a * a, 0.0f, 1.0f);
    case 2:
      return std::clamp(6.0f * a * a * a * a * a - 15.0f * a * a * a * a + 10.0f * a * a * a, 0.0f, 1.0f);
    default:
      // For another quality each interpolation stays at its lower corner.
      return 0.0f;
  }
}

float Lerp(float p, float q, float t) { return p + (q - p) * t; }

// Folds large coordinates back to within 2^30 of zero, so that Lower and the corner above it stay
// inside 32 bits. For example, 1.5 x 2^30 has the remainder 0.5 x 2^30 and becomes 0. The noise is
// not continuous across a fold.
float IntoRange(float n) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  if (n >= kLimit) return 2.0f * std::fmod(n, kLimit) - kLimit;
  if (n <= -kLimit) return 2.0f * std::fmod(n, kLimit) + kLimit;
  return n;
}

}  // namespace

// Blends the shares of the eight corners of the cell around the point: four times along x, twice
// along y and once along z.
float PerlinNoise::CoherentNoise(float x, float y, float z, KIV::int32 seed, int quality) {
  const KIV::int32 x0 = Lower(x), y0 = Lower(y), z0 = Lower(z);
  const KIV::int32 x1 = static_cast<KIV::int32>(static_cast<KIV::uint32>(x0) + 1u);
  const KIV::int32 y1 = static_cast<KIV::int32>(static_cast<KIV::uint32>(y0) + 1u);
  const KIV::int32 z1 = static_cast<KIV::int32>(static_cast<KIV::uint32>(z0) + 1u);
  const float sx = Blend(x - static_cast<float>(x0), quality);
  const float sy = Blend(y - static_cast<float>(y0), quality);
  const float sz = Blend(z - static_cast<float>(z0), quality);
  const auto n = [&](KIV::int32 i, KIV::int32 j, KIV::int32 k) { return Gradient(x, y, z, i, j, k, seed); };
  const float a = Lerp(n(x0, y0, z0), n(x1, y0, z0), sx);
  const float b = Lerp(n(x0, y1, z0), n(x1, y1, z0), sx);
  const float c = Lerp(a, b, sy);
  const float d = Lerp(n(x0, y0, z1), n(x1, y0, z1), sx);
  const float e = Lerp(n(x0, y1, z1), n(x1, y1, z1), sx);
  const float f = Lerp(d, e, sy);
  return Lerp(c, f, sz);
}

// Adds up octaves, each finer by lacunarity and weaker by persistence. With the defaults the first
// three sample at frequencies 1, 2 and 4 with weights 1, 0.5 and 0.25. An octaveCount of 0 gives
// height 0.
float PerlinNoise::GetValue(float x, float y, float z) const {
  x *= frequency;
  y *= frequency;
  z *= frequency;
  float p = 1.0f;
  float sum = 0.0f;
  for (KIV::int32 i = 0; i < octaveCount; ++i) {
    // Each octave has its own seed, so that the layers do not repeat one pattern at different
    // scales.
    const KIV::int32 octaveSeed = static_cast<KIV::int32>(static_cast<KIV::uint32>(seed) + static_cast<KIV::uint32>(i));
    sum += p * CoherentNoise(IntoRange(x), IntoRange(y), IntoRange(z), octaveSeed, noiseQuality);
    x *= lacunarity;
    y *= lacunarity;
    z *= lacunarity;
    p *= persistence;
  }
  return maxHeight * sum;
}

TerrainBumpPerlin::TerrainBumpPerlin(CZL_XmlElement* element, const char* keyText) {
  ReadFloat(element, u"maxHeight", noise.maxHeight);
  ReadFloat(element, u"frequency", noise.frequency);
  ReadFloat(element, u"lacunarity", noise.lacunarity);
  ReadInt(element, u"noiseQuality", noise.noiseQuality);
  ReadInt(element, u"octaveCount", noise.octaveCount);
  // Bounds the loop in GetValue, which runs for each evaluation; a negative count becomes 0.
  noise.octaveCount = std::clamp(noise.octaveCount, 0, PerlinNoise::kMaxOctaves);
  ReadFloat(element, u"persistence", noise.persistence);
  ReadInt(element, u"seed", noise.seed);
  Register(keyText, GetMetadata());
}

void TerrainBumpPerlin::Evaluate(const KIV::GVector3& position, const KIV::GVector3&, const Physics::Terrain&, float,
                                 float& height) const {
  // The limit holds whatever maxHeight says: a noise value of 0.2 still gives 0.1.
  height = std::clamp(noise.GetValue(position.x, position.y, position.z), -0.1f, 0.1f);
}

// ---- Map

TerrainBumpGeneratorMap::~TerrainBumpGeneratorMap() {
  // Deletes through m_made, not the map: m_made holds each stored generator once, including those
  // whose map entry was overwritten. Each destructor withdraws its own registry entry.
  for (TerrainBumpFunction* generator : m_made) MemDelete(generator);
  m_made.Free();
  m_map.Free();
}

TerrainBumpFunction** TerrainBumpGeneratorMap::GetOrInsert(const CObjectId& id) { return m_map.GetOrInsert(id.ToUInt64()); }

// Null means either no entry or an entry whose generator was not set.
TerrainBumpFunction* TerrainBumpGeneratorMap::Find(const CObjectId& id) const {
  TerrainBumpFunction* const* found = m_map.Find(id.ToUInt64());
  return found != nullptr ? *found : nullptr;
}

// Goes through the direct children and skips what it does not know, so one unusable definition
// does not stop the ones after it.
void TerrainBumpGeneratorMap::LoadGenerators(CZL_XmlElement* list) {
  if (list == nullptr) return;
  for (CZL_XmlElement* definition = list->GetFirstChild(); definition != nullptr; definition = definition->GetNext()) {
    if (!definition->IsElement() || !NameIs(definition, u"BumpGenerator")) continue;
    char keyText[256];
    const char* keyValue = Attribute(definition, u"key", keyText, sizeof keyText);
    if (keyValue == nullptr) continue;
    TerrainBumpFunction* made = nullptr;
    const KIV::Metadata::Class* cls = nullptr;
    // The first known pattern element decides the type and ends the search; later ones in the same
    // definition are not looked at.
    for (CZL_XmlElement* pattern = definition->GetFirstChild(); pattern != nullptr && made == nullptr;
         pattern = pattern->GetNext()) {
      if (!pattern->IsElement()) continue;
      if (NameIs(pattern, u"CheckerPattern")) {
        made = MemNew<TerrainBumpRandomCheckers>(pattern, keyValue);
        cls = TerrainBumpRandomCheckers::GetMetadata();
      } else if (NameIs(pattern, u"SawToothPattern")) {
        made = MemNew<TerrainBumpSawTooth>(pattern, keyValue);
        cls = TerrainBumpSawTooth::GetMetadata();
      } else if (NameIs(pattern, u"PerlinNoise")) {
        made = MemNew<TerrainBumpPerlin>(pattern, keyValue);
        cls = TerrainBumpPerlin::GetMetadata();
      }
    }
    if (made == nullptr) continue;
    // A "nan" or "inf" makes every bump of its terrains NaN, and the suspension's compression with it:
    // such a generator is not made, as one of an unknown pattern (its terrains have none).
    std::string error;
    // By now the constructor has published the generator. Deleting it runs the destructor, which
    // takes the entry out of the registry again.
    if (!CheckRecordNumbers(made, cls, error)) {
      BumpLog().Error("bump generator \"%s\": %s: the generator is not made", keyValue, error.c_str());
      MemDelete(made);
      continue;
    }
    // The generator enters m_made before the slot points to it, so the map does not refer to
    // something without an owner. If either step fails, the slot keeps its former value. A
    // repeated key overwrites the slot, and the earlier generator lives on in m_made.
    TerrainBumpFunction** slot = GetOrInsert(CObjectId(keyValue));
    if (slot == nullptr || !m_made.PushBack(made)) {
      MemDelete(made);
      continue;
    }
    *slot = made;
  }
}

// ---- Metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TerrainBumpFunction::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<TerrainBumpFunction> s_actions;
  static KIV::Metadata::Class s_class(sizeof(TerrainBumpFunction), nullptr, 0, "TerrainBump::BumpGenerator", nullptr, 0,
                                      nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeProperty<GChar[kKeyLength]>(s_properties[0], "key", PHYSICS_MEMBER(TerrainBumpFunction, key), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* TerrainBumpRandomCheckers::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = TerrainBumpRandomCheckers;
  static KIV::Metadata::ActionContainer<C> s_actions;
  // The base's metadata is given as the parent class; the key is described there and not repeated
  // here. The saw tooth and Perlin classes below do the same.
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "TerrainBump::BumpGenerator::CheckerPattern",
                                      TerrainBumpFunction::GetMetadata(), 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "density", PHYSICS_MEMBER(C, density), false);
    MakeProperty<GReal>(s_properties[1], "coverageRatio", PHYSICS_MEMBER(C, coverageRatio), false);
    MakeProperty<GReal>(s_properties[2], "lowLevel", PHYSICS_MEMBER(C, lowLevel), false);
    MakeProperty<GReal>(s_properties[3], "highLevel", PHYSICS_MEMBER(C, highLevel), false);
    MakeProperty<GReal>(s_properties[4], "standardDeviation", PHYSICS_MEMBER(C, standardDeviation), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* TerrainBumpSawTooth::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = TerrainBumpSawTooth;
  static KIV::Metadata::ActionContainer<C> s_actions;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "TerrainBump::BumpGenerator::SawToothPattern",
                                      TerrainBumpFunction::GetMetadata(), 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "length", PHYSICS_MEMBER(C, length), false);
    MakeProperty<GReal>(s_properties[1], "intensity", PHYSICS_MEMBER(C, intensity), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* PerlinNoise::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = PerlinNoise;
  static KIV::Metadata::ActionContainer<C> s_actions;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "PerlinNoise", nullptr, 0, nullptr, nullptr, &s_actions);
  // noiseQuality is not among the six properties; the constructor of TerrainBumpPerlin reads it
  // from its attribute.
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "maxHeight", PHYSICS_MEMBER(C, maxHeight), false);
    MakeProperty<GReal>(s_properties[1], "frequency", PHYSICS_MEMBER(C, frequency), false);
    MakeProperty<GReal>(s_properties[2], "lacunarity", PHYSICS_MEMBER(C, lacunarity), false);
    MakeProperty<GInt>(s_properties[3], "octaveCount", PHYSICS_MEMBER(C, octaveCount), false);
    MakeProperty<GReal>(s_properties[4], "persistence", PHYSICS_MEMBER(C, persistence), false);
    MakeProperty<GInt>(s_properties[5], "seed", PHYSICS_MEMBER(C, seed), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

KIV::Metadata::Class* TerrainBumpPerlin::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = TerrainBumpPerlin;
  static KIV::Metadata::ActionContainer<C> s_actions;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "TerrainBump::BumpGenerator::PerlinNoise",
                                      TerrainBumpFunction::GetMetadata(), 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // The noise settings sit one level down, in a nested record, unlike those of the other two
    // patterns.
    MakeProperty<PerlinNoise>(s_properties[0], "PerlinNoiseGenerator", PHYSICS_MEMBER(C, noise), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

#pragma GCC diagnostic pop
