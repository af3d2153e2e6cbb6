/*
 * Drives overprint widgets from live race values: a colour fade, a pulsing bitmap, name tags for
 * other riders and samples of the track spline. A value or vehicle is looked up by query in
 * Update, and until it is found the update leaves the widget as it is. The two list behaviours
 * publish themselves in the metadata registry in Attach and withdraw in Remove, which both Detach
 * and the destructor call, so a reader reaches their arrays through the entry's name. The
 * reflection functions at the end give the settings and published results their keys; timers and
 * cached pointers stay out of them.
 */
#include "gclib/overprint/OverprintIndicatorBehaviours.h"

#include <cmath>
#include <cstddef>

#include "gclib/overprint/OverprintSupport.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "physics/splines/SampledSpline.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/SameBits.h"
#include "ui/widgets/Widget.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

OVERPRINT3D_DEFINE_ID(ColorInterpolationBehaviour)
OVERPRINT3D_DEFINE_ID(OverprintIndicatorBehaviour)
OVERPRINT3D_DEFINE_ID(DriverNamesWidgetBehaviour)
OVERPRINT3D_DEFINE_ID(SplineBehaviour)

namespace {

// Alpha within [0, 1]; a value that is not a number counts as 0.
float ClampAlpha(float alpha) {
  // The test is negated because comparisons with NaN are false: written as alpha <= 0 it would let
  // NaN through to the next line, where it would come out as 1.
  if (!(alpha > 0.0f)) return 0.0f;
  return alpha < 1.0f ? alpha : 1.0f;
}

// Widens byte by byte, one char16_t for each char, with no decoding of multi-byte text. Null gives
// an empty string.
KIV::GWString WideOf(const char* text) {
  KIV::GWString out;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    // The step through unsigned char stops sign extension: where char is signed, the byte 0xE9
    // would otherwise become 0xFFE9 instead of 0x00E9.
    const char16_t c[2] = {static_cast<char16_t>(static_cast<unsigned char>(*p)), 0};
    out += c;
  }
  return out;
}

}  // namespace

// ---- colour fade ----

void ColorInterpolationBehaviour::Attach(UI::Widget* widget) {
  UI::WidgetBehaviour::Attach(widget);
  // Alpha and the state are reflected properties and may hold anything a file gave them, so Alpha
  // is brought into range before it is used as a blend factor.
  Alpha = ClampAlpha(Alpha);
  if (m_pWidget == nullptr) return;
  switch (m_State) {
    case FadedOut:
    case FadingOut:
      m_pWidget->SetColor(KIV::GColor::Lerp(PostInterpolationStartColor, PostInterpolationEndColor, Alpha));
      break;
    case FadingIn:
    case FadedIn:
      m_pWidget->SetColor(KIV::GColor::Lerp(PreInterpolationStartColor, PreInterpolationEndColor, Alpha));
      break;
    default:
      break;  // a state read from a file outside the four keeps the colour
  }
}

