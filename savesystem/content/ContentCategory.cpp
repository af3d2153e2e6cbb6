/*
 * Builds content categories from their XML elements. The disc and save versions of LoadConfig
 * first run the base version, which fills the key, item class and pool sizes, then walk the same
 * children again for the elements of their own kind. Text passes through the ContentConfig
 * helpers, which narrow it into a fixed buffer before it is stored or made into an identifier.
 * Elements with other names are skipped, and a missing one leaves its field as it was.
 */
#include "savesystem/content/ContentCategory.h"

#include "db/XmlColumns.h"
#include "genericlib/TextHelpers.h"
#include "savesystem/layer/ConfigReaders.h"
#include "xmllib/ZL_XmlDoc.h"

namespace ContentConfig {

// The buffer must have room for maxLength + 1 characters, since the terminator follows the last
// one copied: with maxLength 15, a text of 20 characters fills out[0] to out[14] and the
// terminator goes to out[15]. A null text gives an empty string, and characters from 0x100 up
// become '?'.
void ReadText(char* out, int maxLength, const char16_t* text) {
  int length = 0;
  for (; text != nullptr && length < maxLength && text[length] != 0; ++length) {
    const char16_t c = text[length];
    out[length] = c < 0x100 ? static_cast<char>(c) : '?';
  }
  out[length] = '\0';
}

const char16_t* AttributeOf(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || !element->HasAttribute(name)) return nullptr;
  return element->GetAttributeW(name);
}

// Only the first 63 characters count: two longer texts that differ after them give the same
// identifier, as do texts that differ only in characters narrowed to '?'.
CObjectId IdOf(const char16_t* text) {
  char narrow[64];
  ReadText(narrow, 63, text);
  return CObjectId(narrow);
}

bool IsNamed(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || !element->IsElement()) return false;
  const char16_t* tag = element->GetNameW();
  return tag != nullptr && WStrCompare(tag, name) == 0;
}

}  // namespace ContentConfig

namespace {

using ContentConfig::IsNamed;

// The element's text as an identifier (the empty identifier for an element without text).
CObjectId ContentCategoryTextId(CZL_XmlElement* element) { return ContentConfig::IdOf(SaveSystem::ElementText(element)); }

// Decimal digits as an unsigned 64-bit number; 0 for none, the largest value when it overflows.
KIV::uint64 ContentCategoryParseSize(const char16_t* text) {
  KIV::uint64 value = 0;
  // Parsing ends at the first character that is not a digit, so "12KB" gives 12 and a leading
  // space gives 0.
  for (; text != nullptr && *text >= u'0' && *text <= u'9'; ++text) {
    const KIV::uint64 digit = static_cast<KIV::uint64>(*text - u'0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, digit 5 passes and gives exactly the largest value,
    // 18446744073709551615; digit 6 lowers the limit to 1844674407370955160, so the function
    // returns the largest value here.
    if (value > (~KIV::uint64(0) - digit) / 10) return ~KIV::uint64(0);
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ContentCategory::~ContentCategory() = default;

void ContentCategory::LoadConfig(CZL_XmlElement* element) {
  m_Key = ContentConfig::IdOf(ContentConfig::AttributeOf(element, u"key"));
  m_ContentClassId = ContentConfig::IdOf(ContentConfig::AttributeOf(element, u"content"));
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    if (!IsNamed(child, u"PoolConfig")) return;
    DB::ForEachChild(child, [this](CZL_XmlElement* value) {
      if (IsNamed(value, u"WindowSize")) m_iWindowSize = value->GetInt(m_iWindowSize);
      else if (IsNamed(value, u"StepSize")) m_iStepSize = value->GetInt(m_iStepSize);
      else if (IsNamed(value, u"BackwardBuffer")) m_iBackwardBuffer = value->GetInt(m_iBackwardBuffer);
      else if (IsNamed(value, u"ForwardBuffer")) m_iForwardBuffer = value->GetInt(m_iForwardBuffer);
    });
  });
}

DiscCategory::~DiscCategory() {
  m_ExtensionFilters.Free();
  m_NameFilters.Free();
}

void DiscCategory::LoadConfig(CZL_XmlElement* element) {
  ContentCategory::LoadConfig(element);
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    char text[64];
    if (IsNamed(child, u"Folder")) {
      ContentConfig::ReadText(text, 63, SaveSystem::ElementText(child));
      m_Folder = text;
    } else if (IsNamed(child, u"ExtensionFilter")) {
      // 15 characters and the terminator fill the 16 of ExtensionText. Repeated filter elements
      // add up in the array, while a repeated Folder replaces the earlier one.
      ContentConfig::ReadText(text, 15, SaveSystem::ElementText(child));
      m_ExtensionFilters.PushBack(ExtensionText(text));
    } else if (IsNamed(child, u"NameFilter")) {
      ContentConfig::ReadText(text, 63, SaveSystem::ElementText(child));
      m_NameFilters.PushBack(NameText(text));
    } else if (IsNamed(child, u"Recursive")) {
      m_bRecursive = child->GetBool(m_bRecursive);
    }
  });
}

const CObjectId SaveCategory::kTypeString("String");
const CObjectId SaveCategory::kTypeWString("WString");
const CObjectId SaveCategory::kTypeRawBuffer("RawBuffer");
const CObjectId SaveCategory::kTypeMetadata("Metadata");

SaveCategory::~SaveCategory() {
  m_HeaderStructure.Free();
  m_BodyStructure.Free();
}

void SaveCategory::LoadConfig(CZL_XmlElement* element) {
  ContentCategory::LoadConfig(element);
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    if (IsNamed(child, u"PackageId")) {
      m_PackageId = ContentCategoryTextId(child);
    } else if (IsNamed(child, u"HeaderStructure")) {
      DB::ForEachChild(child, [this](CZL_XmlElement* item) {
        // The map serves as a set: the stored value is true for every entry, and a repeated Id
        // stays one entry.
        if (IsNamed(item, u"Item")) m_HeaderStructure.InsertOrAssign(ContentConfig::IdOf(ContentConfig::AttributeOf(item, u"Id")), true);
      });
    } else if (IsNamed(child, u"BodyStructure")) {
      DB::ForEachChild(child, [this](CZL_XmlElement* item) {
        if (!IsNamed(item, u"Item")) return;
        BodyItem body;
        const CObjectId id = ContentConfig::IdOf(ContentConfig::AttributeOf(item, u"Id"));
        body.m_TypeId = ContentConfig::IdOf(ContentConfig::AttributeOf(item, u"Type"));
        if (const char16_t* custom = ContentConfig::AttributeOf(item, u"CustomType")) body.m_CustomTypeId = ContentConfig::IdOf(custom);
        body.m_uiMaxSize = ContentCategoryParseSize(ContentConfig::AttributeOf(item, u"MaxSize"));
        // A later item with the same Id replaces the earlier one whole; their types and size
        // limits are not merged.
        m_BodyStructure.InsertOrAssign(id, body);
      });
    } else if (IsNamed(child, u"EnumBehaviourFlow")) {
      m_EnumFlow = ContentCategoryTextId(child);
    } else if (IsNamed(child, u"LoadBehaviourFlow")) {
      m_LoadFlow = ContentCategoryTextId(child);
    } else if (IsNamed(child, u"CountBehaviourFlow")) {
      m_CountFlow = ContentCategoryTextId(child);
    } else if (IsNamed(child, u"DeleteBehaviourFlow")) {
      m_DeleteFlow = ContentCategoryTextId(child);
    }
  });
}
