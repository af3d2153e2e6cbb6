/*
 * Drops mud sprites at random places in a container and fades them out. Attach clones the
 * container's children up to the wanted number and hides them, which makes a pool where an
 * invisible child is a free sprite. Update adds up the parameter value over time, scaled by a
 * second parameter if there is one, and calls DropMud when the sum passes the threshold. It then
 * fades the visible sprites, and hiding one returns it to the pool.
 */
#include "screens/race/ScreenMudBehaviour.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/MetaContainer.h"

namespace {

// Returns 0 to 1 with both ends included. The mask keeps 15 bits, so the range is the same
// whatever RAND_MAX is.
float Draw() { return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f; }

}  // namespace

const KIV::uint64& ScreenMudBehaviour::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("ScreenMudBehaviour");
  return s_id;
}

const KIV::uint64& ScreenMudBehaviour::GetClassId() const { return StaticClassId(); }

ScreenMudBehaviour::~ScreenMudBehaviour() { m_Result2.Clear(); }

UI::Container* ScreenMudBehaviour::Owner() const {
  // Only a container holds sprites; another widget gets no mud.
  return dynamic_cast<UI::Container*>(m_pWidget);
}

void ScreenMudBehaviour::Attach(UI::Widget* widget) {
  UI::WidgetParameterBehaviour::Attach(widget);
  m_bValue2 = false;
  m_Value2 = 0.0f;
  // Comes after the base Attach, since Owner works from m_pWidget.
  PrepareSprites();
}

void ScreenMudBehaviour::Detach() {
  UI::WidgetParameterBehaviour::Detach();
  m_bValue2 = false;
  m_Value2 = 0.0f;
}

void ScreenMudBehaviour::PrepareSprites() {
  UI::Container* owner = Owner();
  if (owner == nullptr) return;
  const int wanted = NumMuds < kMaxMuds ? NumMuds : kMaxMuds;
  const int existing = owner->Children.Count();
  // An empty container offers nothing to clone, and one with enough children is left as it is.
  if (existing == 0 || existing >= wanted) return;
  // Copies are appended and become sources in their turn, so source stays below the count. With 3
  // children and 8 wanted, it clones children 0 to 4, where 3 and 4 are themselves copies of 0 and
  // 1.
  for (int source = 0; owner->Children.Count() < wanted; ++source) {
    const UI::Widget* original = owner->Children[source];
    UI::Widget* copy = original != nullptr ? original->Clone(nullptr) : nullptr;
    if (copy == nullptr) return;
    owner->AddChild(copy);
  }
  for (int i = 0; i < wanted; ++i) owner->Children[i]->Visible = false;
}

float ScreenMudBehaviour::GetParameterValue() const {
  float value = 0.0f;
  if (GetValue() == nullptr || !UI::QueryResultFloat(GetResult(), value)) return 0.0f;
  return value;
}

float ScreenMudBehaviour::GetParameter2Value() const { return m_bValue2 ? m_Value2 : 0.0f; }

void ScreenMudBehaviour::Update(float frameTime) {
  UI::WidgetParameterBehaviour::Update(frameTime);
  // The query is run each frame until it first yields a number; after that its result is kept and
  // only read again.
  if (!m_bValue2 && Parameter2.IsSet()) {
    m_Result2.Clear();
    float value = 0.0f;
    if (Parameter2.Execute(m_Result2, KIV::MetadataRegistry::GetInstance()) && UI::QueryResultFloat(m_Result2, value)) {
      m_bValue2 = true;
    }
  }
  // The second value is read each frame: the game moves it.
  if (m_bValue2 && !UI::QueryResultFloat(m_Result2, m_Value2)) m_Value2 = 0.0f;

  const float p = GetParameterValue();
  float step = p * frameTime;
  if (m_bValue2) step *= m_Value2;
  // A single NaN or infinity would stay in the sum, so such a step is left out.
  if (std::isfinite(step)) m_Accumulator += step;
  // A rate of zero or below never drops (its reciprocal would drop every frame).
  if (MudDropRate > 0.0f && m_Accumulator > 1.0f / MudDropRate) {
    DropMud();
    m_Accumulator = 0.0f;
  }

  UI::Container* owner = Owner();
  if (owner == nullptr) return;
  for (UI::Widget* mud : owner->Children) {
    if (mud == nullptr || !mud->Visible) continue;
    if (mud->Color.a < kHideAlpha) {
      mud->Visible = false;
    } else {
      // Alpha falls by one per frame regardless of frameTime, so the fade's length depends on the
      // frame rate.
      --mud->Color.a;
    }
  }
}