// Steps a four-state machine by one frame. With a delay of 0.5, a speed of 2 and frames of 0.25 s,
// the frame that sees the condition just enters FadingIn; the next brings the timer to 0.25 and
// leaves Alpha at 0; the second reaches 0.5 and sets Alpha to 0.5; the third brings it to 1 and
// the state to FadedIn.
void ColorInterpolationBehaviour::Update(float frameTime) {
  if (m_pCondition == nullptr) {
    // The query runs until it succeeds once. After that the pointer is kept and read each frame,
    // so the flag has to stay at its address for as long as this behaviour is updated.
    m_pCondition = Overprint3D::TypedResult<KIV::GBool>(InterpolationConditionQuery);
    if (m_pCondition != nullptr) {
      Overprint3D::Log().Info("ColorInterpolation: \"%s\" found (%s)", InterpolationConditionQuery.GetText(),
                              *m_pCondition ? "true" : "false");
    }
  }
  if (m_pCondition == nullptr) return;
  const bool condition = *m_pCondition;
  // A NaN or infinite frame time counts as no time; added to a timer it would stay there and spoil
  // the later frames.
  const float step = std::isfinite(frameTime) ? frameTime : 0.0f;
  Alpha = ClampAlpha(Alpha);
  switch (m_State) {
    case FadedOut:
      if (condition) {
        Alpha = 0.0f;
        m_State = FadingIn;
      }
      break;
    case FadingIn:
      // The condition is not looked at here: a fade-in that has begun runs to its end, and a
      // condition that stopped meanwhile is noticed in FadedIn on the following frame.
      m_fFadeInTimer += step;
      if (m_fFadeInTimer >= PreInterpolationDelay) Alpha = ClampAlpha(Alpha + PreInterpolationSpeed * step);
      if (Alpha >= 1.0f) {
        // Alpha and the timer go back to 0 so that the next fade starts with its full delay.
        Alpha = 0.0f;
        m_fFadeInTimer = 0.0f;
        m_State = FadedIn;
        if (m_pWidget != nullptr) m_pWidget->SetColor(PreInterpolationEndColor);
        Overprint3D::Log().Info("ColorInterpolation: \"%s\" holds: faded in", InterpolationConditionQuery.GetText());
      } else if (m_pWidget != nullptr) {
        m_pWidget->SetColor(KIV::GColor::Lerp(PreInterpolationStartColor, PreInterpolationEndColor, Alpha));
      }
      break;
    case FadedIn:
      if (!condition) {
        Alpha = 0.0f;
        m_State = FadingOut;
      }
      break;
    case FadingOut:
      if (condition) {
        // A condition that returns during the fade-out turns it round at once. The fade-out timer
        // is cleared for its next use, and Alpha is carried over into FadingIn.
        m_fFadeOutTimer = 0.0f;
        m_State = FadingIn;
        break;
      }
      m_fFadeOutTimer += step;
      if (m_fFadeOutTimer >= PostInterpolationDelay) Alpha = ClampAlpha(Alpha + PostInterpolationSpeed * step);
      if (Alpha >= 1.0f) {
        Alpha = 0.0f;
        m_fFadeOutTimer = 0.0f;
        m_State = FadedOut;
        if (m_pWidget != nullptr) m_pWidget->SetColor(PostInterpolationEndColor);
        Overprint3D::Log().Info("ColorInterpolation: \"%s\" no longer holds: faded out",
                                InterpolationConditionQuery.GetText());
      } else if (m_pWidget != nullptr) {
        m_pWidget->SetColor(KIV::GColor::Lerp(PostInterpolationStartColor, PostInterpolationEndColor, Alpha));
      }
      break;
    default:
      break;
  }
}

// The argument picks the overload and its value is not read. The names and numbers have to follow
// the State enumeration, and the count passed below has to follow the table.
const KIV::Metadata::Enum* GetEnumMetadata(ColorInterpolationBehaviour::State) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"FadedOut", 0}, {"FadingIn", 1}, {"FadedIn", 2}, {"FadingOut", 3}};
  static const KIV::Metadata::Enum s_enum("ColorInterpolationBehaviour::State", kItems, 4);
  return &s_enum;
}

// ---- distance indicator ----

void OverprintIndicatorBehaviour::Attach(UI::Widget* widget) { UI::WidgetBehaviour::Attach(widget); }

