#pragma once
// TrackMapBehaviour: the race HUD's track map. It reads the track's map description (texture size and
// the projection from world space to map pixels), measures the displayed map image "IMG_MAP", and
// every frame moves each rider's dot to his projected position, singling out the player and, with
// "OpponentColoured", the leader and the special opponent. While it exists it is published in the
// metadata registry as "ZiduDI.TrackMapOverprint".
#include "genericlib/math/GMatrix.h"
#include <vector>

#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "physics/splines/TrackMapConfig.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& TrackMapBehaviourClassId();

// The scales and half sizes of a map image of width × height showing a texture of that size; false
// (out untouched) unless all four are greater than 0.
struct TrackMapScale {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
};
bool ComputeTrackMapScale(float width, float height, int textureWidth, int textureHeight, TrackMapScale* out);
// The dot position of a world point: (x, y, z, 1) times the projection, divided by its fourth
// coordinate; false (out untouched) when that is 0 or the result is no number.
bool ProjectTrackMapPoint(const KIV::GMatrix& projection, const TrackMapScale& scale, float x, float y, float z,
                          KIV::GVector2* out);

class TrackMapBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  static constexpr const char* kRegistryName = "ZiduDI.TrackMapOverprint";
  static constexpr unsigned kMaxMapFileLength = 260;

  TrackMapBehaviour(const char* name, View* ownerView);
  ~TrackMapBehaviour() override;

  static const ClassID& StaticClassId() { return TrackMapBehaviourClassId(); }
  const ClassID& GetClassID() const override { return TrackMapBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  // Set-up: the map description, the rotation and the dots of the race's vehicles (once, again after
  // a new "MapFile"). The first update does it when nothing did.
  void Start();

  void SetMapFile(const Text& path);
  const Text& GetMapFile() { return m_mapFile; }
  void SetMapPrefix(const Text& prefix) { m_mapPrefix = prefix; }
  const Text& GetMapPrefix() { return m_mapPrefix; }
  void SetPlayerPrefix(const Text& prefix) { m_playerPrefix = prefix; }
  const Text& GetPlayerPrefix() { return m_playerPrefix; }
  void SetTarget(int vehicleIndex);
  int GetTargetIndex() { return m_targetIndex; }
  void SetOpponentColoured(bool on) { m_opponentColoured = on; }

  const TrackMapConfig& GetConfig() const { return m_config; }
  const TrackMapScale& GetScale() const { return m_scale; }
  bool IsMeasured() const { return m_measured; }
  bool IsSetUp() const { return m_setUp; }
  int GetDotCount() const { return m_dots.Count(); }
  Widget* GetDot(int i) const { return i >= 0 && i < m_dots.Count() ? m_dots[i] : nullptr; }
  int GetPlayerDot() const { return m_playerDot; }
  const CObjectId& GetFollowed() const { return m_followed; }
  // Dots whose rider has been drawn at two places at least a pixel apart since the set-up.
  int GetMovedDotCount() const;

  DataView::UIComplexProperty<Text> mapFile{"MapFile"};
  DataView::UIComplexProperty<Text> mapPrefix{"MapPrefix"};
  DataView::UIComplexProperty<Text> playerPrefix{"PlayerPrefix"};
  DataView::UIProperty<int> target{"Target", -1};

 private:
  enum ColourSlot { kPlayerColour = 0, kFirstColour, kSpecialColour, kDefaultColour, kColourCount };
  void Measure(Widget* widget);
  void Style(Widget* dot, float scale, ColourSlot colour, short layer);
  void Colour(Widget* dot, ColourSlot colour);

  Text m_mapFile;
  Text m_mapPrefix{"IMG_Map"};
  Text m_playerPrefix{"MOV_Dot"};
  int m_targetIndex = -1;
  CObjectId m_followed{"Player0"};
  bool m_opponentColoured = false;
  TrackMapConfig m_config;
  KIV::CGrowableArray<Widget*> m_dots;
  int m_playerDot = 0xffff;
  float m_colours[kColourCount][4];
  float m_rotation = 0.0f;
  bool m_measured = false;
  TrackMapScale m_scale;
  bool m_setUp = false;
  // Per dot: where it was first drawn, and whether it was drawn elsewhere since (the page's log).
  struct DotTrace {
    KIV::GVector2 first{0.0f, 0.0f};
    bool placed = false;
    bool moved = false;
  };
  std::vector<DotTrace> m_traces;
};

}  // namespace Widgets
