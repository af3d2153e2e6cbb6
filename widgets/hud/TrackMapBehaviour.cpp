/*
 * Places rider dots on a map image by projecting world positions through the matrix of the loaded
 * map description. Work is done in stages driven by Update: Start loads the description and
 * collects the dots, Measure derives the image scale and gives the dots their first colours, and
 * the per-frame loop then projects and moves them. m_setUp and m_measured record which stages are
 * complete; a new map file clears the first, and Start clears the second. Colours are read once,
 * in the constructor, from the player's colour table.
 */
#include "widgets/hud/TrackMapBehaviour.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Image.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
const KIV::LogContext& TrackMapLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}
[[maybe_unused]] const bool g_trackMapIdsBuilt = (TrackMapBehaviourClassId(), true);

// The order must follow ColourSlot (player, first, special, default), because the constructor uses
// one index for both this table and m_colours.
const char* const kTrackMapColourNames[] = {"TRACK_MAP_PLAYER_COLOR", "TRACK_MAP_FIRST_COLOR",
                                            "TRACK_MAP_SPECIAL_OPPONENT_COLOR", "TRACK_MAP_DEFAULT"};
}  // namespace

const ClassID& TrackMapBehaviourClassId() {
  // A function-local static is built on the first call, so other static initializers can ask for
  // this id whatever order they run in.
  static const ClassID s_id("TrackMapBehaviour", &BehaviourClassId());
  return s_id;
}

// An image of 256 x 128 showing a 512 x 512 texture gives scaleX 0.5, scaleY 0.25 and half sizes
// 128 and 64. Writing the size tests as !(width > 0) also turns away a NaN, which width <= 0 would
// let through.
bool ComputeTrackMapScale(float width, float height, int textureWidth, int textureHeight, TrackMapScale* out) {
  // A texture size of 0 would make the scales infinite: the dots keep the scales they had.
  if (out == nullptr || !(width > 0.0f) || !(height > 0.0f) || textureWidth <= 0 || textureHeight <= 0) return false;
  out->scaleY = height / static_cast<float>(textureHeight);
  out->scaleX = width / static_cast<float>(textureWidth);
  out->halfWidth = width * 0.5f;
  out->halfHeight = height * 0.5f;
  return true;
}

// The point is a row vector multiplied from the left: column 0 of the matrix gives the horizontal
// map coordinate, column 2 the vertical one and column 3 the divisor. Subtracting the half size
// puts the origin at the image centre: with scaleX 0.5 and halfWidth 128, map pixel 256 lands on 0
// and pixel 300 on 22.
bool ProjectTrackMapPoint(const KIV::GMatrix& m, const TrackMapScale& scale, float x, float y, float z,
                          KIV::GVector2* out) {
  const float u = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
  const float w = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
  const float h = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  if (out == nullptr || h == 0.0f) return false;
  const KIV::GVector2 position{u / h * scale.scaleX - scale.halfWidth, w / h * scale.scaleY - scale.halfHeight};
  // A divisor close to 0 passes the test above but can still overflow the quotient, so the result
  // is checked before out is written.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return false;
  *out = position;
  return true;
}

TrackMapBehaviour::TrackMapBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  mapFile.BindSetter(this, &TrackMapBehaviour::SetMapFile);
  mapFile.BindGetter(this, &TrackMapBehaviour::GetMapFile);
  mapPrefix.BindSetter(this, &TrackMapBehaviour::SetMapPrefix);
  mapPrefix.BindGetter(this, &TrackMapBehaviour::GetMapPrefix);
  playerPrefix.BindSetter(this, &TrackMapBehaviour::SetPlayerPrefix);
  playerPrefix.BindGetter(this, &TrackMapBehaviour::GetPlayerPrefix);
  target.BindSetter(this, &TrackMapBehaviour::SetTarget);
  target.BindGetter(this, &TrackMapBehaviour::GetTargetIndex);
  RegisterElement(&mapFile);
  RegisterElement(&mapPrefix);
  RegisterElement(&playerPrefix);
  RegisterElement(&target);

  // A colour the dictionary lacks draws as plain white.
  for (auto& colour : m_colours) {
    for (float& channel : colour) channel = 255.0f;
  }
  Descriptors::CPageFactory* pages = Descriptors::CPageFactory::GetInstance();
  CZL_ZPlayer* player = pages != nullptr ? pages->GetPlayer() : nullptr;
  if (player != nullptr) {
    for (int i = 0; i < kColourCount; ++i) {
      KIV::uint32 colour = 0;
      if (!player->GetColorTable().Find(CObjectId(kTrackMapColourNames[i]), &colour)) continue;
      // The lowest byte goes to channel 0: 0x80402010 becomes 16, 32, 64, 128. Channels stay in
      // the range 0 to 255, like the white they replace.
      for (int c = 0; c < 4; ++c) m_colours[i][c] = static_cast<float>((colour >> (8 * c)) & 0xFF);
    }
  }
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
  // The registry is given a pointer to this object, so the destructor has to remove the entry
  // under the same name.
  KIV::MetadataRegistry::GetInstance()->AddEntry(kRegistryName, this, nullptr);
}