// Picks colour and texture from the distance. A distance equal to NearTolerance still counts as
// near, and a NaN fails both comparisons and is shown as far.
void OverprintIndicatorBehaviour::Update(float frameTime) {
  if (m_pDistance == nullptr) {
    m_pDistance = Overprint3D::TypedResult<KIV::GReal>(DistanceQuery);
    if (m_pDistance != nullptr) {
      Overprint3D::Log().Info("OverprintIndicator: \"%s\" found, a distance of %.3f against a near tolerance of %.3f",
                              DistanceQuery.GetText(), *m_pDistance, NearTolerance);
    }
  }
  auto* bitmap = dynamic_cast<UI::BitmapWidget*>(m_pWidget);
  if (bitmap == nullptr || m_pDistance == nullptr) return;
  const float distance = *m_pDistance;
  // No distance to show (a negative one): the marker stands in its far colour.
  if (distance < 0.0f) {
    // This path returns before the texture is chosen, so the bitmap keeps whichever one it had.
    bitmap->SetColor(PulseColor2);
    return;
  }
  const CObjectId* texture = &FarTexture;
  if (distance <= NearTolerance) {
    // Pulse time grows just while the distance is near, so a pulse that was interrupted goes on
    // from the phase where it stopped.
    if (std::isfinite(frameTime)) m_fPulseTime += frameTime;
    // Maps the sine from -1..1 to 0..1. PulseFrequency is in radians per second: 6.283 gives about
    // one pulse a second. At time 0 the factor is 0.5, halfway between the two colours.
    const float f = std::sin(PulseFrequency * m_fPulseTime) * 0.5f + 0.5f;
    // A frequency that is not finite can make the factor NaN; PulseColor1 is shown then.
    bitmap->SetColor(KIV::GColor::Lerp(PulseColor1, PulseColor2, std::isfinite(f) ? f : 0.0f));
    texture = &NearTexture;
  } else {
    bitmap->SetColor(PulseColor2);
  }
  // Written on a change of texture alone, so a frame that stays on the same side of the tolerance
  // leaves the widget's bitmap untouched.
  if (!(bitmap->Bitmap == *texture)) bitmap->Bitmap = *texture;
}

// ---- names around a vehicle ----

DriverNamesWidgetBehaviour::~DriverNamesWidgetBehaviour() {
  // The registry entry points at this object, so it is withdrawn before the array it leads to is
  // freed.
  Remove();
  Names.Free();
}

void DriverNamesWidgetBehaviour::Attach(UI::Widget* widget) {
  UI::WidgetBehaviour::Attach(widget);
  // A new attach starts the vehicle search again; Names is sized once that search succeeds.
  m_Vehicle.Reset(nullptr);
  m_bVehicleQuerySet = false;
  // Registers this object's own address. Entry must keep its value until Remove, which uses the
  // text it finds then to take the entry out.
  if (!Entry.IsEmpty()) KIV::MetadataRegistry::AddEntry(Entry.c_str(), this, GetMetadata());
}

void DriverNamesWidgetBehaviour::Detach() { Remove(); }

bool DriverNamesWidgetBehaviour::Remove() {
  m_pWidget = nullptr;
  m_Vehicle.Reset(nullptr);
  m_bVehicleQuerySet = false;
  if (Entry.IsEmpty()) return false;
  return KIV::MetadataRegistry::RemoveEntry(Entry.c_str());
}

