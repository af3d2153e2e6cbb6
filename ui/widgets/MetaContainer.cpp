/*
 * Implements three containers that differ in how their children come about or where they are
 * drawn. MetaContainer runs a query in Bind, makes children from the results and publishes a
 * result to its child through a private registry context. TransformWidget and MatrixAnchorWidget
 * build a matrix in Draw, push it on the renderer and hand the visible children to the skin.
 * MatrixAnchorWidget needs a Bind that finds a target before its Draw shows anything, and it looks
 * up the camera while drawing. Clone works alike in all three: the most derived class allocates
 * the target, copies its own fields and passes it on to Container::Clone.
 */
#include "ui/widgets/MetaContainer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "genericlib/math/CameraMath.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "ui/render/MT_Renderer.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/Skin.h"
#include "ui/widgets/TextWidget.h"

namespace UI {

// The id is the hash of the class name as written here, computed on first use, so renaming a class
// changes its id.
#define UI_DEFINE_WIDGET_ID(NAME)                       \
  const KIV::uint64& NAME::StaticClassId() {            \
    static const KIV::uint64 s_id = KIV::Hash64(#NAME); \
    return s_id;                                        \
  }                                                     \
  const KIV::uint64& NAME::GetClassId() const { return StaticClassId(); }

UI_DEFINE_WIDGET_ID(MetaContainer)
UI_DEFINE_WIDGET_ID(TransformWidget)
UI_DEFINE_WIDGET_ID(MatrixAnchorWidget)

#undef UI_DEFINE_WIDGET_ID

MetaContainer::~MetaContainer() {
  // Children go before m_pItems because their queries stay bound to that context.
  DeleteChildren();
  MemDelete(m_pTemplate);
  m_pTemplate = nullptr;
  MemDelete(m_pItems);
  m_pItems = nullptr;
}

namespace {

// Compares the number, order and addresses of the results, not the values behind them. A row
// edited in place therefore counts as the same, and its child is bound again instead of being
// rebuilt.
bool SameResults(const KIV::MetadataQueryResult& a, const KIV::MetadataQueryResult& b) {
  if (a.GetNumOfResults() != b.GetNumOfResults()) return false;
  for (int i = 0; i < a.GetNumOfResults(); ++i) {
    if (a.GetVoidPtr(i) != b.GetVoidPtr(i)) return false;
  }
  return true;
}

}  // namespace

void MetaContainer::Bind(const KIV::MetadataRegistryContext* context) {
  // With DynamicQuery off the query runs on the first Bind only; later calls go straight to the
  // size step.
  if (!m_bBound || DynamicQuery) {
    KIV::MetadataQueryResult fresh;
    m_Query.Execute(fresh, context);
    m_bBound = true;
    // Without a context of its own the page binds against the global registry. A new parent needs a
    // new context, and children whose queries are bound to the old one are built again.
    KIV::MetadataRegistryContext* parent = context != nullptr ? const_cast<KIV::MetadataRegistryContext*>(context)
                                                              : KIV::MetadataRegistry::GetInstance();
    bool rebuild = !SameResults(fresh, m_Previous);
    // A clone copies m_Previous but has no m_pItems, so its fresh results may compare equal
    // although it has built nothing from them. The null test forces the rebuild in that case.
    if (m_pItems == nullptr || m_pItemsParent != parent) {
      DeleteChildren();
      MemDelete(m_pItems);
      m_pItems = MemNew<KIV::MetadataRegistryContext>(parent);
      m_pItemsParent = parent;
      rebuild = true;
    }
    if (m_pItems == nullptr) return;
    KIV::MetadataRegistryContext& items = *m_pItems;
    const KIV::Metadata::Class* cls = fresh.GetClass();
    if (rebuild) {
      m_Previous = fresh;
      DeleteChildren();
      for (int j = 0; j < fresh.GetNumOfResults(); ++j) {
        Widget* child = nullptr;
        if (m_pTemplate != nullptr) {
          child = m_pTemplate->Clone(nullptr);
        } else if (TextWidget* text = MemNew<TextWidget>(); text != nullptr) {
          // The text of a row is limited by this buffer, and zero filling makes it an empty string
          // if nothing is written.
          char value[512] = {};
          QueryResultText(fresh, j, value, sizeof value);
          text->SetText(value);
          child = text;
        }
        if (child == nullptr) continue;
        // The rows share the one name Iterator, so a child has to be bound right after its own row
        // is published and before the next one is.
        items.AddEntry(Iterator.c_str(), fresh.GetVoidPtr(j), cls);
        const int before = Children.Count();
        AddChild(child);
        if (Children.Count() > before) child->Bind(&items);
      }
    } else {
      const KIV::Metadata::Class* previousClass = m_Previous.GetClass();
      // Child k belongs to result k. The addresses in m_Previous equal the fresh ones here, so the
      // stored result can serve for the new binding.
      for (int k = 0; k < Children.Count() && k < m_Previous.GetNumOfResults(); ++k) {
        items.AddEntry(Iterator.c_str(), m_Previous.GetVoidPtr(k), previousClass);
        if (Children[k] != nullptr) Children[k]->Bind(&items);
      }
    }
  }
  // A size of zero on all axes means that none was given, and the flag then stays on, since Size
  // itself is overwritten below. The size is computed after the children are bound because their
  // extents can depend on the bound values.
  if (!DynamicSize && Size.x == 0.0f && Size.y == 0.0f && Size.z == 0.0f) DynamicSize = true;
  if (DynamicSize) Size = GetLayout()->ComputeSize(this);
}

// The clone gets its own copy of the template, since both containers delete theirs. The private
// context and the bound flag are not copied, so a new clone runs its query on its first Bind.
Widget* MetaContainer::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<MetaContainer>();
  if (target == nullptr) return nullptr;
  if (MetaContainer* copy = dynamic_cast<MetaContainer*>(target); copy != nullptr) {
    copy->Iterator = Iterator;
    copy->m_Query.SetText(m_Query.GetText());
    copy->m_Previous = m_Previous;
    // A target handed in by the caller may already own a template, which would leak if it were
    // overwritten.
    MemDelete(copy->m_pTemplate);
    copy->m_pTemplate = m_pTemplate != nullptr ? m_pTemplate->Clone(nullptr) : nullptr;
  }
  return Container::Clone(target);
}

// A quarter turn takes +y to +z: row 1 becomes (0, 0, 1).
KIV::GMatrix RotationAboutX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[1][1] = c;
  m.m[1][2] = s;
  m.m[2][1] = -s;
  m.m[2][2] = c;
  return m;
}

