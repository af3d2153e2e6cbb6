#pragma once
// Categories of the content browser: what one source lists under one key, as the configuration file
// "Data/ContentBrowser.xml" describes it.
//   ContentCategory  key, item class and the pool configuration of the menus that show it;
//   DiscCategory     a folder and the filters its files must pass;
//   SaveCategory     a save package, the save files of its header and body, and the four flows.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace ContentConfig {
// The element's text (or an attribute's) narrowed to at most maxLength characters; "" when absent.
void ReadText(char* out, int maxLength, const char16_t* text);
const char16_t* AttributeOf(CZL_XmlElement* element, const char16_t* name);
// KIV::Hash64 of the text narrowed to 63 characters (the empty identifier for none).
CObjectId IdOf(const char16_t* text);
// The element's name equals name exactly.
bool IsNamed(CZL_XmlElement* element, const char16_t* name);
}  // namespace ContentConfig

class ContentCategory {
 public:
  ContentCategory() = default;
  ContentCategory(const ContentCategory&) = delete;
  ContentCategory& operator=(const ContentCategory&) = delete;
  virtual ~ContentCategory();
  // The attributes "key" and "content", then the pool configuration; the kinds read their own
  // children after it.
  virtual void LoadConfig(CZL_XmlElement* element);

  CObjectId m_Key;
  CObjectId m_ContentClassId;
  KIV::int32 m_iWindowSize = 0;
  KIV::int32 m_iStepSize = 0;
  KIV::int32 m_iBackwardBuffer = 0;
  KIV::int32 m_iForwardBuffer = 0;
};

class DiscCategory : public ContentCategory {
 public:
  using FolderText = KIV::TString<char, KIV::FixedArray<char, 64>>;
  using ExtensionText = KIV::TString<char, KIV::FixedArray<char, 16>>;
  using NameText = KIV::TString<char, KIV::FixedArray<char, 64>>;

  ~DiscCategory() override;
  void LoadConfig(CZL_XmlElement* element) override;

  FolderText m_Folder;
  KIV::CGrowableArray<ExtensionText> m_ExtensionFilters;
  KIV::CGrowableArray<NameText> m_NameFilters;
  bool m_bRecursive = false;
};

class SaveCategory : public ContentCategory {
 public:
  // The kinds of body item a load can fill.
  static const CObjectId kTypeString;
  static const CObjectId kTypeWString;
  static const CObjectId kTypeRawBuffer;
  static const CObjectId kTypeMetadata;

  struct BodyItem {
    CObjectId m_TypeId;
    CObjectId m_CustomTypeId;
    KIV::uint64 m_uiMaxSize = 0;
  };

  ~SaveCategory() override;
  void LoadConfig(CZL_XmlElement* element) override;

  CObjectId m_PackageId;
  KIV::MapArray<CObjectId, bool, CObjectIdLess> m_HeaderStructure;
  KIV::MapArray<CObjectId, BodyItem, CObjectIdLess> m_BodyStructure;
  CObjectId m_EnumFlow;
  CObjectId m_LoadFlow;
  CObjectId m_CountFlow;
  CObjectId m_DeleteFlow;
};
