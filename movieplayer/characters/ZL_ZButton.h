#pragma once
// CZL_ZButton: the button character. Its records give a clip three looks (up, over, down) and a hit
// area; each placed instance (a CZL_ZNavigationObj) builds the children of the state it shows, runs
// the button's actions on state changes, plays its sounds, and tells the program object bound to the
// clip of presses and releases, or starts the screen transition named after the clip.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ColorTransform.h"

class CZL_ZAction;
class CZL_ZButtonSound;
class CZL_ZFlashFile;
class CZL_ZNavigationObj;

struct ZButtonRecord {
  KIV::uint16 characterId = 0;
  KIV::uint16 depth = 0;
  // 1 up, 2 over, 4 down, 8 hit area.
  KIV::uint32 mask = 0;
  KIV::uint8 hasColorTransform = 0;
  ColorTransform colorTransform;
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  ZButtonRecord* next = nullptr;
};

// One conditional action list of DefineButton2: the nine transitions it runs on, in the order of the
// tag (see CZL_ZButton::ConditionMatches).
struct CZL_ZButtonCondAction {
  static constexpr int kConditionCount = 9;
  KIV::uint8 conditions[kConditionCount] = {};
  CZL_ZAction* actions = nullptr;
  CZL_ZButtonCondAction* next = nullptr;
};

class CZL_ZButton : public CZL_ZCharacter {
 public:
  static constexpr KIV::uint32 kHitArea = 8;
  static constexpr KIV::int32 kReleaseKey = 40;
  static const KIV::CObjectId kPressedAction;   // "FlinxActionButtonPressed"
  static const KIV::CObjectId kReleasedAction;  // "FlinxActionButtonReleased"

  CZL_ZButton(CZL_ZCharacterMng* manager, KIV::uint32 id);
  ~CZL_ZButton() override;

  // Inserted by depth, after the records of the same depth.
  void AddRecord(const ZButtonRecord& record);
  void AddAction(CZL_ZButtonCondAction* action);
  // The plain definition's list (owned).
  void SetStandardActions(CZL_ZAction* actions) { m_pStandardActions = actions; }
  // Owned; false when the button has sounds already (the new ones are not taken).
  bool SetButtonSound(CZL_ZButtonSound* sound);
  CZL_ZButtonSound* GetButtonSound() const { return m_pSound; }
  void SetTrackAsMenu(bool on) { m_bTrackAsMenu = on ? 1 : 0; }

  void Init() override;
  bool NeedsFrame() override { return true; }
  bool IsDrawable() override { return false; }
  void Frame(CZL_ZPlacedObj* object, float dt) override;
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return true; }
  void PostFrame(CZL_ZPlacedObj* object) override;
  bool Intersection(const KIV::GMatrix&, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) override;
  void GetMiddlePoint(const KIV::GMatrix&, KIV::GVector3*) override {}
  void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) override;
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override;

  // The first record sharing a bit with mask, when it belongs to the shown state, tested against
  // the instance's children.
  bool IsPointInside(CZL_ZNavigationObj* object, const KIV::GVector2& point, KIV::uint32 mask);
  void UpdateAppearance(CZL_ZNavigationObj* object);
  void PlaySounds(CZL_ZNavigationObj* object);
  void FrameButton(CZL_ZNavigationObj* object);

  // Whether condition index (0..8) stands for the change from previous to state.
  static bool ConditionMatches(int index, KIV::uint8 state, KIV::uint8 previous);
  // The sound entry (0..3) of a state change, -1 for none.
  static int SoundEntry(KIV::uint8 state, KIV::uint8 previous);


  const ZButtonRecord* GetRecords() const { return m_pRecords; }
  KIV::uint32 GetCombinedMask() const { return m_uCombinedMask; }
  CZL_ZAction* GetStandardActions() const { return m_pStandardActions; }
  CZL_ZButtonCondAction* GetConditionalActions() const { return m_pConditional; }

 private:
  const ZButtonRecord* FirstHitRecord() const;
  CZL_ZPlacedObj* ChildAtDepth(CZL_ZPlacedObj* object, KIV::uint16 depth) const;
  void QueueActions(CZL_ZNavigationObj* object, CZL_ZAction* actions);
  void AddChild(CZL_ZNavigationObj* object, const ZButtonRecord& record);

  ZButtonRecord* m_pRecords = nullptr;
  KIV::uint32 m_uCombinedMask = 0;
  CZL_ZAction* m_pStandardActions = nullptr;
  CZL_ZButtonCondAction* m_pConditional = nullptr;
  CZL_ZButtonSound* m_pSound = nullptr;
  KIV::uint8 m_bTrackAsMenu = 0;
};