// Works in two stages: first the vehicle is resolved and Names sized, then each frame fills Names
// from its last element down and parks the elements left over.
void DriverNamesWidgetBehaviour::Update(float) {
  if (m_Vehicle.Get() == nullptr) {
    if (Vehicle.IsEmpty()) return;
    if (!m_bVehicleQuerySet) {
      // The query text is handed over once per attach; the frames after that just retry Resolve.
      m_Vehicle.Reset(Vehicle.c_str());
      m_bVehicleQuerySet = true;
    }
    if (m_Vehicle.Resolve() == nullptr) return;
    // NumNames is read at the moment the vehicle is found, so a later change has no effect until
    // the next attach. A negative count gives an empty list.
    const int count = NumNames > 0 ? NumNames : 0;
    Names.Resize(count);
    for (DriverNamesInfo& info : Names) info.Transformation = KIV::GMatrix::IDENTITY;
  }
  CZL_BaseVehicle* vehicle = m_Vehicle.Get();
  CAbsRace* race = GetCurrentRace();
  const CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  int next = Names.Count() - 1;
  // The riders around the vehicle, in the manager's order after it, wrapping, until it comes round.
  const int total = manager != nullptr ? manager->GetVehicleCount() : 0;
  const int start = vehicle->GetIndex();
  // With five vehicles, the own one at index 3 and three names, k = 1, 2, 3 visits indices 4, 0
  // and 1 and fills Names[2], Names[1] and Names[0]; vehicle 2 is left out because the list is
  // full.
  for (int k = 1; k < total && next >= 0; ++k) {
    CZL_BaseVehicle* other = manager->GetItem((start + k) % total);
    // Riders skipped here or for want of a body use up no element, since next moves on just when
    // an entry is written.
    if (other == nullptr || other == vehicle || !other->IsVisible) continue;
    KIV::GMatrix pose;
    KIV::GVector3 velocity;
    float speed = 0.0f;
    if (!OverprintVehicleBody(*other, pose, velocity, speed)) continue;
    DriverNamesInfo& info = Names[next--];
    const CVehicleCfg* config = other->GetConfig();
    info.Name = WideOf(config != nullptr ? config->DriverName.c_str() : other->UniqueName.c_str());
    info.Transformation = pose;
  }
  // Elements without a rider get an empty name and a position far below the world, as row 3 holds
  // the translation and y is up. This also clears riders listed in an earlier frame.
  for (; next >= 0; --next) {
    DriverNamesInfo& info = Names[next];
    info.Name = KIV::GWString();
    info.Transformation = KIV::GMatrix::IDENTITY;
    info.Transformation.m[3][1] = -100000.0f;
  }
}

// ---- spline samples ----

SplineBehaviour::~SplineBehaviour() {
  Remove();
  List.Free();
}

void SplineBehaviour::Attach(UI::Widget* widget) {
  UI::WidgetBehaviour::Attach(widget);
  m_Vehicle.Reset(Vehicle.c_str());
  m_bLogged = false;
  // The list gets its length here and Update fills whatever length it finds, so a change of
  // NumSamples needs a new attach.
  List.Resize(NumSamples > 0 ? NumSamples : 0);
  for (UI::SplineWidget::SplineData& data : List) {
    data.Matrix = KIV::GMatrix::IDENTITY;
    data.Left = data.Right = 1.0f;
  }
  if (!Entry.IsEmpty()) KIV::MetadataRegistry::AddEntry(Entry.c_str(), this, GetMetadata());
}

void SplineBehaviour::Detach() { Remove(); }

bool SplineBehaviour::Remove() {
  m_pWidget = nullptr;
  m_Vehicle.Reset(nullptr);
  if (Entry.IsEmpty()) return false;
  return KIV::MetadataRegistry::RemoveEntry(Entry.c_str());
}

namespace {

// The frame at `eye` facing `towards` with the world's up; the identity where the two are level with
// each other (no heading to face).
KIV::GMatrix SplineLookAt(const KIV::GVector3& eye, const KIV::GVector3& towards) {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const float dx = towards.x - eye.x, dy = towards.y - eye.y, dz = towards.z - eye.z;
  const float flat = dx * dx + dz * dz;
  // Taken when the target lies straight above or below the eye, where facing it would be parallel
  // to the up axis, or when a coordinate is not finite; the negated test also catches NaN. The
  // result still sits at the eye, with unturned axes.
  if (!(flat > 1e-12f) || !std::isfinite(flat + dy)) {
    frame.m[3][0] = eye.x;
    frame.m[3][1] = eye.y;
    frame.m[3][2] = eye.z;
    return frame;
  }
  LookAtFrame::Set(frame, eye, towards, {0.0f, 1.0f, 0.0f});
  return frame;
}

// The inverse of a rigid frame (rows 0-2 orthonormal): world points into the frame's coordinates.
KIV::GMatrix SplineInverseFrame(const KIV::GMatrix& frame) {
  KIV::GMatrix out = KIV::GMatrix::IDENTITY;
  for (int r = 0; r < 3; ++r) {
    // For orthonormal rows the transpose is the inverse rotation; a scaled frame would come out
    // wrong.
    for (int c = 0; c < 3; ++c) out.m[r][c] = frame.m[c][r];
  }
  for (int c = 0; c < 3; ++c) {
    // The translation is the negated position taken through the inverse rotation: an unturned
    // frame at (5, 0, 2) gives (-5, 0, -2), which brings the point (5, 0, 2) to the origin.
    out.m[3][c] = -(frame.m[3][0] * out.m[0][c] + frame.m[3][1] * out.m[1][c] + frame.m[3][2] * out.m[2][c]);
  }
  return out;
}

// `steps` samples on: wrapping on a closed spline, held at the ends of an open one.
const CZL_SplineInfo* SplineAdvance(const CZL_SampledSpline& spline, const CZL_SplineInfo* sample, long long steps) {
  // The remainder is taken in 64 bits before the cast, so a large offset cannot overflow int.
  // SampleCount must be above 0, which Update checks before it calls this.
  if (spline.Closed) return spline.GetSampleWrapped(sample, static_cast<int>(steps % spline.SampleCount));
  // On an open spline of 100 samples, 5 steps from index 97 give 102, which is held at 99.
  long long index = spline.IndexOf(sample) + steps;
  if (index < 0) index = 0;
  if (index >= spline.SampleCount) index = spline.SampleCount - 1;
  return spline.GetSample(static_cast<int>(index));
}

}  // namespace

