#pragma once
// AudioOptionsController ("AudioOptionsDV"): seven volume sliders, each element of "Options" named
// by its "OptionId" and showing "OptionValue". Every slider move goes to the options module at once
// (the player hears the new mix on the page); leaving with "BACK_PRESSED" or "OK_PRESSED" stores the
// volumes and sends "SAVE_OPTIONS" when one of them differs from its opening value, "BACK"
// otherwise; "BACK_CONFIRM" puts the stored mix back and leaves with "BACK". Slider values are truncated toward zero.
#include "screens/options/OptionLists.h"

class AudioOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "AudioOptionsController"
  static constexpr int kVolumeCount = 7;
  using VolumeMap = KIV::MapArray<CObjectId, KIV::int32, CObjectIdLess>;

  explicit AudioOptionsController(const ViewControllerCreationArgs& args);
  ~AudioOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasChanges();

 private:
  void OnProgressChanged(Widgets::ProgressEventParam& param);
  // The index of the option in the table, -1 for another name.
  int VolumeIndex(const CObjectId& id) const;

  Screens::ProgressHandler<AudioOptionsController> m_Changed;
  CObjectId m_Ids[kVolumeCount];
  VolumeMap m_Initial;
  VolumeMap m_Current;
};
