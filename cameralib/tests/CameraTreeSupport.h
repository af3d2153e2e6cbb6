#pragma once
// Recording cameras, behaviours and providers for the camera tree tests: each writes what it was
// asked to do into one shared log, so tests can read the order of a frame.
#include <string>
#include <vector>

#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/GameCamera.h"
#include "genericlib/MemoryHelpers.h"

namespace cameratree {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A behaviour record of a given type.
struct TypedParams : cameralib::CZL_Behaviour::SZL_Params {
  explicit TypedParams(cameralib::ECameraType t = cameralib::ECameraType::BehavShake) : type(t) {}
  const CObjectId& GetClassID() const override { return cameralib::GetCameraTypeId(type); }
  cameralib::ECameraType type;
};

class RecordingBehaviour : public cameralib::CZL_Behaviour {
 public:
  explicit RecordingBehaviour(std::string name) : m_name(std::move(name)) {}
  void Update(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Update"); }
  void Activate(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Activate"); }
  void Deactivate(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Deactivate"); }
  void BindAfxCategory(cameralib::CZL_AfxCategoryMng&) override { Log().push_back(m_name + ".BindAfxCategory"); }
  void SetOwner(cameralib::CZL_CameraSet* root, cameralib::CZL_Camera* camera) override {
    CZL_Behaviour::SetOwner(root, camera);
    Log().push_back(m_name + ".SetOwner");
  }
  bool QueryPosition(cameralib::SZL_CameraData&, KIV::GVector3& position, int) override {
    Log().push_back(m_name + ".QueryPosition");
    if (!m_answers) return false;
    position = {1.0f, 2.0f, 3.0f};
    return true;
  }
  bool m_answers = false;

 private:
  std::string m_name;
};

class RecordingProvider : public cameralib::CZL_TargetProvider {
 public:
  explicit RecordingProvider(std::string name) : m_name(std::move(name)) {}
  void Update(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Update"); }
  void Activate(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Activate"); }
  void Deactivate(cameralib::SZL_CameraData&) override { Log().push_back(m_name + ".Deactivate"); }

 private:
  std::string m_name;
};

// A game camera that logs its own update and activation.
class RecordingCamera : public cameralib::CZL_GameCamera {
 public:
  explicit RecordingCamera(std::string name) : m_name(std::move(name)) {}
  void Update(cameralib::SZL_CameraData& context) override {
    Log().push_back(m_name + ".Camera");
    ++m_updates;
    (void)context;
  }
  void Activate(cameralib::SZL_CameraData& context) override {
    Log().push_back(m_name + ".CameraActivate");
    CZL_GameCamera::Activate(context);
  }
  void Deactivate(cameralib::SZL_CameraData& context) override {
    Log().push_back(m_name + ".CameraDeactivate");
    CZL_GameCamera::Deactivate(context);
  }
  int m_updates = 0;

 private:
  std::string m_name;
};

// Builds a tree as a camera loader would: every camera gets a record (owned by its parent set's
// record) with its name, and behaviours made from records of its own.
class TreeBuilder {
 public:
  explicit TreeBuilder(cameralib::CZL_CameraMng& manager) : m_manager(manager) {
    manager.SetParams(&m_rootRecord);
    m_rootRecord.SetNameId("RaceCameraManager");
  }

  // A game camera named name under parent.
  RecordingCamera& AddCamera(cameralib::CZL_CameraSet& parent, const char* name) {
    auto* record = MemNew<cameralib::CZL_GameCamera::SZL_Params>();
    record->SetNameId(name);
    auto* camera = MemNew<RecordingCamera>(name);
    camera->SetParams(record);
    Adopt(parent, camera, record);
    return *camera;
  }

  // A camera set named name under parent.
  cameralib::CZL_CameraSet& AddSet(cameralib::CZL_CameraSet& parent, const char* name) {
    auto* record = MemNew<cameralib::CZL_CameraSet::SZL_Params>();
    record->SetNameId(name);
    auto* set = MemNew<cameralib::CZL_CameraSet>();
    set->SetParams(record);
    Adopt(parent, set, record);
    return *set;
  }

  // A behaviour of that type on camera (its record joins the camera record's list).
  RecordingBehaviour& AddBehaviour(cameralib::CZL_Camera& camera, const std::string& name,
                                   cameralib::ECameraType type = cameralib::ECameraType::BehavShake) {
    auto* record = MemNew<TypedParams>(type);
    camera.GetParams()->m_oBehaviours.PushBack(record);
    auto* behaviour = MemNew<RecordingBehaviour>(name);
    behaviour->SetParams(record);
    camera.AddBehaviour(behaviour);
    behaviour->OnCreated();
    return *behaviour;
  }

  cameralib::CZL_CameraSet::SZL_Params& RootRecord() { return m_rootRecord; }

 private:
  void Adopt(cameralib::CZL_CameraSet& parent, cameralib::CZL_Camera* camera, cameralib::CZL_Camera::SZL_Params* record) {
    auto* parentRecord = dynamic_cast<cameralib::CZL_CameraSet::SZL_Params*>(parent.GetParams());
    if (parentRecord != nullptr) parentRecord->AddCamera(record);
    parent.AddChild(camera);
  }

  cameralib::CZL_CameraMng& m_manager;
  // The manager's record, owner of every record below it (cameras never read their records while
  // they are destroyed, so either may go first).
  cameralib::CZL_CameraSet::SZL_Params m_rootRecord;
};

}  // namespace cameratree