// A quarter turn takes +z to +x: row 2 becomes (1, 0, 0). The signs are mirrored against the other
// two axes to keep the same handedness.
KIV::GMatrix RotationAboutY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = c;
  m.m[0][2] = -s;
  m.m[2][0] = s;
  m.m[2][2] = c;
  return m;
}

// A quarter turn takes +x to +y: row 0 becomes (0, 1, 0).
KIV::GMatrix RotationAboutZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = c;
  m.m[0][1] = s;
  m.m[1][0] = -s;
  m.m[1][1] = c;
  return m;
}

// The first matrix carries the pivot to its place in the parent and the second turns the children
// about it. With all angles zero the two pivot terms cancel and only Position remains.
void TransformWidget::Draw(MT_Renderer* renderer) {
  if (renderer == nullptr) return;
  KIV::GMatrix shift = KIV::GMatrix::IDENTITY;
  shift.m[3][0] = Position.x + Pivot.x;
  shift.m[3][1] = Position.y + Pivot.y;
  shift.m[3][2] = Position.z + Pivot.z;
  renderer->PushMatrix(shift);
  KIV::GMatrix r = Z_Angle != 0.0f ? RotationAboutZ(Z_Angle) : KIV::GMatrix::IDENTITY;
  // Matrix products do not commute, so the order z, y, x must stay. The same matrix is passed as
  // operand and result, which Multiply has to support.
  if (Y_Angle != 0.0f) RotationAboutY(Y_Angle).Multiply(r, r);
  if (X_Angle != 0.0f) RotationAboutX(X_Angle).Multiply(r, r);
  // About the pivot: p' = (p - pivot) x R.
  for (int c = 0; c < 3; ++c) {
    // For Pivot (10, 0, 0) and a quarter turn about z, row 0 is (0, 1, 0) and row 3 becomes (0,
    // -10, 0). The pivot point then maps to the origin, and the shift pushed before puts it at
    // Position + Pivot.
    r.m[3][c] = -(Pivot.x * r.m[0][c] + Pivot.y * r.m[1][c] + Pivot.z * r.m[2][c]);
  }
  m_Rotation = r;
  renderer->PushMatrix(m_Rotation);
  renderer->PushColor(Color);
  Skin& skin = GameSkin::Instance();
  for (Widget* child : Children) {
    if (child != nullptr && child->Visible) skin.DrawWidget(child, renderer);
  }
  // One colour and two matrices were pushed, so the same number must come off to leave the stacks
  // balanced for the next widget.
  renderer->PopColor();
  renderer->PopMatrix();
  renderer->PopMatrix();
}

