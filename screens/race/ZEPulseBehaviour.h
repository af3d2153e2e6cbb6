#pragma once
// ZEPulseBehaviour: the race overprint's pulsing colour. The widget's colour swings between
// FirstColor and SecondColor, sin(Frequency x time) mapped to [0, 1]; the page gives both colours.
#include "genericlib/math/GColor.h"
#include "kiv/meta/BasicTypes.h"
#include "ui/widgets/WidgetBehaviour.h"

class ZEPulseBehaviour : public UI::WidgetBehaviour {
 public:
  const KIV::uint64& GetClassId() const override;
  void Update(float frameTime) override;

  float GetElapsed() const { return m_Elapsed; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GReal Frequency = 10.0f;
  KIV::GColor FirstColor{255, 255, 255, 255};
  KIV::GColor SecondColor{255, 255, 255, 255};

 private:
  float m_Elapsed = 0.0f;
  bool m_bLogged = false;
};

extern KIV::Metadata::Class* const g_pZEPulseBehaviourMetadata;