// Returns false when every sprite is in use. Update clears its sum either way, so that drop is
// skipped and not made up later.
bool ScreenMudBehaviour::DropMud() {
  UI::Container* owner = Owner();
  if (owner == nullptr) return false;
  UI::Widget* mud = nullptr;
  for (UI::Widget* child : owner->Children) {
    if (child != nullptr && !child->Visible) {
      mud = child;
      break;
    }
  }
  if (mud == nullptr) return false;
  const float r1 = Draw();
  const float r2 = Draw();
  const float r3 = Draw();
  const float width = owner->Size.x;
  const float height = owner->Size.y;
  // Size is a share of the owner's width on both axes, so sprites are square: width 1000 with a
  // range of 0.1 to 0.3 and a draw of 0.5 gives 200.
  const float size = width * (SizeFrom + (SizeTo - SizeFrom) * r1);
  const float angle = AngleFrom + (AngleTo - AngleFrom) * r2;
  // Runs from half of MinDistance to 0.5: a minimum of 0.4 and a draw of 0.5 give 0.35.
  const float distance = (MinDistance + (1.0f - MinDistance) * r3) * 0.5f;
  // Offsets scale with width and height separately, so the ring is an ellipse in a container that
  // isn't square. Half the size is taken off to centre the sprite on the point.
  mud->Position = KIV::GVector3{(std::sin(angle) * distance + Center.x) * width - size / 2.0f,
                                (std::cos(angle) * distance + Center.y) * height - size / 2.0f, 0.0f};
  mud->Size = KIV::GVector3{size, size, mud->Size.z};
  if (mud->GetClassId() == UI::TransformWidget::StaticClassId()) static_cast<UI::TransformWidget*>(mud)->Z_Angle = 0.0f;
  mud->Color.a = 255;
  mud->Visible = true;
  return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ScreenMudBehaviour::GetMetadata() {
  using B = ScreenMudBehaviour;
  // The 9 must match the number of properties added below.
  return DescribeClass<B, 9>(
      {"ScreenMudBehaviour", UI::WidgetParameterBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<UI::Query>("Parameter2", offsetof(B, Parameter2), sizeof(UI::Query)).SetTypeHandler(UI::Query::GetMetadata());
        p.Add<GInt>("NumMuds", offsetof(B, NumMuds), sizeof(GInt));
        p.Add<GReal>("MudDropRate", offsetof(B, MudDropRate), sizeof(GReal));
        p.Add<GVector3>("Center", offsetof(B, Center), sizeof(GVector3));
        p.Add<GReal>("MinDistance", offsetof(B, MinDistance), sizeof(GReal));
        p.AddUnit<GReal>("AngleFrom", offsetof(B, AngleFrom), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.AddUnit<GReal>("AngleTo", offsetof(B, AngleTo), sizeof(GReal), KIV::Metadata::kXmlAngle);
        p.Add<GReal>("SizeFrom", offsetof(B, SizeFrom), sizeof(GReal));
        p.Add<GReal>("SizeTo", offsetof(B, SizeTo), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

// Initialising this global builds the metadata at program start, before any behaviour is created.
KIV::Metadata::Class* const g_pScreenMudBehaviourMetadata = ScreenMudBehaviour::GetMetadata();
