#pragma once
// TrackSelectionController: the track page of the selection flow. It lists the weekends of the current
// category's championship ("TrackSelListDataView": "TracksName", "CurrentTrackIndex", "StartingIndex")
// with a content panel ("TrackSelContentDataView": pictures, terrain, length in metres or miles,
// nation flag). The first available track is current unless the menus remember another weekend;
// confirming an item of "TrackList" makes its weekend (and so its track) the player's choice and
// remembers it. Locked rows show as locked and are not refused.
//
// TrackPreviewController shows the chosen weekend's session name, track name and nation flag
// ("TrackPreviewDataView").
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class TrackSelectionController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "TrackSelectionController"
  // Metres to miles, in single precision.
  static constexpr float kMilesPerMetre = 0.00062150403f;

  explicit TrackSelectionController(const ViewControllerCreationArgs& args);
  ~TrackSelectionController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  int GetCurrentIndex() const { return m_iCurrentIndex; }
  const KIV::CGrowableArray<CObjectId>& GetWeekends() const { return m_Weekends; }

 private:
  void Fill(Widgets::DataView::IModel* list, Widgets::DataView::IModel* content);
  void WriteCurrentIndex();
  void OnItemChanged(Widgets::ListEventParam& param);
  void OnItemSelected(Widgets::ListEventParam& param);

  CObjectId m_Category{""};
  int m_iCurrentIndex = 0;
  KIV::CGrowableArray<CObjectId> m_Weekends;
  Screens::ListHandler<TrackSelectionController> m_ItemChanged;
  Screens::ListHandler<TrackSelectionController> m_ItemSelected;
};

class TrackPreviewController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "TrackPreviewController"

  explicit TrackPreviewController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
};
