#pragma once
// Terrain bump generators: deterministic height offsets of the ground under a wheel (saw-tooth
// ridges, checker bands of random height, Perlin noise), defined by key in the terrains file and
// published in the metadata registry as "Physics.TerrainBumpSettings.<key>" so that their settings
// can be changed by name. Every result is a pure function of the arguments and the settings.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

class CZL_XmlElement;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {
class Terrain;
}

class TerrainBumpFunction {
 public:
  static constexpr int kKeyLength = 32;

  TerrainBumpFunction() = default;
  TerrainBumpFunction(const TerrainBumpFunction&) = delete;
  TerrainBumpFunction& operator=(const TerrainBumpFunction&) = delete;
  // Withdraws its registry entry when it was the one that added it.
  virtual ~TerrainBumpFunction();
  // Writes the height offset at the position (the caller set height to 0; it may stay untouched).
  virtual void Evaluate(const KIV::GVector3& position, const KIV::GVector3& direction, const Physics::Terrain& terrain,
                        float speed, float& height) const = 0;

  const char* GetKey() const { return key; }

  static KIV::Metadata::Class* GetMetadata();

  char key[kKeyLength + 1] = {};  // the first 32 characters of the key

 protected:
  // Stores the key and publishes the generator unless its name is taken.
  void Register(const char* keyText, const KIV::Metadata::Class* cls);

 private:
  bool m_registered = false;
};

// Bands across the diagonal of the x-z plane, each of a random height around the level of its parity.
class TerrainBumpRandomCheckers : public TerrainBumpFunction {
 public:
  TerrainBumpRandomCheckers(CZL_XmlElement* element, const char* keyText);
  void Evaluate(const KIV::GVector3& position, const KIV::GVector3& direction, const Physics::Terrain& terrain,
                float speed, float& height) const override;
  // The band of a position: floor((x + z) x density), saturated to the 32-bit range.
  int Band(const KIV::GVector3& position) const;
  // The normal deviate of the minimal standard generator seeded with seed.
  static float NormalDeviate(KIV::int32 seed);
  static KIV::Metadata::Class* GetMetadata();

  float density = 0.0f;
  float coverageRatio = 0.0f;
  float lowLevel = 0.0f;
  float highLevel = 0.0f;
  float standardDeviation = 0.0f;
};

// Ramps from 0 down to -intensity over each length along the direction, full depth from 20 m/s.
class TerrainBumpSawTooth : public TerrainBumpFunction {
 public:
  TerrainBumpSawTooth(CZL_XmlElement* element, const char* keyText);
  void Evaluate(const KIV::GVector3& position, const KIV::GVector3& direction, const Physics::Terrain& terrain,
                float speed, float& height) const override;
  static KIV::Metadata::Class* GetMetadata();

  float length = 0.0f;
  float intensity = 0.0f;
};

// Octaves of gradient noise.
struct PerlinNoise {
  static constexpr int kMaxOctaves = 30;

  float GetValue(float x, float y, float z) const;
  static float CoherentNoise(float x, float y, float z, KIV::int32 seed, int quality);
  static KIV::Metadata::Class* GetMetadata();

  float maxHeight = 0.1f;
  float frequency = 1.0f;
  float lacunarity = 2.0f;
  KIV::int32 noiseQuality = 1;  // 0 linear, 1 cubic, 2 quintic
  KIV::int32 octaveCount = 6;
  float persistence = 0.5f;
  KIV::int32 seed = 0;
};

class TerrainBumpPerlin : public TerrainBumpFunction {
 public:
  TerrainBumpPerlin(CZL_XmlElement* element, const char* keyText);
  // The noise clamped to [-0.1, 0.1].
  void Evaluate(const KIV::GVector3& position, const KIV::GVector3& direction, const Physics::Terrain& terrain,
                float speed, float& height) const override;
  static KIV::Metadata::Class* GetMetadata();

  PerlinNoise noise;
};

// The generators by key identifier, sorted; owns every generator it made (replaced ones too, so that
// nothing a terrain kept goes away before the resource manager).
class TerrainBumpGeneratorMap {
 public:
  TerrainBumpGeneratorMap() = default;
  TerrainBumpGeneratorMap(const TerrainBumpGeneratorMap&) = delete;
  TerrainBumpGeneratorMap& operator=(const TerrainBumpGeneratorMap&) = delete;
  ~TerrainBumpGeneratorMap();

  // Reads the definitions of a "BumpGeneratorsList" element; nothing in it fails. A definition whose
  // numbers are not all finite makes no generator (logged), as one of no known pattern.
  void LoadGenerators(CZL_XmlElement* list);
  // The generator pointer stored under id, a null entry inserted when absent; null when the map
  // cannot grow.
  TerrainBumpFunction** GetOrInsert(const CObjectId& id);
  TerrainBumpFunction* Find(const CObjectId& id) const;
  int Count() const { return m_map.Count(); }

 private:
  KIV::MapArray<KIV::uint64, TerrainBumpFunction*> m_map;
  KIV::CGrowableArray<TerrainBumpFunction*> m_made;
};
