/*
 * Places overprint pages in the 3D scene and shows one kind of widget by a flag. The two anchor
 * behaviours take a position and a heading from their source, a registry matrix or a followed
 * vehicle, replace the heading by the line from the camera when they are to face it, and pass both
 * to OverprintAnchorMatrix, whose result becomes the page's transform. The vehicle page builds its
 * own matrix with the same yaw formula and then drives its widgets. The flagged widget finds its
 * flag in Bind and reads it at each Draw.
 */
#include "gclib/overprint/OverprintAnchorBehaviours.h"

#include <cmath>
#include <cstddef>

#include "gclib/overprint/OverprintSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "ui/widgets/ComboWidget.h"
#include "vehicle/ZL_BaseVehicle.h"

OVERPRINT3D_DEFINE_ID(MatrixAnchorPageBehaviour)
OVERPRINT3D_DEFINE_ID(VeihicleAnchorPageBehaviour)
OVERPRINT3D_DEFINE_ID(Vehicle3DOverprint)
OVERPRINT3D_DEFINE_ID(VisibleMatrixAnchorWidget)

namespace {

constexpr float kAnchorPi = 3.14159265358979f;
constexpr const char* kAnchorCameraQuery = "Cameras.RaceCameras.CameraData/Transformation";

}  // namespace

// Returns false and leaves the position as it was when no camera matrix is found. The query is
// shared by all callers and gets its text once; the matrix pointer is not kept, so a camera
// published later is picked up at a later call.
bool OverprintCameraPosition(KIV::GVector3& position) {
  static UI::Query s_camera;
  if (!s_camera.IsSet()) s_camera.SetText(kAnchorCameraQuery);
  const KIV::GMatrix* camera = Overprint3D::TypedResult<KIV::GMatrix>(s_camera);
  if (camera == nullptr) return false;
  // Row 3 of a matrix holds its translation; the callers below also read row 2 as the forward
  // axis.
  position = {camera->m[3][0], camera->m[3][1], camera->m[3][2]};
  return true;
}

// The rotation is built first, then turns the offset, and only then is the translation row
// written. The offset is therefore given in the page's axes, not the world's.
KIV::GMatrix OverprintAnchorMatrix(const KIV::GVector3& position, float dx, float dz, const KIV::GVector3& offset,
                                   bool lookAtCamera, float distance, float distFactor, float xRotation) {
  // Only the direction of (dx, dz) counts, not its length. A heading of (0, -1) gives -pi/2 + pi/2
  // = 0 and leaves the page unturned; (0, 1) gives pi, a half turn.
  const float yaw = std::atan2(dz, -dx) + kAnchorPi / 2.0f;
  const KIV::GMatrix r = UI::RotationAboutY(yaw);
  KIV::GMatrix m;
  KIV::GVector3 used = offset;
  const float s = distFactor * distance;
  if (lookAtCamera) {
    // Scaling with the distance keeps the page about the same size on the screen. The tilt,
    // xRotation, has no effect on this branch.
    m = r;
    // A scale of 0 (a "DistFactor" of 0, or the camera at the anchor) would divide the offset by zero:
    // the page keeps its size and the offset is used as it is.
    if (std::isfinite(s) && s != 0.0f) {
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m.m[row][col] *= s;
      }
      // The offset is turned by the scaled matrix below, so the scale is taken out of it here.
      // With a distance of 20 and a factor of 0.1, s is 2: an offset of 1 in Y becomes 0.5, and
      // the matrix makes it 1 again.
      used = {offset.x / s, offset.y / s, offset.z / s};
    }
  } else {
    // Away from the look-at case the page keeps its own size: distance and distFactor are not used
    // here.
    UI::RotationAboutX(-xRotation).Multiply(m, r);
  }
  KIV::GVector3 moved;
  used.Rotated(m, moved);
  m.m[3][0] = position.x + moved.x;
  m.m[3][1] = position.y + moved.y;
  m.m[3][2] = position.z + moved.z;
  m.m[3][3] = 1.0f;
  return m;
}

// Forgets the matrix found before, so that the next Update searches by the current TargetName. A
// name changed after this call is not used until the page is attached again.
void MatrixAnchorPageBehaviour::Attach(UI::Page* page) {
  UI::PageBehaviour::Attach(page);
  m_Query.SetText(TargetName.c_str());
  m_pAnchor = nullptr;
}