// A direct-mapped cache: index 130 shares slot 2 with index 2, and whichever came last holds it.
// The reference stays good until a later call refills that slot, so the caller copies the frame.
const KIV::GMatrix& SplineBehaviour::SampleFrame(int index, const KIV::GVector3& point, const KIV::GVector3& tangent) {
  if (m_KeptFrames.empty()) m_KeptFrames.resize(kKeptFrames);
  KeptFrame& kept = m_KeptFrames[static_cast<unsigned>(index) % kKeptFrames];
  if (!kept.filled || !UI::SameBits(kept.point, point) || !UI::SameBits(kept.tangent, tangent)) {
    // The target is the point plus the tangent turned a quarter turn about the vertical: a tangent
    // of (0, 0, 1) faces (-1, 0, 0), across the track.
    kept.frame = SplineLookAt(point, {point.x - tangent.z, point.y + tangent.y, point.z + tangent.x});
    kept.point = point;
    kept.tangent = tangent;
    kept.filled = true;
  }
  return kept.frame;
}

// Resolves the vehicle each frame and lists samples from its follower's current one. Without a
// vehicle, spline or sample the function returns early with CorrectSpline false, and List keeps
// its former contents.
void SplineBehaviour::Update(float) {
  CZL_BaseVehicle* vehicle = m_Vehicle.Resolve();
  if (vehicle == nullptr) {
    CorrectSpline = false;
    return;
  }
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
  const CZL_CurveFollower* follower = play != nullptr ? &play->GetFollower() : nullptr;
  const CZL_SampledSpline* spline = follower != nullptr ? follower->GetSpline() : nullptr;
  // A spline other than SplineID is still listed; this flag is how a reader tells the two cases
  // apart.
  CorrectSpline = spline != nullptr && spline->Id == SplineID;
  const CZL_SplineInfo* sample = follower != nullptr ? follower->GetCurrentSample() : nullptr;
  if (spline == nullptr || sample == nullptr || spline->SampleCount <= 0) return;
  const int step = Step;
  const int own = spline->IndexOf(sample);
  // The offset counts in units of Step: StartOffset 2 with Step 5 begins 10 samples on. The
  // product is formed in 64 bits.
  if (StartOffset != 0) sample = SplineAdvance(*spline, sample, static_cast<long long>(StartOffset) * step);

  // The vehicle's level frame: at the body, facing along its nose on the ground plane.
  KIV::GMatrix pose;
  KIV::GVector3 velocity;
  float speed = 0.0f;
  if (OverprintVehicleBody(*vehicle, pose, velocity, speed)) {
    const KIV::GVector3 at{pose.m[3][0], pose.m[3][1], pose.m[3][2]};
    // Using the same height for both points drops the nose's pitch. Without a body the frame of an
    // earlier update stays in use.
    m_FlatFrame = SplineInverseFrame(SplineLookAt(at, {at.x + pose.m[2][0], at.y, at.z + pose.m[2][2]}));
  }

  int first = -1;
  const int lastIndex = spline->IndexOf(sample);
  // Filled from the back: with four entries, Step 2 and a start at sample 10, List[3] to List[0]
  // hold samples 10, 12, 14 and 16.
  for (int i = List.Count() - 1; i >= 0 && sample != nullptr; --i) {
    UI::SplineWidget::SplineData& entry = List[i];
    entry.Left = entry.Right = 1.0f;
    KIV::GMatrix matrix = SampleFrame(spline->IndexOf(sample), sample->Point, sample->Tangent);
    if (LocalCoordinate) {
      KIV::GMatrix local;
      matrix.Multiply(local, m_FlatFrame);
      matrix = local;
    }
    // Scales the position alone and after the change to local coordinates, so distances shrink or
    // grow about the vehicle while the axes keep their length.
    for (int c = 0; c < 3; ++c) matrix.m[3][c] *= Scale;
    entry.Matrix = matrix;
    // The list stops moving at the end of an open spline.
    const CZL_SplineInfo* next = SplineAdvance(*spline, sample, step);
    if (i == 0) first = spline->IndexOf(sample);
    // On an open spline a step across 100 or more of EndDistance is refused as well. The same step
    // is then refused for the remaining entries, which repeat this sample.
    if (spline->Closed || std::fabs(next->EndDistance - sample->EndDistance) < 100.0f) sample = next;
  }
  if (List.Count() > 0 && (!m_bLogged || m_bLoggedCorrect != CorrectSpline)) {
    m_bLogged = true;
    m_bLoggedCorrect = CorrectSpline;
    const KIV::GMatrix& last = List[List.Count() - 1].Matrix;
    Overprint3D::Log().Info("SplineBehaviour: \"%s\" lists %d samples %d apart on \"%s\" (%s), from sample %d to sample %d "
                            "of %d (%s) ahead of vehicle %d at its sample %d; the last entry at (%.3f, %.3f, %.3f)",
                            Entry.c_str(), List.Count(), step, spline->Name, CorrectSpline ? "its spline" : "not its spline",
                            lastIndex, first, spline->SampleCount, spline->Closed ? "closed" : "open", vehicle->GetIndex(), own, last.m[3][0], last.m[3][1],
                            last.m[3][2]);
  }
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// Gives a query member the class of UI::Query as its type handler, so that it is described by its
// own fields.
void AddIndicatorQuery(ClassProperties& p, const char* name, size_t offset) {
  p.Add<UI::Query>(name, offset, sizeof(UI::Query)).SetTypeHandler(UI::Query::GetMetadata());
}
}  // namespace