Widget* TransformWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<TransformWidget>();
  if (target == nullptr) return nullptr;
  if (TransformWidget* copy = dynamic_cast<TransformWidget*>(target); copy != nullptr) copy->m_Rotation = m_Rotation;
  return Container::Clone(target);
}

namespace {

// The first result when the query's values are of the type T (by its type handler); null otherwise.
template <typename T>
const T* FirstOf(const KIV::MetadataQueryResult& result) {
  const KIV::Metadata::Property* property = result.GetProperty();
  if (result.GetNumOfResults() <= 0 || property == nullptr) return nullptr;
  // GetVoidPtr carries no type, so the cast below is valid only once the type handler has matched
  // T.
  if (property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<T>::Instance()) return nullptr;
  return static_cast<const T*>(result.GetVoidPtr(0));
}

// Returns the address of the queried value, not a copy. The anchor keeps such pointers and reads
// through them in later draws, so the target must stay alive at the same address.
template <typename T>
const T* Resolve(Query& query, const KIV::MetadataRegistryContext* context) {
  KIV::MetadataQueryResult result;
  return query.Execute(result, context) ? FirstOf<T>(result) : nullptr;
}

constexpr float kHalfTurn = 3.14159265358979f;

}  // namespace

// A target is looked up only while its pointer is null: a failed query is tried again on the next
// Bind, a found one is kept. DeltaOffset differs, being copied afresh on each Bind and keeping its
// last value when the query fails.
void MatrixAnchorWidget::Bind(const KIV::MetadataRegistryContext* context) {
  Container::Bind(context);
  if (m_pTargetMatrix == nullptr) {
    // TargetName is read only while the query has no text, so changing it afterwards has no
    // effect.
    if (!TargetName.IsEmpty() && !m_TargetQuery.IsSet()) m_TargetQuery.SetText(TargetName.c_str());
    if (m_TargetQuery.IsSet()) m_pTargetMatrix = Resolve<KIV::GMatrix>(m_TargetQuery, context);
  }
  if (m_pTargetPosition == nullptr && TargetPositionQuery.IsSet()) {
    m_pTargetPosition = Resolve<KIV::GVector3>(TargetPositionQuery, context);
  }
  if (m_pTargetOrientation == nullptr && TargetOrientationQuery.IsSet()) {
    KIV::MetadataQueryResult result;
    if (TargetOrientationQuery.Execute(result, context)) m_pTargetOrientation = result.GetVoidPtr(0);
  }
  if (DeltaOffsetQuery.IsSet()) {
    if (const KIV::GVector3* delta = Resolve<KIV::GVector3>(DeltaOffsetQuery, context)) DeltaOffset = *delta;
  }
}