TrackMapBehaviour::~TrackMapBehaviour() {
  if (m_setUp && m_dots.Count() > 0) {
    TrackMapLog().Info("track map: %d of %d rider dot(s) moved, image scale %.4f x %.4f for a %d x %d texture",
                       GetMovedDotCount(), m_dots.Count(), m_scale.scaleX, m_scale.scaleY, m_config.TextureSize[0],
                       m_config.TextureSize[1]);
  }
  KIV::MetadataRegistry::GetInstance()->RemoveEntry(kRegistryName);
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

void TrackMapBehaviour::SetMapFile(const Text& path) {
  m_mapFile = path;
  // The next Update runs Start again, which loads the new description, collects the dots afresh
  // and has the image measured again.
  m_setUp = false;
}

// The index is stored even when no such vehicle exists, but m_followed then keeps its earlier
// participant, at first "Player0". Update looks up the player's dot by m_followed, not by this
// index.
void TrackMapBehaviour::SetTarget(int vehicleIndex) {
  m_targetIndex = vehicleIndex;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  CZL_BaseVehicle* vehicle = manager != nullptr ? manager->GetItem(vehicleIndex) : nullptr;
  if (vehicle != nullptr) m_followed = vehicle->GetParticipantObjId();
}

void TrackMapBehaviour::Start() {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  if (m_setUp) return;
  if (Hud::IHudQueryAccess* access = Hud::GetHudQueryAccess()) access->GetTrackMapRotation(&m_rotation);
  // A longer path is no file the game can open; it is not cut to fit either.
  if (!m_mapFile.IsEmpty() && std::strlen(m_mapFile.c_str()) < kMaxMapFileLength) m_config.LoadIni(m_mapFile.c_str());
  if (Widget* widget = GetTarget(0)) {
    widget->SetRotation(m_rotation);
    m_dots.Clear();
    // 0xffff means no player dot: it fails the range test in Measure and matches no dot index in
    // Update.
    m_playerDot = 0xffff;
    const int count = manager != nullptr ? manager->GetVehicleCount() : 0;
    for (int i = 0; i < count; ++i) {
      char name[160];
      // With the default prefix, vehicle 3 looks for the child MOV_Dot_03. A vehicle without such
      // a child gets no dot.
      std::snprintf(name, sizeof(name), "%s_%02d", m_playerPrefix.c_str(), i);
      UIElement* found = widget->FindChildOfClass(name, WidgetClassId(), true);
      if (found == nullptr) continue;
      auto* dot = static_cast<Widget*>(found);
      dot->SetEnabled(true);
      m_dots.PushBack(dot);
      CZL_BaseVehicle* vehicle = manager->GetItem(i);
      if (vehicle != nullptr && vehicle->IsLocalHuman()) m_playerDot = i;
    }
  }
  // The traces are sized with m_dots because both are indexed by dot; assigning fresh ones also
  // restarts the moved count.
  m_traces.assign(static_cast<size_t>(m_dots.Count()), DotTrace{});
  // The scale depends on the texture size just loaded and the new dots have no colours yet, so
  // Measure has to run again.
  m_measured = false;
  m_setUp = true;
}

int TrackMapBehaviour::GetMovedDotCount() const {
  int moved = 0;
  for (const DotTrace& trace : m_traces) moved += trace.moved ? 1 : 0;
  return moved;
}

void TrackMapBehaviour::Colour(Widget* dot, ColourSlot colour) {
  const float* c = m_colours[colour];
  dot->SetColor(KIV::GVector4{c[0], c[1], c[2], c[3]});
}

void TrackMapBehaviour::Style(Widget* dot, float scale, ColourSlot colour, short layer) {
  dot->SetScale(scale, scale);
  Colour(dot, colour);
  dot->SetLayer(layer);
}

// Measuring counts as done when the map image has a clip and usable sizes and the player's dot
// exists with a clip. If either half fails, m_measured ends up false and the next Update tries
// again. A failed image measurement leaves m_scale as it was.
void TrackMapBehaviour::Measure(Widget* widget) {
  UIElement* found = widget->FindChildOfClass("IMG_MAP", BitmapClassId(), true);
  if (found != nullptr && static_cast<Widget*>(found)->GetClip() != nullptr) {
    ZRect bounds;
    static_cast<Widget*>(found)->GetBounds(&bounds);
    if (ComputeTrackMapScale(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0, m_config.TextureSize[0],
                             m_config.TextureSize[1], &m_scale)) {
      m_measured = true;
    }
  }
  // The default colour goes on all dots first, so that the player's style set below is not painted
  // over.
  for (Widget* dot : m_dots) Colour(dot, kDefaultColour);
  if (m_playerDot >= 0 && m_playerDot < m_dots.Count()) {
    Widget* dot = m_dots[m_playerDot];
    if (dot->GetClip() != nullptr) {
      Style(dot, 0.8f, kPlayerColour, 3);
    } else {
      m_measured = false;
    }
  } else {
    m_measured = false;
  }
}

void TrackMapBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  Widget* widget = GetTarget(0);
  if (widget == nullptr) return;
  // Start has to come before Measure, which needs the texture size and the collected dots.
  if (!m_setUp) Start();
  if (!m_measured) Measure(widget);

  // Once the race is over its riders' records can be given back (the game mode moves to its next
  // event) while this page is still up, so the dots stop with the race; a paused race moves no rider.
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || !race->IsRunning() || race->Pause) return;
  CZL_BaseVehicleManager* manager = race->GetVehicleManager();
  if (manager == nullptr) return;
  for (int i = 0; i < m_dots.Count(); ++i) {
    Widget* dot = m_dots[i];
    CZL_BaseVehicle* vehicle = nullptr;
    if (i == m_playerDot) {
      // The player's dot follows the chosen participant and keeps the style Measure gave it; the
      // other dots take the vehicle at their own index.
      vehicle = manager->FindVehicle(m_followed);
    } else {
      vehicle = manager->GetItem(i);
      if (vehicle != nullptr && m_opponentColoured && vehicle->IsActive) {
        const CAbsVehicleResults* results = vehicle->GetPlayResults();
        // Being the special opponent outranks leading, so a special opponent in first place keeps
        // the special colour. Layers fall from 3 for the player through 2 and 1 to 0 for the rest.
        // Styles are set again on each pass because the leader can change.
        if (Hud::IsSpecialOpponent(vehicle->GetParticipantObjId())) {
          Style(dot, 0.8f, kSpecialColour, 2);
        } else if (results != nullptr && results->iPos == 0) {
          Style(dot, 0.8f, kFirstColour, 1);
        } else {
          Style(dot, 0.5f, kDefaultColour, 0);
        }
      }
      if (vehicle != nullptr) dot->SetEnable(vehicle->IsActive);
    }
    // A vehicle that cannot be found leaves its dot where it was.
    const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    if (physics == nullptr) continue;
    const KIV::GVector3& p = physics->m_reference.m_position;
    KIV::GVector2 position;
    if (!ProjectTrackMapPoint(m_config.Transform, m_scale, p.x, p.y, p.z, &position)) continue;
    dot->SetPosition(position);
    if (static_cast<size_t>(i) < m_traces.size()) {
      DotTrace& trace = m_traces[static_cast<size_t>(i)];
      if (!trace.placed) {
        trace.first = position;
        trace.placed = true;
      } else if (std::fabs(position.x - trace.first.x) >= 1.0f || std::fabs(position.y - trace.first.y) >= 1.0f) {
        trace.moved = true;
      }
    }
  }
}

void TrackMapBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = TrackMapBehaviour;
  r.RegisterProperty<Self, bool>("OpponentColoured", &Self::SetOpponentColoured, "false");
  // These keys are the names the bound properties were built with, and the two prefix defaults
  // repeat the initial values of their members.
  RegisterBoundPropertyKeys(r, TrackMapBehaviourClassId(),
                            {{"MapFile", CPropertiesRegister::kNullValue},
                             {"MapPrefix", "IMG_Map"},
                             {"PlayerPrefix", "MOV_Dot"},
                             {"Target", CPropertiesRegister::kNullValue}});
}

}  // namespace Widgets
