#pragma once
// The loading pages' controllers.
//
// LoadingController fills "LoadingTipsDataView": its "Items" rows get the title, information and small
// image ("Title", "Info", "Image") of up to "MaxNumTips" entries drawn at random, without repeats, from
// the loading context of the page's "Context" parameter. With the context "Tracks" the selected track's
// own loading context is used instead, its entries in order, each row also with its large image
// ("ImageTrack").
//
// TrackLoadingController fills "LoadingTracksDataView" before a race: the same rows of images plus the
// selected track's name, terrain, nation flag and length ("TrackName", "Terrain", "Flag",
// "TrackLength") in the player's units.
//
// Both fill once, when the page is entered; they take no actions.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "screens/common/PageContract.h"

class IPlayerChoices;
class IOptionsModule;
namespace DB {
struct LoadingContext;
}

class LoadingController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "LoadingController"
  static constexpr KIV::uint32 kDefaultMaxNumTips = 10;

  explicit LoadingController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  KIV::uint32 GetMaxNumTips() const { return m_uiMaxNumTips; }
  const CObjectId& GetContext() const { return m_oContext; }
  bool IsTrackMode() const { return m_bTrackMode; }
  void SetRandomState(KIV::int32 state) { m_uiRandomState = state; }

  // k = min(maxTips, n) distinct indices in [0, n), drawn with the minimal standard generator whose
  // state is kept in state; maxTips becomes k.
  static void ChooseTips(KIV::int32& state, KIV::uint32& maxTips, KIV::uint32 n, KIV::CGrowableArray<int>& out);

 protected:
  // The entries the rows show: drawn, or in order in track mode.
  void ChooseRows(const DB::LoadingContext& context, KIV::CGrowableArray<int>& rows);
  virtual void Fill();

  IPlayerChoices* m_pPlayerChoices = nullptr;
  CObjectId m_oContext;
  KIV::uint32 m_uiMaxNumTips = kDefaultMaxNumTips;
  KIV::int32 m_uiRandomState = 0;
  bool m_bTrackMode = false;
};

class TrackLoadingController : public LoadingController {
 public:
  static const ClassID& StaticClassId();  // "TrackLoadingController", parent "LoadingController"
  // One mile per 1609 metres.
  static constexpr float kMilesPerMetre = 0.00062150403f;

  explicit TrackLoadingController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

 protected:
  void Fill() override;

  IOptionsModule* m_pOptions = nullptr;
};