void MatrixAnchorWidget::Draw(MT_Renderer* renderer) {
  if (renderer == nullptr) return;
  if (m_pTargetMatrix == nullptr && m_pTargetPosition == nullptr && m_pTargetOrientation == nullptr) return;
  // The camera is kept once found and sought again on the next draw otherwise. Without one the
  // widget is still drawn, but unfaded and turned by the target's heading.
  if (m_pCameraMatrix == nullptr) {
    const KIV::MetadataQuery query(Camera.IsEmpty() ? kDefaultCamera : Camera.c_str(), nullptr);
    KIV::MetadataQueryResult result;
    if (query.Execute(result)) m_pCameraMatrix = FirstOf<KIV::GMatrix>(result);
  }
  // The target frame, moved by the offset in its own axes.
  KIV::GMatrix t = KIV::GMatrix::IDENTITY;
  // The matrix wins over the position. With a position alone the axes are those of the world, so
  // LocalOffset moves along them.
  if (m_pTargetMatrix != nullptr) {
    t = *m_pTargetMatrix;
  } else if (m_pTargetPosition != nullptr) {
    t.m[3][0] = m_pTargetPosition->x;
    t.m[3][1] = m_pTargetPosition->y;
    t.m[3][2] = m_pTargetPosition->z;
  }
  for (int c = 0; c < 3; ++c) {
    t.m[3][c] += LocalOffset.x * t.m[0][c] + LocalOffset.y * t.m[1][c] + LocalOffset.z * t.m[2][c];
  }
  KIV::GMatrix r;
  if (AlignUpToWorld) {
    const KIV::GMatrix& facing = LookAtCamera && m_pCameraMatrix != nullptr ? *m_pCameraMatrix : t;
    // Takes only the yaw out of row 2, which keeps the children upright however the source is
    // tilted, and adds a half turn. A row 2 of (1, 0, 0) gives a quarter turn, and with the half
    // turn the new row 2 is (-1, 0, 0).
    r = RotationAboutY(std::atan2(facing.m[2][0], facing.m[2][2]) + kHalfTurn);
  } else {
    // Keeps the target's full tilt, and LookAtCamera plays no part. The translation is cleared
    // because row 3 is worked out below.
    RotationAboutY(kHalfTurn).Multiply(r, t);
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
  }
  // Scale against the first child; without one (or with a flat one) there is nothing to size.
  const Widget* first = Children.IsEmpty() ? nullptr : Children[0];
  if (first == nullptr) return;
  // Width takes precedence over height. A Size.x of 4 with a first child 200 wide gives 0.02 world
  // units per widget unit.
  const float scale = Size.x != 0.0f ? Size.x / first->Size.x : Size.y / first->Size.y;
  // A first child of zero width or height makes the division infinite or NaN, and nothing is
  // drawn.
  if (!std::isfinite(scale)) return;
  // RelativeOffset counts in scaled sizes of the first child: at a world width of 4, an x of -0.5
  // shifts by -2.
  const KIV::GVector3 offset{Offset.x + DeltaOffset.x + RelativeOffset.x * first->Size.x * scale,
                             Offset.y + DeltaOffset.y + RelativeOffset.y * first->Size.y * scale,
                             Offset.z + DeltaOffset.z + RelativeOffset.z * first->Size.z * scale};
  KIV::GMatrix euler;
  EulerToMatrix(euler, -YRotation, -XRotation, -ZRotation);
  euler.Multiply(r, r);
  for (int c = 0; c < 3; ++c) {
    // The offset runs along the turned axes, so the widget's own rotation must already be in r. It
    // is in world units, so this must also come before the rows are scaled, or the scale would
    // shrink the offset as well.
    r.m[3][c] = offset.x * r.m[0][c] + offset.y * r.m[1][c] + offset.z * r.m[2][c] + t.m[3][c];
  }
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) r.m[row][c] *= scale;
  }
  bool pushedColor = false;
  m_LastAlpha = 255;
  // Equal limits, as in the defaults, turn fading off. With limits 10, 20, 80 and 100, a distance
  // of 15 or 90 gives alpha 127, 50 gives 255, and 10 or 100 hides the widget.
  if (m_pCameraMatrix != nullptr && FadeInMinDistance != FadeOutMaxDistance) {
    const float dx = r.m[3][0] - m_pCameraMatrix->m[3][0];
    const float dy = r.m[3][1] - m_pCameraMatrix->m[3][1];
    const float dz = r.m[3][2] - m_pCameraMatrix->m[3][2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The negated test also hides the widget when the distance is NaN. Returning here is fine for
    // the stacks, since nothing has been pushed yet.
    if (!(d > FadeInMinDistance && d < FadeOutMaxDistance)) {
      m_LastAlpha = 0;
      return;
    }
    float alpha = 255.0f;
    // The divisor cannot be zero in either branch, because the distance lies strictly between the
    // two limits being subtracted.
    if (d < FadeInMaxDistance) {
      alpha = (d - FadeInMinDistance) * 255.0f / (FadeInMaxDistance - FadeInMinDistance);
    } else if (d > FadeOutMinDistance) {
      alpha = (FadeOutMaxDistance - d) * 255.0f / (FadeOutMaxDistance - FadeOutMinDistance);
    }
    m_LastAlpha = static_cast<int>(std::clamp(alpha, 0.0f, 255.0f));
    renderer->PushColor(KIV::GColor(255, 255, 255, static_cast<KIV::uint8>(m_LastAlpha)));
    pushedColor = true;
  }
  m_LastFrame = r;
  renderer->PushMatrix(r);
  const bool forced = ForcedFov > 0.0f;
  // The field of view is changed for these children only and has to be restored before the next
  // widget draws.
  if (forced) renderer->SetFieldOfView(ForcedFov);
  Skin& skin = GameSkin::Instance();
  for (Widget* child : Children) {
    if (child != nullptr && child->Visible) skin.DrawWidget(child, renderer);
  }
  if (forced) renderer->RestoreProjection();
  renderer->PopMatrix();
  if (pushedColor) renderer->PopColor();
}

