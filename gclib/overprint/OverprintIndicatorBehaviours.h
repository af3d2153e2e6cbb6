#pragma once
// The 3D overprint's behaviours that follow race values: a colour that fades in and out with a flag,
// an indicator that pulses near a distance, the names of the riders around a vehicle, and samples of
// the track spline ahead of one. Each finds its value through a metadata query, retried every frame
// until found.
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/SplineWidgets.h"
#include "ui/widgets/WidgetBehaviour.h"

namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV

// Fades its widget's colour between the "Pre" colours while the condition holds and the "Post" colours
// after it stops.
class ColorInterpolationBehaviour : public UI::WidgetBehaviour {
  OVERPRINT3D_CLASS(ColorInterpolationBehaviour)
  enum State : KIV::int32 { FadedOut = 0, FadingIn = 1, FadedIn = 2, FadingOut = 3 };

  // Keeps the widget and shows the colour of the current state and Alpha.
  void Attach(UI::Widget* widget) override;
  void Update(float frameTime) override;

  UI::Query InterpolationConditionQuery;
  KIV::GColor PreInterpolationStartColor{255, 255, 255, 255};
  KIV::GColor PreInterpolationEndColor{255, 255, 255, 255};
  KIV::GReal PreInterpolationSpeed = 1.0f;
  KIV::GReal PreInterpolationDelay = 0.0f;
  KIV::GColor PostInterpolationStartColor{255, 255, 255, 255};
  KIV::GColor PostInterpolationEndColor{255, 255, 255, 255};
  KIV::GReal PostInterpolationSpeed = 1.0f;
  KIV::GReal PostInterpolationDelay = 0.0f;
  State m_State = FadedOut;  // key "State"
  KIV::GReal Alpha = 0.0f;

 private:
  const bool* m_pCondition = nullptr;
  float m_fFadeInTimer = 0.0f;
  float m_fFadeOutTimer = 0.0f;
};

const KIV::Metadata::Enum* GetEnumMetadata(ColorInterpolationBehaviour::State);

// A bitmap that pulses between two colours with its near texture while the distance its query names
// is within "NearTolerance", shows the far texture beyond it and takes "PulseColor2" for a negative
// distance.
class OverprintIndicatorBehaviour : public UI::WidgetBehaviour {
  OVERPRINT3D_CLASS(OverprintIndicatorBehaviour)
  void Attach(UI::Widget* widget) override;
  void Update(float frameTime) override;

  KIV::GReal PulseFrequency = 0.0f;
  KIV::GColor PulseColor1{0, 0, 0, 0};
  KIV::GColor PulseColor2{0, 0, 0, 0};
  UI::Query DistanceQuery;
  KIV::GReal NearTolerance = 0.0f;
  CObjectId NearTexture;
  CObjectId FarTexture;

 private:
  float m_fPulseTime = 0.0f;
  const float* m_pDistance = nullptr;
};

// The names of the riders around a vehicle and where they are, for name tags: published under
// "Entry" while attached.
class DriverNamesWidgetBehaviour : public UI::WidgetBehaviour {
  OVERPRINT3D_CLASS(DriverNamesWidgetBehaviour)
  struct DriverNamesInfo {
    KIV::GWString Name;
    KIV::GMatrix Transformation = KIV::GMatrix::IDENTITY;
    static KIV::Metadata::Class* GetMetadata();
  };

  ~DriverNamesWidgetBehaviour() override;
  void Attach(UI::Widget* widget) override;
  void Detach() override;
  void Update(float frameTime) override;
  // Forgets the widget and the vehicle and takes the "Entry" out of the registry; false when there was
  // no entry to take out.
  bool Remove();

  const OverprintVehicleTarget& GetVehicle() const { return m_Vehicle; }

  KIV::TString<char> Vehicle;
  KIV::int32 NumNames = 3;
  KIV::TString<char> Entry;
  KIV::CGrowableArray<DriverNamesInfo> Names;

 private:
  OverprintVehicleTarget m_Vehicle;
  bool m_bVehicleQuerySet = false;
};

// Samples of the track spline ahead of a vehicle, for the racing-line widget: published under "Entry".
// The last entry is the vehicle's own sample (moved on by "StartOffset" x "Step"), each earlier one
// "Step" samples further along; a frame per sample faces across the track.
class SplineBehaviour : public UI::WidgetBehaviour {
  OVERPRINT3D_CLASS(SplineBehaviour)
  ~SplineBehaviour() override;
  void Attach(UI::Widget* widget) override;
  void Detach() override;
  void Update(float frameTime) override;
  bool Remove();

  KIV::TString<char> Vehicle;
  KIV::int32 NumSamples = 40;
  KIV::TString<char> Entry;
  KIV::CGrowableArray<UI::SplineWidget::SplineData> List;
  KIV::GBool LocalCoordinate = false;
  KIV::int32 StartOffset = 0;
  KIV::int32 Step = 1;
  KIV::GReal Scale = 1.0f;
  CObjectId SplineID;
  KIV::GBool CorrectSpline = true;

 private:
  OverprintVehicleTarget m_Vehicle;
  // World points into the vehicle's level frame, for "LocalCoordinate".
  KIV::GMatrix m_FlatFrame = KIV::GMatrix::IDENTITY;
  // The facing frames of recently listed samples, by the low bits of their index. A frame is worked
  // out from its sample's point and tangent alone, so one kept from the same bits of both is the same.
  struct KeptFrame {
    KIV::GVector3 point;
    KIV::GVector3 tangent;
    KIV::GMatrix frame;
    bool filled = false;
  };
  static constexpr int kKeptFrames = 128;
  std::vector<KeptFrame> m_KeptFrames;
  const KIV::GMatrix& SampleFrame(int index, const KIV::GVector3& point, const KIV::GVector3& tangent);
  // The list is logged when it is first filled after an attach and whenever "CorrectSpline" changes.
  bool m_bLogged = false;
  bool m_bLoggedCorrect = false;
};
