/*
 * Reads the player's options from an XML file into static settings: mouse standby time,
 * antialiasing, logical size, pool counts and dialog families. LoadOptions opens the document and
 * hands each section it knows to a loader, which logs a warning for what it cannot use and goes
 * on. A load changes just the settings the file names, so values of an earlier load stay unless
 * Reset comes first. The dialog families are heap objects owned by a static map; they are freed by
 * Reset, by a later family of the same name, or at program exit.
 */
#include "movieplayer/player/ZL_ZPlayerCfg.h"

#include <algorithm>
#include <cstring>

#include "genericlib/TextHelpers.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// One pool setting under the same name in two encodings: the wide one is matched against XML tags,
// the narrow one against the key given to GetPoolCount. Both spellings must agree, or a count
// could be loaded and not found again.
struct PoolKey {
  const char16_t* name;
  const char* narrow;
  // Kept apart from the current count so that Reset can restore it after a load.
  KIV::uint16 defaultCount;
  KIV::uint16 count;
};

// The "MemoryPools" keys; those beginning with "Extra" are accepted and change nothing.
PoolKey g_poolKeys[] = {
    {u"StandardPlacedObj", "StandardPlacedObj", 160, 160},
    {u"StandardNavigationObj", "StandardNavigationObj", 32, 32},
    {u"StandardSpriteBookmark", "StandardSpriteBookmark", 64, 64},
    {u"Actions", "Actions", 32, 32},
    {u"StandardSemisaticText", "StandardSemisaticText", 64, 64},
    {u"StandardStaticText", "StandardStaticText", 192, 192},
    {u"StandardDynamicText", "StandardDynamicText", 32, 32},
    {u"ExtraPlacedObj", "ExtraPlacedObj", 320, 320},
    {u"ExtraNavigationObj", "ExtraNavigationObj", 64, 64},
    {u"ExtraSpriteBookmark", "ExtraSpriteBookmark", 96, 96},
    {u"ExtraSemisaticText", "ExtraSemisaticText", 512, 512},
    {u"ExtraStaticText", "ExtraStaticText", 32, 32},
    {u"ExtraDynamicText", "ExtraDynamicText", 32, 32},
};

// Tag names are compared without regard to case; an element that has no name matches nothing.
bool NameIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* own = element->GetNameW();
  return own != nullptr && WStrCompareNoCase(own, name) == 0;
}

// The attribute's text when present and not empty, else null.
const char16_t* Value(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* value = element->GetAttributeW(name);
  return value != nullptr && value[0] != 0 ? value : nullptr;
}

float ToFloat(const char16_t* text) { return static_cast<float>(GenericLib::ZLwcstod(text, nullptr)); }

// Null text, or text whose conversion fails, gives an empty string, so callers can pass a missing
// attribute straight in.
KIV::TString<char> Narrow(const char16_t* text) {
  char buffer[256];
  if (text == nullptr || WStrToMultiByte(text, buffer, sizeof buffer) < 0) return KIV::TString<char>("");
  return KIV::TString<char>(buffer);
}

}  // namespace

const char g_szZPlatformName[32] = "PC";

// These starting values are repeated in Reset; change both together, or a reset would not bring
// back the starting state.
float CZL_ZPlayerCfg::s_fMouseStandbyTime = 15.0f;
KIV::uint8 CZL_ZPlayerCfg::s_bAntialiasAllowed = 1;
float CZL_ZPlayerCfg::s_fLogicalWidth = 640.0f;
float CZL_ZPlayerCfg::s_fLogicalHeight = 480.0f;
// The inverses must follow the logical size, so change the size through SetLogicalSize and not
// field by field.
float CZL_ZPlayerCfg::s_fInvLogicalWidth = 1.0f / 640.0f;
float CZL_ZPlayerCfg::s_fInvLogicalHeight = 1.0f / 480.0f;
float CZL_ZPlayerCfg::s_fViewWidth = 640.0f;
float CZL_ZPlayerCfg::s_fViewHeight = 480.0f;
KIV::MapArray<KIV::CObjectId, CZL_ZDialogFamily*, ::CObjectIdLess> CZL_ZPlayerCfg::s_families;

namespace {
// The family map goes with the program: its models are freed at exit (before the map itself).
struct FamilyMapOwner {
  // Objects of one source file are destroyed in reverse order of their construction, so this owner
  // has to stay defined below s_families; above it, Reset would walk a map already destroyed.
  ~FamilyMapOwner() { CZL_ZPlayerCfg::Reset(); }
} g_familyMapOwner;
}  // namespace

// The order of models within a family: fewer buttons first, then the smaller text box area when a
// has a button count and both counts are equal. With two buttons each, 300 x 100 (30000) comes
// before 400 x 100 (40000), and a one-button model comes before both.
bool CZL_ZDialogModel::Precedes(const CZL_ZDialogModel* a, const CZL_ZDialogModel* b) {
  if (a->m_bHasButtonCount != 0 && a->m_uButtonCount == b->m_uButtonCount) {
    return a->m_uTextBoxWidth * a->m_uTextBoxHeight < b->m_uTextBoxWidth * b->m_uTextBoxHeight;
  }
  return a->m_uButtonCount < b->m_uButtonCount;
}

// One parser serves both the horizontal and the vertical attribute and does not check which of
// them the word suits. Null and unknown words give centered.
KIV::int32 CZL_ZPlayerCfg::ParseAlignment(const char16_t* text) {
  if (text == nullptr) return kCentered;
  if (WStrCompareNoCase(text, u"left") == 0) return kLeft;
  if (WStrCompareNoCase(text, u"centered") == 0) return kCentered;
  if (WStrCompareNoCase(text, u"right") == 0) return kRight;
  if (WStrCompareNoCase(text, u"top") == 0) return kTop;
  if (WStrCompareNoCase(text, u"bottom") == 0) return kBottom;
  return kCentered;
}

void CZL_ZPlayerCfg::SetLogicalSize(float width, float height) {
  s_fLogicalWidth = s_fViewWidth = width;
  s_fLogicalHeight = s_fViewHeight = height;
  // A zero size gets a zero inverse instead of a division by zero; a width of 1280 gives
  // 0.00078125.
  s_fInvLogicalWidth = width != 0.0f ? 1.0f / width : 0.0f;
  s_fInvLogicalHeight = height != 0.0f ? 1.0f / height : 0.0f;
}

// Unlike the XML tags, the key must match in exact case. Null and unknown keys give 0, which
// cannot be told from a pool configured as 0.
KIV::uint16 CZL_ZPlayerCfg::GetPoolCount(const char* key) {
  if (key == nullptr) return 0;
  for (const PoolKey& k : g_poolKeys) {
    if (std::strcmp(k.narrow, key) == 0) return k.count;
  }
  return 0;
}

// The family still belongs to the map: the pointer is good until Reset or until a family of the
// same name is loaded.
const CZL_ZDialogFamily* CZL_ZPlayerCfg::FindDialogFamily(const char* name) {
  CZL_ZDialogFamily* const* family = s_families.Find(KIV::CObjectId(name));
  return family != nullptr ? *family : nullptr;
}

void CZL_ZPlayerCfg::FreeFamilies() {
  for (auto& entry : s_families) {
    // The family holds bare pointers, so its models are deleted before it.
    for (CZL_ZDialogModel* model : *entry.value) delete model;
    delete entry.value;
  }
  s_families.Free();
}

void CZL_ZPlayerCfg::Reset() {
  FreeFamilies();
  s_fMouseStandbyTime = 15.0f;
  s_bAntialiasAllowed = 1;
  SetLogicalSize(640.0f, 480.0f);
  for (PoolKey& k : g_poolKeys) k.count = k.defaultCount;
}

void CZL_ZPlayerCfg::LoadOptions(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    ZPlayerDataLog().Warning("%s cannot be opened", fileName != nullptr ? fileName : "(null)");
    return;
  }
  if (manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    CZL_XmlElement* root = doc->GetRoot();
    if (!NameIs(root, u"FlinxConfig")) ZPlayerDataLog().Warning("Are you sure that the root tag is a FlinxConfig tag?");
    // Sections are taken from last to first, so of two that set the same value, the one nearer the
    // top of the file wins: with Standby times of 10 and then 20 in two Mouse sections, 20 is
    // stored first and 10 remains.
    for (int i = root->GetChildCount() - 1; i >= 0; --i) {
      CZL_XmlElement* child = root->GetChild(i);
      if (child == nullptr || !child->IsElement()) continue;
      if (NameIs(child, u"Dialog")) {
        LoadDialogData(child);
      } else if (NameIs(child, u"Mouse")) {
        LoadMouseData(child);
      } else if (NameIs(child, u"Render")) {
        LoadRenderData(child);
      } else if (NameIs(child, u"FlashFiles")) {
        LoadFlashFilesData(child);
      } else if (NameIs(child, u"MemoryPools")) {
        LoadMemoryPoolsData(child);
      } else {
        ZPlayerDataLog().Warning("Tag not recognized inside FlinxConfig.xml");
      }
    }
  } else {
    ZPlayerDataLog().Warning("%s cannot be read", fileName);
  }
  // Reached after a failed read as well, so a document that was opened is closed on both paths.
  manager->Close(doc);
}

// The result is false when an unknown tag was met; a missing Time is logged but leaves it true.
// FadeIn and FadeOut are accepted without storing their times.
bool CZL_ZPlayerCfg::LoadMouseData(CZL_XmlElement* section) {
  bool all = true;
  for (int i = section->GetChildCount() - 1; i >= 0; --i) {
    CZL_XmlElement* child = section->GetChild(i);
    if (child == nullptr || !child->IsElement()) continue;
    const bool standby = NameIs(child, u"Standby");
    if (!standby && !NameIs(child, u"FadeIn") && !NameIs(child, u"FadeOut")) {
      ZPlayerDataLog().Warning("Cannot find field!");
      all = false;
      continue;
    }
    const char16_t* time = child->GetAttributeW(u"Time");
    if (time == nullptr) {
      ZPlayerDataLog().Warning("Cannot find value attribute!");
      continue;
    }
    if (standby) s_fMouseStandbyTime = ToFloat(time);
  }
  return all;
}

bool CZL_ZPlayerCfg::LoadRenderData(CZL_XmlElement* section) {
  bool all = true;
  for (int i = section->GetChildCount() - 1; i >= 0; --i) {
    CZL_XmlElement* child = section->GetChild(i);
    if (child == nullptr || !child->IsElement()) continue;
    if (NameIs(child, u"Antialias")) {
      const char16_t* enabled = child->GetAttributeW(u"Enabled");
      // Just the word TRUE, in any case, switches antialiasing on; a missing attribute or a value
      // such as "1" switches it off.
      s_bAntialiasAllowed = enabled != nullptr && WStrCompareNoCase(enabled, u"TRUE") == 0 ? 1 : 0;
    } else if (!NameIs(child, u"ClearColor")) {
      ZPlayerDataLog().Warning("Cannot find field!");
      all = false;
    }
  }
  return all;
}

bool CZL_ZPlayerCfg::LoadFlashFilesData(CZL_XmlElement* section) {
  bool all = true;
  for (int i = section->GetChildCount() - 1; i >= 0; --i) {
    CZL_XmlElement* child = section->GetChild(i);
    if (child == nullptr || !child->IsElement()) continue;
    if (!NameIs(child, u"LogicalSize")) {
      ZPlayerDataLog().Warning("Cannot find field!");
      all = false;
      continue;
    }
    const char16_t* width = Value(child, u"Width");
    const char16_t* height = Value(child, u"Height");
    // Width and height are taken together: when one is missing or empty, the size stays as it was.
    if (width == nullptr || height == nullptr) {
      ZPlayerDataLog().Warning("Cannot find width and/or height attributes!");
      continue;
    }
    SetLogicalSize(ToFloat(width), ToFloat(height));
  }
  return all;
}

bool CZL_ZPlayerCfg::LoadMemoryPoolsData(CZL_XmlElement* section) {
  bool all = true;
  for (int i = section->GetChildCount() - 1; i >= 0; --i) {
    CZL_XmlElement* child = section->GetChild(i);
    if (child == nullptr || !child->IsElement()) continue;
    PoolKey* key = nullptr;
    for (PoolKey& k : g_poolKeys) {
      if (NameIs(child, k.name)) key = &k;
    }
    if (key == nullptr) {
      ZPlayerDataLog().Warning("Cannot find field!");
      all = false;
      continue;
    }
    const char16_t* value = Value(child, u"Value");
    if (value == nullptr) {
      ZPlayerDataLog().Warning("Cannot find value attribute!");
      continue;
    }
    // The count keeps the low 16 bits: 70000 becomes 4464, and -1 becomes 65535.
    key->count = static_cast<KIV::uint16>(static_cast<KIV::uint32>(WStrToInt(value)) & 0xFFFF);
  }
  return all;
}

bool CZL_ZPlayerCfg::LoadDialogData(CZL_XmlElement* section) {
  // Families are read in document order, unlike the other sections, so within one Dialog section
  // the last family of a name wins.
  for (CZL_XmlElement* family = section->GetFirstChild(); family != nullptr; family = family->GetNext()) {
    if (!family->IsElement() || family->IsComment() || family->IsText()) continue;
    if (!NameIs(family, u"Family")) {
      ZPlayerDataLog().Warning("Tag Family not recognized!");
      continue;
    }
    const KIV::TString<char> name = Narrow(family->GetAttributeW(u"Name"));
    auto* models = new CZL_ZDialogFamily();
    models->Reserve(16);
    for (CZL_XmlElement* element = family->GetFirstChild(); element != nullptr; element = element->GetNext()) {
      if (!element->IsElement() || element->IsComment() || element->IsText()) continue;
      if (!NameIs(element, u"Model")) {
        ZPlayerDataLog().Warning("Tag Model not recognized!");
        continue;
      }
      const char16_t* modelName = Value(element, u"Name");
      // A model without a name ends its family: the models read before it stay.
      if (modelName == nullptr) break;
      auto* model = new CZL_ZDialogModel();
      model->m_name = Narrow(modelName);
      if (const char16_t* font = Value(element, u"MainTextFont")) {
        model->m_textFont = Narrow(font);
      } else {
        // Font, width and height are all needed for a text box: missing any one clears the flag,
        // though the values present are still stored.
        model->m_bHasTextBox = 0;
      }
      if (const char16_t* width = Value(element, u"MainTextWidth")) {
        model->m_uTextBoxWidth = WStrToUInt(width);
      } else {
        model->m_bHasTextBox = 0;
      }
      if (const char16_t* height = Value(element, u"MainTextHeight")) {
        model->m_uTextBoxHeight = WStrToUInt(height);
      } else {
        model->m_bHasTextBox = 0;
      }
      if (const char16_t* buttons = Value(element, u"NButtons")) {
        model->m_uButtonCount = WStrToUInt(buttons);
      } else {
        model->m_bHasButtonCount = 0;
      }
      if (const char16_t* h = Value(element, u"MainTextHAlign")) model->m_iHAlign = ParseAlignment(h);
      if (const char16_t* v = Value(element, u"MainTextVAlign")) model->m_iVAlign = ParseAlignment(v);
      // Room is made before the push, doubling a full array: 16 models, then 32.
      if (models->Count() == models->Capacity()) models->Reserve(std::max(16, models->Capacity() * 2));
      models->PushBack(model);
      // Sorting after each model keeps the family in order even when the loop ends early; being
      // stable, it leaves models that compare equal in document order.
      std::stable_sort(models->begin(), models->end(), &CZL_ZDialogModel::Precedes);
    }
    const KIV::CObjectId id(name.c_str());
    // A reloaded family replaces the old one under the same id, so the old models and their list
    // are freed first; pointers to them must not be kept across a load.
    if (CZL_ZDialogFamily** old = s_families.Find(id)) {
      for (CZL_ZDialogModel* model : **old) delete model;
      delete *old;
      *old = models;
    } else {
      if (s_families.IsEmpty()) s_families.Reserve(16);
      s_families.Insert(id, models);
    }
  }
  return true;
}