KIV::Metadata::Class* ColorInterpolationBehaviour::GetMetadata() {
  using B = ColorInterpolationBehaviour;
  // The template argument is the number of properties added below and has to grow with them. The
  // fade timers are not among them, so a state set from a file starts with its delay unspent.
  return DescribeClass<B, 11>(
      {"ColorInterpolationBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        AddIndicatorQuery(p, "InterpolationConditionQuery", offsetof(B, InterpolationConditionQuery));
        p.Add<GColor>("PreInterpolationStartColor", offsetof(B, PreInterpolationStartColor), sizeof(GColor));
        p.Add<GColor>("PreInterpolationEndColor", offsetof(B, PreInterpolationEndColor), sizeof(GColor));
        p.Add<GReal>("PreInterpolationSpeed", offsetof(B, PreInterpolationSpeed), sizeof(GReal));
        p.Add<GReal>("PreInterpolationDelay", offsetof(B, PreInterpolationDelay), sizeof(GReal));
        p.Add<GColor>("PostInterpolationStartColor", offsetof(B, PostInterpolationStartColor), sizeof(GColor));
        p.Add<GColor>("PostInterpolationEndColor", offsetof(B, PostInterpolationEndColor), sizeof(GColor));
        p.Add<GReal>("PostInterpolationSpeed", offsetof(B, PostInterpolationSpeed), sizeof(GReal));
        p.Add<GReal>("PostInterpolationDelay", offsetof(B, PostInterpolationDelay), sizeof(GReal));
        p.AddEnum<State>("State", offsetof(B, m_State), sizeof(State));
        p.Add<GReal>("Alpha", offsetof(B, Alpha), sizeof(GReal));
      });
}