// The resolved pointers are left out, so a clone finds its own target on Bind. Clones made from a
// template for several rows could otherwise all follow the target of the original.
Widget* MatrixAnchorWidget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<MatrixAnchorWidget>();
  if (target == nullptr) return nullptr;
  if (MatrixAnchorWidget* copy = dynamic_cast<MatrixAnchorWidget*>(target); copy != nullptr) {
    copy->Camera = Camera;
    copy->TargetName = TargetName;
    copy->m_TargetQuery.SetText(m_TargetQuery.GetText());
    copy->TargetPositionQuery.SetText(TargetPositionQuery.GetText());
    copy->TargetOrientationQuery.SetText(TargetOrientationQuery.GetText());
    copy->Offset = Offset;
    copy->LocalOffset = LocalOffset;
    copy->DeltaOffset = DeltaOffset;
    copy->RelativeOffset = RelativeOffset;
    copy->DeltaOffsetQuery.SetText(DeltaOffsetQuery.GetText());
    copy->LookAtCamera = LookAtCamera;
    copy->AlignUpToWorld = AlignUpToWorld;
    copy->FixedDistance = FixedDistance;
    copy->XRotation = XRotation;
    copy->YRotation = YRotation;
    copy->ZRotation = ZRotation;
    copy->FadeInMinDistance = FadeInMinDistance;
    copy->FadeInMaxDistance = FadeInMaxDistance;
    copy->FadeOutMinDistance = FadeOutMinDistance;
    copy->FadeOutMaxDistance = FadeOutMaxDistance;
    copy->ForcedFov = ForcedFov;
  }
  return Container::Clone(target);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Maps page keys to members by byte offset, so a key's type and size must match its member. The
