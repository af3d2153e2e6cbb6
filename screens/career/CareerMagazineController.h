#pragma once
// The magazine after a weekend ("CareerMagazineData"): the four news texts, the cover and the issue
// (the event's number).
#include "screens/common/PageContract.h"

class CareerMagazineController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerMagazineController"
  static constexpr const char* kDataView = "CareerMagazineData";

  explicit CareerMagazineController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }

  bool Fill();
  // The texture the career made of the player's own photo; 0 without one.
  KIV::uint32 GetCustomPhotoTexture() const { return m_uiPhotoTexture; }

 private:
  KIV::uint32 m_uiPhotoTexture = 0;
};