// Searches only until the anchor is found. From then on each update reads the matrix through the
// kept pointer, so a moving anchor carries the page along; the matrix must stay at its address for
// as long as the behaviour updates.
void MatrixAnchorPageBehaviour::Update(float frameTime) {
  // Taken before the search: past the return below it is true only in the update that found the
  // anchor.
  const bool found = m_pAnchor == nullptr;
  if (m_pAnchor == nullptr) m_pAnchor = Overprint3D::TypedResult<KIV::GMatrix>(m_Query);
  if (m_pAnchor == nullptr || m_pPage == nullptr) return;
  const KIV::GVector3 position{m_pAnchor->m[3][0], m_pAnchor->m[3][1], m_pAnchor->m[3][2]};
  float dx = m_pAnchor->m[2][0], dz = m_pAnchor->m[2][2];
  float distance = 0.0f;
  KIV::GVector3 camera;
  // Without a published camera the page falls back to the anchor's own heading, unscaled.
  const bool look = LookAtCamera && OverprintCameraPosition(camera);
  if (look) {
    // The heading runs from the camera to the anchor and leaves out the height, so a camera above
    // the page does not tip it. The height does count in the distance, and so in the scale.
    dx = position.x - camera.x;
    dz = position.z - camera.z;
    KIV::GVector3 d;
    position.Subtract(camera, d);
    distance = d.Length();
  }
  m_pPage->m_Transform = OverprintAnchorMatrix(position, dx, dz, Offset, look, distance, DistFactor, XRotation);
  // The first place at the anchor, then where the page stands every few seconds.
  if (found) {
    m_fSinceLog = 0.0f;
  } else if (std::isfinite(frameTime) && frameTime > 0.0f) {
    // A frame time that is not a number would stay in the sum for good and stop the log, so such a
    // frame adds nothing.
    m_fSinceLog += frameTime;
  }
  // With frames of 0.02 s this logs about once in 500 updates.
  if (found || m_fSinceLog >= kLogInterval) {
    m_fSinceLog = 0.0f;
    const KIV::GMatrix& placed = m_pPage->m_Transform;
    Overprint3D::Log().Info("MatrixAnchor: \"%s\" %s its page at (%.3f, %.3f, %.3f), the anchor at (%.3f, %.3f, %.3f)%s",
                            TargetName.c_str(), found ? "places" : "keeps", placed.m[3][0], placed.m[3][1],
                            placed.m[3][2], position.x, position.y, position.z, look ? ", facing the camera" : "");
  }
}

// The base class's Update runs between the two reads of the target, so a target gained there shows
// as found, while a change from one vehicle to another does not. If the vehicle gives no body
// pose, the page keeps its last transform.
void VeihicleAnchorPageBehaviour::Update(float frameTime) {
  CZL_BaseVehicle* before = m_Target.Get();
  RaceOverprintPageBehaviour::Update(frameTime);
  CZL_BaseVehicle* target = m_Target.Get();
  const bool found = before == nullptr && target != nullptr;
  KIV::GMatrix pose;
  KIV::GVector3 velocity;
  float speed = 0.0f;
  if (target == nullptr || m_pPage == nullptr || !OverprintVehicleBody(*target, pose, velocity, speed)) return;
  const KIV::GVector3 position{pose.m[3][0], pose.m[3][1], pose.m[3][2]};
  float dx = pose.m[2][0], dz = pose.m[2][2];
  float distance = 0.0f;
  KIV::GVector3 camera;
  const bool look = LookAtCamera && OverprintCameraPosition(camera);
  if (look) {
    dx = position.x - camera.x;
    dz = position.z - camera.z;
    KIV::GVector3 d;
    position.Subtract(camera, d);
    distance = d.Length();
  } else {
    // From metres per second to km/h, the unit of both limits.
    const float kmh = speed * 3.6f;
    // Above the first limit and at or above the second, the velocity alone gives the heading. With
    // the defaults of 6 and 4 that is any speed over 6 km/h; at 6 or less the forward axis stays,
    // and the blend is not reached.
    if (kmh > AlignToDirMaxSpeed && kmh >= AlignToSpeedMinSpeed) {
      dx = velocity.x;
      dz = velocity.z;
    } else if (kmh > AlignToDirMaxSpeed && AlignToSpeedMinSpeed - AlignToDirMaxSpeed > 0.000001f) {
      // With limits of 4 and 6, a speed of 4.5 km/h gives t = 0.25, which the smoothing turns into
      // 0.0625 * 2.5 = 0.156. The curve is flat at both ends, so the blend sets in and ends
      // gently. The condition above keeps the divisor over zero.
      float t = (kmh - AlignToDirMaxSpeed) / (AlignToSpeedMinSpeed - AlignToDirMaxSpeed);
      t = t * t * (3.0f - 2.0f * t);
      dx = dx + (velocity.x - dx) * t;
      dz = dz + (velocity.z - dz) * t;
    }
  }
  m_pPage->m_Transform = OverprintAnchorMatrix(position, dx, dz, Offset, look, distance, DistFactor, XRotation);
  // The first place over the rider, then where the page stands over him every few seconds.
  if (found) {
    m_fSinceLog = 0.0f;
  } else if (std::isfinite(frameTime) && frameTime > 0.0f) {
    m_fSinceLog += frameTime;
  }
  if (found || m_fSinceLog >= kLogInterval) {
    m_fSinceLog = 0.0f;
    const KIV::GMatrix& placed = m_pPage->m_Transform;
    Overprint3D::Log().Info("VeihicleAnchor: \"%s\" %s its page at (%.3f, %.3f, %.3f) over vehicle %d at (%.3f, %.3f, %.3f)",
                            TargetName.c_str(), found ? "places" : "keeps", placed.m[3][0], placed.m[3][1], placed.m[3][2],
                            target->GetIndex(), position.x, position.y, position.z);
  }
}

