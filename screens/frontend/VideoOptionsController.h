#pragma once
// VideoOptionsController: the options page of the race HUD's looks: units of length, directional
// help, and the position, timing, lap, gauge, rider-name and information-box indicators.
//
// Its widgets are bound to "VideoOptionsDV": one value list per option ("UnitsOfLengthValues" ...,
// elements with a "BoolValue" or an "IDValue") and the rows "Options" ("OptionId", "CurrentIndex").
// Entering fills the rows from the options module; the lists' changes are followed; back or OK writes
// the eight values back and asks for "SAVE_OPTIONS" when something changed, else only "BACK".
#include "kiv/core/MapArray.h"
#include "screens/common/PageContract.h"

class IOptionsModule;

class VideoOptionsController : public ViewController {
 public:
  static constexpr int kOptionCount = 8;
  static const ClassID& StaticClassId();  // "VideoOptionsController"

  explicit VideoOptionsController(const ViewControllerCreationArgs& args);
  ~VideoOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  bool HasChanges() const;

  // The option's current index (0 when none is stored).
  KIV::uint32 GetCurrentIndex(const char* optionName) const;

 private:
  void OnListChanged(Widgets::ListEventParam& param);
  void Fill();
  void Apply();

  using IndexMap = KIV::MapArray<CObjectId, KIV::uint32, CObjectIdLess>;
  IndexMap m_current;
  IndexMap m_entry;
  Screens::ListHandler<VideoOptionsController> m_listChanged;
  CObjectId m_focusListId;
  CObjectId m_optionIds[kOptionCount];
};
