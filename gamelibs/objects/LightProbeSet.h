#pragma once
// LightProbeSet: the baked lighting of a track, read from its engine archives. Probe positions, one
// spherical-harmonics probe and six ambient colours (one per direction) per position. World
// rendering asks it for the probe and six blended ambient colours at a position.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/LightProbes.h"
#include "kiv/render/TypeRegistry.h"

class LightProbeSet {
 public:
  static constexpr KIV::uint32 kTypeId = 0x2C5CE6Bu;
  static constexpr KIV::uint32 kVersion = 5;
  // Half the side of the box that the blending looks for points in.
  static constexpr float kSearchExtent = 15.0f;

  struct AmbientRecord {
    KIV::uint8 rgb[6][3];
  };

  LightProbeSet();
  ~LightProbeSet();
  LightProbeSet(const LightProbeSet&) = delete;
  LightProbeSet& operator=(const LightProbeSet&) = delete;

  // Registers the type with the engine's type registry (version 5).
  static bool RegisterType();

  // Only version 5 is read. Counts are checked against the stream, and a probe or record count that
  // is neither 0 nor the point count is refused; a refused read leaves the set as it was.
  KIV::TypeReadResult Read(KIV::ArchiveStream& stream, KIV::uint32 version);
  void Reset();
  void Clear();

  void SetIntensityScales(const float* lights, const float* probes);
  void SetAmbientScales(const float* first, const float* second, const float* third);
  void SetAmbientBiases(const float* first, const float* second, const float* third);
  void SetSquareRootOutput(bool value) { m_squareRootOutput = value ? 1 : 0; }

  // Adds the probe for the position to the lighting target (may be null) and fills the six
  // ambient colours (r, g, b, 0). Nothing changes when the set has no points.
  void UpdateProbes(KIV::SHLighting* lighting, const KIV::GVector3& position, KIV::GVector4* ambientOut);

  int GetPointCount() const { return m_points.Count(); }
  int GetProbeCount() const { return m_probes.Count(); }
  int GetRecordCount() const { return m_ambient.Count(); }
  const KIV::GVector3& GetPoint(int i) const { return m_points[i]; }
  const KIV::SHLightProbe& GetProbe(int i) const { return m_probes[i]; }
  bool HasPointTree() const { return m_tree != nullptr; }
  // Working storage of the last update.
  const KIV::CGrowableArray<KIV::uint32>& GetFoundPoints() const { return m_found; }
  const KIV::CGrowableArray<float>& GetWeights() const { return m_weights; }

 private:
  void BuildTree();
  const float* ScaleOf(int direction) const;
  const float* BiasOf(int direction) const;

  KIV::CGrowableArray<KIV::GVector3> m_points;
  KIV::CGrowableArray<KIV::SHLightProbe> m_probes;
  KIV::CGrowableArray<AmbientRecord> m_ambient;
  KIV::PointTree* m_tree = nullptr;
  float m_ambientScales[3][3];
  float m_ambientBiases[3][3];
  float m_lightsScale[3];
  float m_probesScale[3];
  KIV::uint32 m_squareRootOutput = 0;
  KIV::CGrowableArray<KIV::uint32> m_found;
  KIV::CGrowableArray<float> m_weights;
};

// The stream form that Read takes, for the data tools and tests: points, probes, ambient records.
void WriteLightProbeStream(const KIV::CGrowableArray<KIV::GVector3>& points,
                           const KIV::CGrowableArray<KIV::SHLightProbe>& probes,
                           const KIV::CGrowableArray<LightProbeSet::AmbientRecord>& records, std::vector<KIV::uint8>& out);