// ---- the vehicle page ----

void Vehicle3DOverprint::Update(float frameTime) {
  UI::Page::Update(frameTime);
  // Without a vehicle the page stays where it is and its widgets stand still.
  if (m_pTarget == nullptr) return;
  KIV::GMatrix pose;
  KIV::GVector3 velocity;
  float speed = 0.0f;
  // Without a body pose the page keeps its last place, but the combo and the needle below still
  // move.
  if (OverprintVehicleBody(*m_pTarget, pose, velocity, speed)) {
    float dx = pose.m[2][0], dz = pose.m[2][2];
    // At a crawl the velocity gives no steady direction, so up to 1 m/s the forward axis is used.
    if (speed > 1.0f) {
      dx = velocity.x;
      dz = velocity.z;
    }
    const KIV::GMatrix r = UI::RotationAboutY(std::atan2(dz, -dx) + kAnchorPi / 2.0f);
    KIV::GMatrix m;
    UI::RotationAboutX(-kAnchorPi / 2.0f).Multiply(m, r);
    // Given in the page's axes. The quarter turn about X lays the page's Y along the ground and
    // its Z upright, so the 1 shifts the page along the heading line and the 0.2 shifts it
    // vertically.
    const KIV::GVector3 offset{0.0f, -1.0f, -0.2f};
    KIV::GVector3 moved;
    offset.Rotated(m, moved);
    m.m[3][0] = pose.m[3][0] + moved.x;
    m.m[3][1] = pose.m[3][1] + moved.y;
    m.m[3][2] = pose.m[3][2] + moved.z;
    m.m[3][3] = 1.0f;
    m_Transform = m;
  }
  ++m_uiTimer;
  // The counter first exceeds 30 on the 31st update after a step. Without a combo widget it runs
  // on, so a widget set later may step at once.
  if (m_poComboWidget != nullptr && m_uiTimer > 30) {
    const int count = m_poComboWidget->Domain.Count();
    // Wraps round: with three entries, 2 is followed by (2 + 1) % 3 = 0. The test on the count
    // also keeps an empty domain from a division by zero.
    if (count >= 2) m_poComboWidget->Select((m_poComboWidget->GetSelected() + 1) % count);
    m_uiTimer = 0;
  }
  if (m_poTransformWidget != nullptr) {
    m_poTransformWidget->Z_Angle = GaugeNeedleWidgetBehaviour::NeedleAngle(OverprintEngineRpm(*m_pTarget));
  }
}

// ---- the widget shown by a flag ----

UI::Widget* VisibleMatrixAnchorWidget::Clone(Widget* target) const {
  VisibleMatrixAnchorWidget* copy = target != nullptr ? dynamic_cast<VisibleMatrixAnchorWidget*>(target)
                                                      : MemNew<VisibleMatrixAnchorWidget>();
  // A target of another type has no place for the flag's query, so the base class alone clones
  // into it.
  if (copy == nullptr) return UI::MatrixAnchorWidget::Clone(target);
  copy->VisibleQuery = VisibleQuery;
  copy->m_Query.SetText("");
  // The flag found by this widget is not carried over; the copy looks up its own when it is bound,
  // perhaps in another context.
  copy->m_pVisible = nullptr;
  return UI::MatrixAnchorWidget::Clone(copy);
}