// base description is fetched as an argument and so exists before this one is built.
KIV::Metadata::Class* MetaContainer::GetMetadata() {
  using M = MetaContainer;
  return DescribeClass<M, 4>({"MetaContainer", Container::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GString>("Iterator", offsetof(M, Iterator), sizeof(GString));
                               p.Add<Query>("Query", offsetof(M, m_Query), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
                               // The owned flag agrees with the destructor, which deletes the
                               // template.
                               p.Add<Widget*>("Template", offsetof(M, m_pTemplate), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<GBool>("DynamicQuery", offsetof(M, DynamicQuery), sizeof(GBool));
                             });
}

KIV::Metadata::Class* TransformWidget::GetMetadata() {
  using T = TransformWidget;
  return DescribeClass<T, 4>({"TransformWidget", Container::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GVector3>("Pivot", offsetof(T, Pivot), sizeof(GVector3));
                               // The angle unit marks these values as angles for the metadata,
                               // while Draw uses the members as radians.
                               p.AddUnit<GReal>("X_Angle", offsetof(T, X_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.AddUnit<GReal>("Y_Angle", offsetof(T, Y_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                               p.AddUnit<GReal>("Z_Angle", offsetof(T, Z_Angle), sizeof(GReal), KIV::Metadata::kXmlAngle);
                             });
}

KIV::Metadata::Class* MatrixAnchorWidget::GetMetadata() {
  using A = MatrixAnchorWidget;
  return DescribeClass<A, 23>(
      {"MatrixAnchorWidget", Container::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
        using KIV::Metadata::kXmlAngle;
        p.Add<GString>("Camera", offsetof(A, Camera), sizeof(GString));
        p.Add<GString>("TargetName", offsetof(A, TargetName), sizeof(GString));
        p.Add<Query>("TargetPositionQuery", offsetof(A, TargetPositionQuery), sizeof(Query))
            .SetTypeHandler(Query::GetMetadata());
        p.Add<Query>("TargetOrientationQuery", offsetof(A, TargetOrientationQuery), sizeof(Query))
            .SetTypeHandler(Query::GetMetadata());
        p.Add<GVector3>("Offset", offsetof(A, Offset), sizeof(GVector3));
        p.Add<GVector3>("LocalOffset", offsetof(A, LocalOffset), sizeof(GVector3));
        p.Add<GVector3>("DeltaOffset", offsetof(A, DeltaOffset), sizeof(GVector3));
        p.Add<GVector3>("RelativeOffset", offsetof(A, RelativeOffset), sizeof(GVector3));
        p.Add<Query>("DeltaOffsetQuery", offsetof(A, DeltaOffsetQuery), sizeof(Query)).SetTypeHandler(Query::GetMetadata());
        p.Add<GBool>("LookAtCamera", offsetof(A, LookAtCamera), sizeof(GBool));
        p.Add<GBool>("AlignUpToWorld", offsetof(A, AlignUpToWorld), sizeof(GBool));
        p.Add<GBool>("FixedDistance", offsetof(A, FixedDistance), sizeof(GBool));
        p.AddUnit<GReal>("XRotation", offsetof(A, XRotation), sizeof(GReal), kXmlAngle);
        p.AddUnit<GReal>("YRotation", offsetof(A, YRotation), sizeof(GReal), kXmlAngle);
        p.AddUnit<GReal>("ZRotation", offsetof(A, ZRotation), sizeof(GReal), kXmlAngle);
        p.Add<GReal>("FadeInMinDistance", offsetof(A, FadeInMinDistance), sizeof(GReal));
        p.Add<GReal>("FadeInMaxDistance", offsetof(A, FadeInMaxDistance), sizeof(GReal));
        p.Add<GReal>("FadeOutMinDistance", offsetof(A, FadeOutMinDistance), sizeof(GReal));
        p.Add<GReal>("FadeOutMaxDistance", offsetof(A, FadeOutMaxDistance), sizeof(GReal));
        // Carries the angle unit like the rotations above, whereas the fade limits are plain
        // distances.
        p.AddUnit<GReal>("ForcedFov", offsetof(A, ForcedFov), sizeof(GReal), kXmlAngle);
      });
}

#pragma GCC diagnostic pop

}  // namespace UI
