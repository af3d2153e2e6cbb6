#pragma once
// RespawnView: the race overlay of the manual respawn. Its clip "MOV_Respawn" carries the fill bar
// (RespawnFillbarController), which follows the race's first vehicle and fills while its rider holds
// the respawn button.
#include "widgets/views/View.h"

class CZL_BaseVehicle;
class RespawnFillbarController;

class RespawnView : public Widgets::View {
 public:
  static const ClassID& StaticClassId();  // "RespawnView", parent View
  static constexpr const char* kClipName = "MOV_Respawn";

  RespawnView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  ~RespawnView() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The fill bar's frame, then the view's own.
  void Update(float dt) override;
  // The first binding makes the fill bar over "MOV_Respawn" (none without it).
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;

  RespawnFillbarController* GetFillbar() const { return m_pFillbar; }
  CZL_BaseVehicle* GetTargetVehicle() const { return m_pTarget; }

 private:
  void CreateFillbar();

  RespawnFillbarController* m_pFillbar = nullptr;
  CZL_BaseVehicle* m_pTarget = nullptr;
  bool m_bBound = false;
};

// The race screens' views, with their classes, in the page factory's property cycle.
namespace Widgets::Descriptors {
class CPageFactory;
}
void RegisterRaceScreenViews(Widgets::Descriptors::CPageFactory* pages);
