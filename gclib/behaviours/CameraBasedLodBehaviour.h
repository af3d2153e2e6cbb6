#pragma once
// GCLib::CameraBasedLodBehaviour: a level of detail chosen by the active camera. A table gives, per
// camera identifier, the level its pictures show the bike at (-1: the automatic choice); a camera the
// table does not know returns to the automatic choice. The behaviour hears of camera switches by
// subscribing to the bound camera manager. The table comes from the behaviour's "CameraLevel"
// parameters ("camera name,level"). A level the table forces replaces the one forced before (the
// level-of-detail module's own choice for the player's bike) only while such a camera is active.
#include <string>
#include <utility>
#include <vector>

#include "cameralib/CameraMng.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"

namespace cameralib {
class CZL_Camera;
}

namespace GCLib {

class CameraBasedLodBehaviour : public LodSelectionBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x7572536Au;

  class CameraListener : public cameralib::CZL_CameraMng::Listener {
   public:
    explicit CameraListener(CameraBasedLodBehaviour* owner) : m_pOwner(owner) {}
    void OnCameraChanged(const cameralib::CZL_CameraMng::CameraSwitchParams& params) override {
      m_pOwner->OnCameraChanged(params.m_pNew);
    }

   private:
    CameraBasedLodBehaviour* m_pOwner;
  };

  struct CameraLevel {
    KIV::uint64 camera = 0;
    KIV::int32 level = -1;
  };

  CameraBasedLodBehaviour();
  ~CameraBasedLodBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // Reads the "CameraLevel" parameters into the table; an entry that does not read is left out with
  // a warning.
  bool Attach(GraphicComponentInterface* component) override;
  // One "camera name,level" entry (level -1: automatic); false when the text is not one.
  bool AddCameraLevel(const char* text);

  void SetCameraLevel(KIV::uint64 camera, KIV::int32 level);
  // A camera set whose pictures keep a forced level.
  void AddCameraSet(KIV::uint64 setId);
  // Subscribes to the manager's switches (once; null leaves the old one) and takes its current camera.
  void BindCameraSet(cameralib::CZL_CameraMng* manager);
  // The newly active camera (a set leads to its current camera): its level from the table.
  void OnCameraChanged(cameralib::CZL_Camera* camera);

  cameralib::CZL_CameraMng* GetBoundManager() const { return m_pManager; }
  const KIV::CGrowableArray<CameraLevel>& GetLevels() const { return m_Levels; }
  const KIV::CGrowableArray<KIV::uint64>& GetCameraSets() const { return m_CameraSets; }

 private:
  KIV::CGrowableArray<CameraLevel> m_Levels;
  KIV::CGrowableArray<KIV::uint64> m_CameraSets;
  CameraListener m_Listener{this};
  SubscriberHelper<cameralib::CZL_CameraMng::Listener> m_Subscription{&m_Listener};
  cameralib::CZL_CameraMng* m_pManager = nullptr;
  // The forced state the table's level replaced, given back when a camera of no entry comes.
  bool m_bTableForced = false;
  LodInfo m_Before;
  std::vector<std::pair<KIV::uint64, std::string>> m_Names;  // the parameters' camera names, for the log
};

}  // namespace GCLib
