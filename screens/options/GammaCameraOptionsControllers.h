#pragma once
// Two options pages with one slider each, applied while the slider moves.
//
// GammaOptionsController ("GammaOptionsDataView", "Options"[0]."GammaValue"): the slider
// "GammaChanged" sets the gamma correction and applies it to the screen at once. Leaving with
// "BACK_PRESSED" or "OK_PRESSED" sends "SAVE_OPTIONS" when the value differs from the one the page
// opened with (the options keep it), "BACK" otherwise; leaving with "BACK", "BACK_PRESSED" or
// "BACK_CONFIRM" without saving puts the opening value back on the screen and in the options.
//
// CameraOptionsController ("3thPersonOptionsDataView", "CameraDist"): the slider
// "CameraDistChanged" sets the distance of the third-person race camera at once. Opened during a
// race, the page shows that camera while it is open. It leaves as the gamma page does, and puts the
// opening distance back when left without keeping.
#include "screens/options/OptionLists.h"

class IOptionsModule;

// Sets the third-person camera distance through the page's options module; the module, or null
// when there is no macro controller or no options module.
IOptionsModule* GetOptionsCameraDistHelper(CMacroController* macro, float distance);

class GammaOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "GammaOptionsController"

  explicit GammaOptionsController(const ViewControllerCreationArgs& args);
  ~GammaOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasChanges();

 private:
  void OnProgressChanged(Widgets::ProgressEventParam& param);
  // Sets and applies the gamma correction; the options module, null without one.
  IOptionsModule* ApplyGamma(float gamma);

  Screens::ProgressHandler<GammaOptionsController> m_Changed;
  Screens::OptionRealMap m_Current;
  Screens::OptionRealMap m_Initial;
  CObjectId m_Gamma;
};

class CameraOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CameraOptionsController"

  explicit CameraOptionsController(const ViewControllerCreationArgs& args);
  ~CameraOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool IsCameraPushed() const { return m_bCameraPushed; }
  // Whether the macro controller is a race controller or related to one by inheritance.
  static bool IsRaceRelated(const CMacroController* macro);

 private:
  void OnProgressChanged(Widgets::ProgressEventParam& param);

  bool m_bCameraPushed = false;
  Screens::ProgressHandler<CameraOptionsController> m_Changed;
  bool m_bFilled = false;
  float m_fOpening = 0.0f;
  float m_fCurrent = 0.0f;
};
