#pragma once
// CRearViewScene: the rear-view mirror of a race world. The mirror hangs on the scene's first view:
// its camera looks back from that view's camera (turned half a circle about the up axis), so the
// mirror shows what lies behind the player's view. Its static pass draws only the static objects that
// the visibility world sees from there and that are marked as mirror casters (flag bit 22).
//
// Made by the world-scene registry under kClassId for a world whose render targets enable the
// rear-view group.
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"
#include "renderlib/scene/WorldScene.h"

namespace KIV {
class CCamera;
class CObject3d;
class ITexture;
}  // namespace KIV

class CRearViewScene : public RenderLib::CWorldScene {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("RearviewMirror");
  static constexpr const char* kStaticSectionName = "RearViewOpaqueStaticSection";
  static constexpr KIV::uint32 kMirrorCasterBit = 1u << 22;
  static constexpr KIV::uint32 kInstancingLodClassId = 0x882424B3u;
  // The targets: colour, depth and the second colour (linear depth).
  static constexpr int kColourTarget = 20;
  static constexpr int kDepthTarget = 21;
  static constexpr int kSecondColourTarget = 22;
  // The mirror's view once a reference object is there.
  static constexpr float kFovDeg = 60.0f;
  static constexpr float kAspect = 1.51f;
  static constexpr float kNear = 0.5f;
  static constexpr float kFar = 150.0f;

  static void Register();

  CRearViewScene();
  ~CRearViewScene() override;

  // False unless the targets enable the rear-view group and the base initialises; takes the three
  // targets and makes the mirror camera (90 degrees, aspect 1, 1 to 1000, viewport of target 20).
  bool Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads, RenderLib::PrivateRenderTargetManager* targets,
                  RenderLib::Base3dWorld* world, const char* params) override;
  // The base step, then PrepareFrame.
  int UpdateSections() override;
  // The base pass, then the mirror's mask of static objects.
  int UpdateVisibility(float time, float frameTime) override;
  int Render(KIV::CRenderDevice* device, float time, float frameTime) override;

  // With a reference (the first view's camera): the camera turned half a circle from it, 60 degrees,
  // aspect 1.51, 0.5 to 150, the viewport of target 20; the visibility task scheduled when the world
  // has visibility data and the static range is known.
  void PrepareFrame();
  // The mask of the rear-view static pass from the filtered objects (see the steps in the source).
  void UpdateMirrorVisibility();
  // The task: the visibility query over the static range, filtered to mirror casters; view 0's query
  // is registered into, aimed and read under the scene's lock, as the scene's passes do.
  void ComputeVisibleObjects();

  // What the mirror hangs on: the source camera of the first view (null while the scene has none).
  KIV::CCamera* GetReference() const;
  // Frames the mirror camera was placed from its reference.
  int GetPlacedFrames() const { return m_placedFrames; }
  KIV::CCamera* GetMirrorCamera() const { return m_pCamera; }
  KIV::ITexture* GetTarget(int which) const { return which >= 0 && which < 3 ? m_targets[which] : nullptr; }
  int GetStaticFirst() const { return m_first; }
  int GetStaticLast() const { return m_last; }
  const std::vector<KIV::uint32>& GetVisibleObjects() const { return m_visible; }
  const std::vector<KIV::uint32>& GetFilteredObjects() const { return m_filtered; }
  const std::vector<KIV::uint8>& GetStaticMask() const { return m_mask; }

 private:
  static void VisibilityTask(void* scene);
  void FindStaticRange();
  RenderLib::SceneSectionEntry* FindStaticEntry();

  KIV::ITexture* m_targets[3] = {nullptr, nullptr, nullptr};  // counted
  KIV::ITexture* m_pExtraTexture = nullptr;
  KIV::CCamera* m_pCamera = nullptr;       // counted
  // The reference last announced in the log (compared only, never used).
  const void* m_pAnnounced = nullptr;
  int m_placedFrames = 0;
  size_t m_shownStatic = 0;  // the mirror casters the log last reported
  int m_first = -1;
  int m_last = -1;
  // The object list a search found no static object in (its world, size and end objects): the
  // search runs again only once the list changed.
  struct SearchedList {
    const void* world = nullptr;
    int size = -1;
    const void* front = nullptr;
    const void* back = nullptr;
    bool operator==(const SearchedList&) const = default;
  };
  SearchedList m_searched;
  std::vector<KIV::uint32> m_visible;
  std::vector<KIV::uint32> m_filtered;
  // The visibility query's working lists, kept between frames.
  std::vector<KIV::uint32> m_queryIndices;
  std::vector<KIV::uint32> m_queryObjects;
  std::vector<KIV::uint32> m_queryVisible;
  std::vector<KIV::uint8> m_mask;
};
