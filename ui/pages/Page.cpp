/*
 * Drives one page of widgets: Init attaches the behaviours, Update advances input, widgets and
 * behaviours, Prepare binds data and fits the widget tree to the page size, and GetMatrix returns
 * the transform with that fit. Prepare has to run before GetMatrix for the scale to be current.
 * Shutdown frees the tree, behaviours and resources, while the input items stay until the
 * destructor.
 */
#include "ui/pages/Page.h"

#include <cmath>
#include <cstddef>

#include "gamelibs/input/InputItem.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/widgets/Widget.h"

namespace UI {

namespace {

const KIV::LogContext& PageLog() {
  static const KIV::LogContext log("/UI/PAGES");
  return log;
}

// Target over measured size; a root that measures nothing (or a non-finite target) is not scaled.
float Ratio(float target, float measured) {
  // Negated so that a NaN size also takes this exit. A target of 400 over a measured 200 gives 2.
  if (!(measured > 0.0f)) return 1.0f;
  const float ratio = target / measured;
  return std::isfinite(ratio) ? ratio : 1.0f;
}

}  // namespace

const KIV::uint64& Page::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("Page");
  return s_id;
}
const KIV::uint64& Page::GetClassId() const { return StaticClassId(); }

void Page::Init(KIV::CEngine* engine) {
  m_pEngine = engine;
  if (m_pWidget != nullptr) m_pWidget->AttachBehaviours();
  for (PageBehaviour* behaviour : Behaviours) {
    if (behaviour != nullptr) behaviour->Attach(this);
  }
}

void Page::Shutdown() {
  if (m_pWidget != nullptr) {
    // Behaviours are detached while the tree still exists; the pointer is cleared afterwards so
    // that a second call deletes nothing twice.
    m_pWidget->DetachBehaviours();
    MemDelete(m_pWidget);
    m_pWidget = nullptr;
  }
  for (PageBehaviour* behaviour : Behaviours) {
    if (behaviour == nullptr) continue;
    behaviour->Detach();
    MemDelete(behaviour);
  }
  Behaviours.Clear();
  MemDelete(m_pResources);
  m_pResources = nullptr;
}

Page::~Page() {
  // A page read but never loaded (or refused) still owns its tree.
  if (m_pWidget != nullptr || !Behaviours.IsEmpty() || m_pResources != nullptr) Shutdown();
  Behaviours.Free();
  // Nobody else holds the page's input items.
  MemDelete(InputItems);
  InputItems = nullptr;
}

void Page::Update(float frameTime) {
  if (!Enabled) return;
  // Input comes first, so what it changes on the page is in place for widgets and behaviours in
  // the same frame.
  if (InputItems != nullptr) {
    Input::InputUpdateParams params;
    params.m_pInputManager = m_pEngine != nullptr ? m_pEngine->GetInputManager() : nullptr;
    params.m_fFrameTime = frameTime;
    params.m_pContext = this;
    params.m_pContextClass = GetMetadata()->ResolveType(this, nullptr);
    InputItems->Update(&params);
  }
  if (m_pWidget != nullptr) m_pWidget->Update(frameTime);
  for (PageBehaviour* behaviour : Behaviours) {
    if (behaviour != nullptr) behaviour->Update(frameTime);
  }
}

void Page::NotifyBehaviours(Page* page, KIV::int32 value) {
  if (m_pWidget != nullptr) m_pWidget->NotifyBehaviours(page, value);
}

void Page::Prepare() {
  if (!Enabled) return;
  if (m_pWidget == nullptr) {
    if (!m_bReportedNoRoot) PageLog().Warning("page %llx has no root widget: it is not drawn",
                                               static_cast<unsigned long long>(ID.ToUInt64()));
    m_bReportedNoRoot = true;
    return;
  }
  m_pWidget->Bind(KIV::MetadataRegistry::GetInstance());
  // Read after Bind, so that a size set by binding counts in this frame's pivot and scale.
  const KIV::GVector3 size = m_pWidget->Size;
  // Puts the pivot point at the page's origin; y keeps its sign, unlike x and z. A 200 by 100 root
  // with a pivot of 0.5, 0.5 goes to (-100, 50).
  m_pWidget->Position = KIV::GVector3{-Pivot.x * size.x, Pivot.y * size.y, -Pivot.z * size.z};
  m_pWidget->ApplyLayout();
  // An axis without a positive page size takes the other's scale, which keeps the proportions:
  // Size (400, 0) over a measured 200 by 100 gives 2 on both.
  if (Size.x > 0.0f) {
    m_Scale.x = Ratio(Size.x, size.x);
    m_Scale.y = Size.y > 0.0f ? Ratio(Size.y, size.y) : m_Scale.x;
  } else if (Size.y > 0.0f) {
    m_Scale.x = m_Scale.y = Ratio(Size.y, size.y);
  } else {
    m_Scale.x = m_Scale.y = 1.0f;
  }
  m_Scale.z = 1.0f;
}

KIV::GMatrix Page::GetMatrix() const {
  KIV::GMatrix matrix = m_Transform;
  for (int c = 0; c < 4; ++c) {
    // Scaling rows 0 and 1 applies the scale before m_Transform and leaves the translation in row
    // 3 as it is.
    matrix.m[0][c] *= m_Scale.x;
    matrix.m[1][c] *= m_Scale.y;
  }
  return matrix;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Page::GetMetadata() {
  using P = Page;
  // The properties flagged as owned are the pointers that Shutdown and the destructor delete, so
  // keep the two in step. The 10 matches the number of properties added.
  return DescribeClass<P, 10>({"Page", nullptr, StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    p.AddGetter<GUInt64, P>("ClassID", &P::GetClassId);
    p.Add<CObjectId>("ID", offsetof(P, ID), sizeof(CObjectId));
    p.Add<Widget*>("Widget", offsetof(P, m_pWidget), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<Input::InputItemContainer*>("InputItems", offsetof(P, InputItems), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GVector3>("Pivot", offsetof(P, Pivot), sizeof(GVector3));
    p.Add<GVector3>("Size", offsetof(P, Size), sizeof(GVector3));
    p.Add<GBool>("Visible", offsetof(P, Visible), sizeof(GBool));
    p.Add<GBool>("Enabled", offsetof(P, Enabled), sizeof(GBool));
    p.AddArray<PageBehaviour*>("Behaviours", offsetof(P, Behaviours), sizeof(P::Behaviours))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<ResourceDictionary*>("Resources", offsetof(P, m_pResources), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
