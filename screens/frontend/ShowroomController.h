#pragma once
// ShowroomController: the 3D showroom of the rider and bike the player picked on the rider or team
// page (the named values "ShowroomPilot" and "ShowroomTeam"): the menu scene's single rider record
// ("Menu.MenuRiders") is prepared from the selection, the showroom camera module is driven while the
// page is up, and "ShowroomDV" names the bike, its picture and its maker's logo. It takes no action.
#include "screens/common/PageContract.h"

class IShowRoomModule;
struct OfficialPilotMetadata;

class ShowroomController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "ShowroomController"
  explicit ShowroomController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnExit() override;

 private:
  void PrepareRider(OfficialPilotMetadata& record);
  void FillView();

  IShowRoomModule* m_pShowRoom = nullptr;
};