KIV::Metadata::Class* OverprintIndicatorBehaviour::GetMetadata() {
  using B = OverprintIndicatorBehaviour;
  return DescribeClass<B, 7>(
      {"OverprintIndicatorBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("PulseFrequency", offsetof(B, PulseFrequency), sizeof(GReal));
        p.Add<GColor>("PulseColor1", offsetof(B, PulseColor1), sizeof(GColor));
        p.Add<GColor>("PulseColor2", offsetof(B, PulseColor2), sizeof(GColor));
        AddIndicatorQuery(p, "DistanceQuery", offsetof(B, DistanceQuery));
        p.Add<GReal>("NearTolerance", offsetof(B, NearTolerance), sizeof(GReal));
        p.Add<CObjectId>("NearTexture", offsetof(B, NearTexture), sizeof(CObjectId));
        p.Add<CObjectId>("FarTexture", offsetof(B, FarTexture), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* DriverNamesWidgetBehaviour::DriverNamesInfo::GetMetadata() {
  using I = DriverNamesWidgetBehaviour::DriverNamesInfo;
  // An element of Names, described by name alone, without a base class or an identifier.
  return DescribeClass<I, 2>({"DriverNamesWidgetBehaviour::DriverNamesInfo"}, [](ClassProperties& p) {
    p.Add<GWString>("Name", offsetof(I, Name), sizeof(GWString));
    p.Add<GMatrix>("Transformation", offsetof(I, Transformation), sizeof(GMatrix));
  });
}

KIV::Metadata::Class* DriverNamesWidgetBehaviour::GetMetadata() {
  using B = DriverNamesWidgetBehaviour;
  return DescribeClass<B, 4>(
      {"DriverNamesWidgetBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("Vehicle", offsetof(B, Vehicle), sizeof(GString));
        p.Add<GInt>("NumNames", offsetof(B, NumNames), sizeof(GInt));
        p.Add<GString>("Entry", offsetof(B, Entry), sizeof(GString));
        // Update's result, reflected next to the settings so that a query through the entry can
        // reach the names.
        p.AddArray<DriverNamesInfo>("Names", offsetof(B, Names), sizeof(B::Names));
      });
}

KIV::Metadata::Class* SplineBehaviour::GetMetadata() {
  using B = SplineBehaviour;
  return DescribeClass<B, 11>(
      {"SplineBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GString>("Vehicle", offsetof(B, Vehicle), sizeof(GString));
        p.Add<GInt>("NumSamples", offsetof(B, NumSamples), sizeof(GInt));
        p.Add<GString>("Entry", offsetof(B, Entry), sizeof(GString));
        // List, and CorrectSpline further down, are written by Update; the other properties here
        // are settings it or Attach reads.
        p.AddArray<UI::SplineWidget::SplineData>("List", offsetof(B, List), sizeof(B::List));
        p.Add<GBool>("LocalCoordinate", offsetof(B, LocalCoordinate), sizeof(GBool));
        p.Add<GInt>("StartOffset", offsetof(B, StartOffset), sizeof(GInt));
        p.Add<GInt>("Step", offsetof(B, Step), sizeof(GInt));
        p.Add<GReal>("Scale", offsetof(B, Scale), sizeof(GReal));
        p.Add<CObjectId>("SplineID", offsetof(B, SplineID), sizeof(CObjectId));
        p.Add<GBool>("CorrectSpline", offsetof(B, CorrectSpline), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop
