#pragma once
// CZL_ZPlayerCfg: the movie player's process-wide settings, read once from "Data\ZOptions.xml"
// (root "FlinxConfig"): dialog families and their models, the mouse pointer's standby time, the
// antialiasing switch, the logical stage size and the element counts of the player's pools. Every
// value has a default, so a missing file leaves the player on defaults.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

// The platform's name, compared with the "OnlyInPlatforms" attribute of the player's configuration
// entries.
extern const char g_szZPlatformName[32];

class CZL_ZDialogModel {
 public:
  KIV::TString<char> m_name;      // the movie that shows the dialog
  KIV::TString<char> m_textFont;  // the font of the main text
  KIV::uint32 m_uButtonCount = 0;
  KIV::uint32 m_uTextBoxWidth = 0;
  KIV::uint32 m_uTextBoxHeight = 0;
  KIV::uint8 m_bHasTextBox = 1;
  KIV::uint8 m_bHasButtonCount = 1;
  KIV::int32 m_iHAlign = 0;  // left
  KIV::int32 m_iVAlign = 3;  // top

  // The family order: with a button count equal to b's, the smaller box first; otherwise the
  // smaller button count first.
  static bool Precedes(const CZL_ZDialogModel* a, const CZL_ZDialogModel* b);
};

using CZL_ZDialogFamily = KIV::CGrowableArray<CZL_ZDialogModel*>;

class CZL_ZPlayerCfg {
 public:
  enum Alignment : KIV::int32 { kLeft = 0, kCentered = 1, kRight = 2, kTop = 3, kBottom = 4 };

  // Reads the file and fills the settings (a file that cannot be read changes nothing).
  static void LoadOptions(const char* fileName);
  static bool LoadDialogData(CZL_XmlElement* section);
  static bool LoadMouseData(CZL_XmlElement* section);
  static bool LoadRenderData(CZL_XmlElement* section);
  static bool LoadFlashFilesData(CZL_XmlElement* section);
  static bool LoadMemoryPoolsData(CZL_XmlElement* section);

  // The family of that name, or null.
  static const CZL_ZDialogFamily* FindDialogFamily(const char* name);
  // "left" 0, "centered" 1, "right" 2, "top" 3, "bottom" 4 (ASCII case ignored); anything else 1.
  static KIV::int32 ParseAlignment(const char16_t* text);

  // The application's logical size before the file is read: the size, its reciprocals, the view.
  static void SetLogicalSize(float width, float height);

  static float GetMouseStandbyTime() { return s_fMouseStandbyTime; }
  static bool IsAntialiasAllowed() { return s_bAntialiasAllowed != 0; }
  static float GetLogicalWidth() { return s_fLogicalWidth; }
  static float GetLogicalHeight() { return s_fLogicalHeight; }
  static float GetInvLogicalWidth() { return s_fInvLogicalWidth; }
  static float GetInvLogicalHeight() { return s_fInvLogicalHeight; }
  static float GetViewWidth() { return s_fViewWidth; }
  static float GetViewHeight() { return s_fViewHeight; }
  // The element count of a "MemoryPools" key; 0 for an unknown key.
  static KIV::uint16 GetPoolCount(const char* key);
  static int GetFamilyCount() { return s_families.Count(); }

  // The built-in values, families freed (tests, and the end of the program).
  static void Reset();

 private:
  static void FreeFamilies();

  static float s_fMouseStandbyTime;
  static KIV::uint8 s_bAntialiasAllowed;
  static float s_fLogicalWidth, s_fLogicalHeight;
  static float s_fInvLogicalWidth, s_fInvLogicalHeight;
  static float s_fViewWidth, s_fViewHeight;
  static KIV::MapArray<KIV::CObjectId, CZL_ZDialogFamily*, ::CObjectIdLess> s_families;
};
