#pragma once
// The geometry passes that cull their objects per viewport before drawing: the track (and its
// environment-map, grass and tessellated-terrain forms), the shadow casters and the particles.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/WorldRenderSection.h"

namespace RenderLib {

class PVSRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kPVS;
  explicit PVSRenderSection(KIV::uint32 classId = kClassId) : CWorldRenderSection("", classId) {}
  // One byte per object and viewport: 1 when the object is not hidden and its bounding sphere lies in
  // the viewport camera's frustum (a camera without a built frustum sees everything). Objects added
  // later stay undrawn until the next update.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // The objects the last update saw in this viewport (and the entry's own filter, when given), sorted
  // by the plug-in; 1 also when nothing was drawn.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void ReleaseVisibility() override { m_visibility.clear(); }
  // Empty for a viewport the last update did not reach.
  const std::vector<KIV::uint8>& GetVisibility(int viewport) const;
  int CountVisible(int viewport) const;

 private:
  std::vector<std::vector<KIV::uint8>> m_visibility;
  std::vector<KIV::uint8> m_combined;
};

class EnvmapPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kEnvmapPVS;
  EnvmapPVSRenderSection() : PVSRenderSection(kClassId) {}
};

class GrassPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kGrassPVS;
  GrassPVSRenderSection() : PVSRenderSection(kClassId) {}
};

class TessellablePVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kTessellablePVS;
  TessellablePVSRenderSection() : PVSRenderSection(kClassId) {}
};

// True for the track pass and its three forms.
bool IsPVSRenderSection(const CWorldRenderSection* section);

// The shadow casters, culled like the track (cascades are not split yet: one draw per viewport).
class ShadowRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kShadow;
  explicit ShadowRenderSection(KIV::uint32 classId = kClassId) : PVSRenderSection(classId) {}
};

class ShadowLowResRenderSection : public ShadowRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kShadowLowRes;
  ShadowLowResRenderSection() : ShadowRenderSection(kClassId) {}
};

// The particle systems, culled and drawn through the section's sorter.
class ParticleRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kParticle;
  ParticleRenderSection() : PVSRenderSection(kClassId) {}
};

// The creators of the kinds above in the section registry, each once per process.
void RegisterVisibilityPasses();

}  // namespace RenderLib
