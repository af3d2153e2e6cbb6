#pragma once
// ShowRoomModule: the player's analogue input turned into the view of the bike showroom: the bike
// rotates, the camera tilts and zooms. Its set-up, "Data\ShowRoomConfig.xml", lists the analogue
// inputs and which input command drives which action ("ROTATE", "TILT", "ZOOM"); the view target is
// the showroom page's camera object. The main menu owns the module.
#include "genericlib/events/EventRegistry.h"
#include "gamelibs/input/InputItem.h"
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

namespace KIV::Metadata {
class Class;
}

class ShowRoomModule : public IShowRoomModule {
 public:
  static const ClassID s_ClassID;  // "ShowRoomModule", parent "IShowRoomModule"
  static constexpr const char* kConfigFile = "Data\\ShowRoomConfig.xml";
  static constexpr float kDefaultTilt = 8.0f;
  static constexpr float kDefaultZoom = 15.0f;

  struct InputBinding {
    CObjectId CommandName;
    CObjectId ShowRoomAction;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct ShowRoomData;

  // An analogue input of the showroom: it reports its value to the configuration that holds it.
  class AnalogInput : public Input::AnalogicInputItem {
   public:
    void OnValue(const Input::AnalogicEventParams* params) override;
    static KIV::Metadata::Class* GetMetadata();
    ShowRoomData* m_pOwner = nullptr;  // set once the configuration is read
  };

  struct ShowRoomData {
    ShowRoomData();
    ~ShowRoomData();
    ShowRoomData(const ShowRoomData&) = delete;
    ShowRoomData& operator=(const ShowRoomData&) = delete;

    // The action bound to the command: the first binding's, else the unbound action.
    const CObjectId& ActionOf(const CObjectId& command) const;
    // One input's value: the action's value changes and the view shows the result.
    void OnInput(const CObjectId& command, float value);
    void SendView() const;
    void ClearInputState();

    static KIV::Metadata::Class* GetMetadata();

    IShowRoomViewTarget* m_pTarget = nullptr;
    KIV::CGrowableArray<Input::InputItem*> InputItems;  // owned
    KIV::CGrowableArray<InputBinding> InputBindings;
    CObjectId m_RotateAction{"ROTATE"};
    CObjectId m_TiltAction{"TILT"};
    CObjectId m_ZoomAction{"ZOOM"};
    CObjectId m_UnboundAction;
    float m_fRotation = 0.0f;
    float m_fTilt = kDefaultTilt;
    float m_fZoom = kDefaultZoom;
    float RotatationSpeed = 0.0f;
    float TiltSpeed = 0.0f;
    float ZoomSpeed = 0.0f;
    float RotatationFilter = 0.0f;
    float TiltFilter = 0.0f;
    float ZoomFilter = 0.0f;
    bool Cockpit = false;
  };

  // Reads kConfigFile (or the given file); without it the showroom has no configuration.
  explicit ShowRoomModule(const char* configFile = kConfigFile);
  ~ShowRoomModule() override;
  ShowRoomModule(const ShowRoomModule&) = delete;
  ShowRoomModule& operator=(const ShowRoomModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetTarget(IShowRoomViewTarget* target) override;
  void Update(float seconds) override;
  void Activate() override;
  void ClearInputs() override;
  void ResetView() override;
  void SetCockpit(bool cockpit) override;

  ShowRoomData* GetData() const { return m_pData; }

 private:
  ShowRoomData* m_pData = nullptr;  // owned; null without a configuration
  EventRegistry::EventNode* m_pEnterNode = nullptr;
};
