#pragma once
// The geometry passes that cull their objects per viewport before drawing: the track (and its
// environment-map, grass and tessellated-terrain forms), the shadow casters and the particles.
#include <map>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/UtilityPasses.h"

namespace RenderLib {

class PVSRenderSection : public DefaultRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kPVS;
  explicit PVSRenderSection(KIV::uint32 classId = kClassId) : DefaultRenderSection(classId) {}
  // An object shows only when the include mask is 0 or shares a bit with its flags, and the exclude
  // mask is 0 or shares none.
  void SetIncludeMask(KIV::uint32 mask) { m_includeMask = mask; }
  void SetExcludeMask(KIV::uint32 mask) { m_excludeMask = mask; }
  bool PassesMasks(const KIV::CObject3d* object) const;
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
  KIV::uint32 m_includeMask = 0;
  KIV::uint32 m_excludeMask = 0;
};

class EnvmapPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kEnvmapPVS;
  EnvmapPVSRenderSection() : PVSRenderSection(kClassId) {}
};

// Grass far from the viewer drops its shadows: in distance mode each object's materials take the
// unshadowed technique from the shadow radius on, the shadowed one nearer.
class GrassPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kGrassPVS;
  GrassPVSRenderSection() : PVSRenderSection(kClassId) {}
  // Enters the technique pair of the object's first material ("Grass"/"Grass_NoShadows",
  // "GrassBillboard"/"GrassBillboard_NoShadows") when its effect has both.
  bool AddObject(KIV::CObject3d* object) override;
  void SetDistanceMode(bool on, float shadowRadius) {
    m_bDistanceMode = on;
    m_fShadowRadius = shadowRadius;
  }
  // Distance mode: the techniques by distance from the camera, then the culled draw. Mode switched
  // off: every material back to its shadowed technique first.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The unshadowed technique of a shadowed one (empty when unknown), and the reverse.
  std::string UnshadowedOf(const std::string& technique) const;
  std::string ShadowedOf(const std::string& technique) const;

 private:
  void SetTechniques(KIV::CObject3d* object, bool shadowed);
  std::map<std::string, std::string> m_toUnshadowed;
  std::map<std::string, std::string> m_toShadowed;
  float m_fShadowRadius = -1.0f;
  bool m_bDistanceMode = false;
  bool m_bWasDistanceMode = false;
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