// Once the flag is found, later calls leave it alone; until then each call tries again. A null
// context stands for the global registry.
void VisibleMatrixAnchorWidget::Bind(const KIV::MetadataRegistryContext* context) {
  UI::MatrixAnchorWidget::Bind(context);
  if (m_pVisible != nullptr || VisibleQuery.IsEmpty()) return;
  if (!m_Query.IsSet()) m_Query.SetText(VisibleQuery.c_str());
  KIV::MetadataQueryResult result;
  const KIV::MetadataRegistryContext* where = context != nullptr ? context : KIV::MetadataRegistry::GetInstance();
  if (!m_Query.Execute(result, where) || result.IsEmpty()) return;
  const KIV::Metadata::Property* property = result.GetProperty();
  // The result is read as a bool through an untyped pointer, so a property of any other type is
  // turned down here and the widget stays visible.
  if (property == nullptr || property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<KIV::GBool>::Instance()) return;
  m_pVisible = static_cast<const bool*>(result.GetVoidPtr(0));
}

void VisibleMatrixAnchorWidget::Draw(UI::MT_Renderer* renderer) {
  // Read through the pointer at each draw, so a change of the flag shows without a new Bind.
  if (m_pVisible == nullptr || *m_pVisible) UI::MatrixAnchorWidget::Draw(renderer);
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MatrixAnchorPageBehaviour::GetMetadata() {
  using B = MatrixAnchorPageBehaviour;
  // The 6 matches the number of properties added below; the other descriptions keep to the same
  // rule.
  return DescribeClass<B, 6>(
      {"MatrixAnchorPageBehaviour", UI::PageBehaviour::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GString>("TargetName", offsetof(B, TargetName), sizeof(GString));
        p.Add<GVector3>("Offset", offsetof(B, Offset), sizeof(GVector3));
        p.Add<GBool>("LookAtCamera", offsetof(B, LookAtCamera), sizeof(GBool));
        p.Add<GBool>("FixedDistance", offsetof(B, FixedDistance), sizeof(GBool));
        p.Add<GReal>("DistFactor", offsetof(B, DistFactor), sizeof(GReal));
        p.AddUnit<GReal>("XRotation", offsetof(B, XRotation), sizeof(GReal), KIV::Metadata::kXmlAngle);
      });
}

KIV::Metadata::Class* VeihicleAnchorPageBehaviour::GetMetadata() {
  using B = VeihicleAnchorPageBehaviour;
  // TargetName, which Update logs, is not listed here because it is a member of the base class.
  return DescribeClass<B, 7>(
      {"VeihicleAnchorPageBehaviour", RaceOverprintPageBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GVector3>("Offset", offsetof(B, Offset), sizeof(GVector3));
        p.Add<GReal>("AlignToDirMaxSpeed", offsetof(B, AlignToDirMaxSpeed), sizeof(GReal));
        p.Add<GReal>("AlignToSpeedMinSpeed", offsetof(B, AlignToSpeedMinSpeed), sizeof(GReal));
        p.Add<GBool>("LookAtCamera", offsetof(B, LookAtCamera), sizeof(GBool));
        p.Add<GBool>("FixedDistance", offsetof(B, FixedDistance), sizeof(GBool));
        p.Add<GReal>("DistFactor", offsetof(B, DistFactor), sizeof(GReal));
        p.AddUnit<GReal>("XRotation", offsetof(B, XRotation), sizeof(GReal), KIV::Metadata::kXmlAngle);
      });
}

KIV::Metadata::Class* Vehicle3DOverprint::GetMetadata() {
  using P = Vehicle3DOverprint;
  return DescribeClass<P, 4>({"Vehicle3DOverprint", UI::Page::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<UI::ComboWidget*>("m_poComboWidget", offsetof(P, m_poComboWidget), sizeof(void*));
                               p.Add<UI::TransformWidget*>("m_poTransformWidget", offsetof(P, m_poTransformWidget), sizeof(void*));
                               p.Add<GInt>("m_uiTimer", offsetof(P, m_uiTimer), sizeof(KIV::uint32));
                               p.Add<CZL_BaseVehicle*>("m_pTarget", offsetof(P, m_pTarget), sizeof(void*));
                             });
}

KIV::Metadata::Class* VisibleMatrixAnchorWidget::GetMetadata() {
  using W = VisibleMatrixAnchorWidget;
  // Only the query's text is described; the flag's pointer is found at run time by Bind.
  return DescribeClass<W, 1>(
      {"VisibleMatrixAnchorWidget", UI::MatrixAnchorWidget::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) { p.Add<GString>("VisibleQuery", offsetof(W, VisibleQuery), sizeof(GString)); });
}

#pragma GCC diagnostic pop
