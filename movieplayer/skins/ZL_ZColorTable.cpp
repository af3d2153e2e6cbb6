/*
 * Keeps named colours in an array sorted by the ids' 64-bit values, so that lookups can use a
 * binary search. Load reads the XML elements in document order, resolves each to a packed colour
 * and adds it through Set, which keeps the order that Find depends on.
 */
#include "movieplayer/skins/ZL_ZColorTable.h"

#include <cstdlib>

#include "genericlib/TextHelpers.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// The attribute as narrow text (at most 127 characters); empty when missing (the XML layer answers
// a missing attribute with an empty text).
void Narrow(CZL_XmlElement* element, const char16_t* name, char (&out)[128]) {
  out[0] = '\0';
  const char16_t* value = element->GetAttributeW(name);
  // A failed conversion may leave partial text, so the result is emptied again.
  if (value != nullptr && WStrToMultiByte(value, out, sizeof out) < 0) out[0] = '\0';
}

KIV::uint8 Channel(CZL_XmlElement* element, const char16_t* name) {
  char text[128];
  Narrow(element, name, text);
  // Keeps the low eight bits and does not clamp: "300" gives 44 and "-1" gives 255. Missing or
  // non-numeric text gives 0, so a colour without "a" has alpha 0.
  return static_cast<KIV::uint8>(std::strtol(text, nullptr, 10) & 0xFF);
}

}  // namespace

// With ids 10, 20, 30, looking for 25 moves lo to 2, then hi to 2, and returns 2, the place where
// 25 would be inserted. The result equals Count() when every id is lower.
int CZL_ZColorTable::LowerBound(const KIV::CObjectId& id) const {
  int lo = 0, hi = m_entries.Count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (m_entries[mid].id.ToUInt64() < id.ToUInt64()) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool CZL_ZColorTable::Find(const KIV::CObjectId& id, KIV::uint32* out) const {
  const int i = LowerBound(id);
  // The range test must come first, as the index may be one past the end.
  if (i >= m_entries.Count() || m_entries[i].id != id) return false;
  if (out != nullptr) *out = m_entries[i].colour;
  return true;
}

void CZL_ZColorTable::Set(const KIV::CObjectId& id, KIV::uint32 colour) {
  const int i = LowerBound(id);
  if (i < m_entries.Count() && m_entries[i].id == id) {
    m_entries[i].colour = colour;
    return;
  }
  m_entries.Insert(i, Entry{id, colour});
}

void CZL_ZColorTable::CopyColor(const KIV::CObjectId& target, const KIV::CObjectId& source) {
  KIV::uint32 colour = 0;
  if (Find(source, &colour)) Set(target, colour);
}

bool CZL_ZColorTable::Load(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    ZPlayerDataLog().Warning("the colour table %s cannot be opened", fileName != nullptr ? fileName : "(null)");
    return false;
  }
  const bool read = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  if (!read) {
    ZPlayerDataLog().Warning("the colour table %s cannot be read", fileName);
    manager->Close(doc);
    return false;
  }
  int added = 0;
  CZL_XmlElement* root = doc->GetRoot();
  // The limit counts colours added, so skipped duplicates do not use it up.
  for (int i = 0; i < root->GetChildCount() && added < kMaxColorsPerLoad; ++i) {
    CZL_XmlElement* element = root->GetChild(i);
    if (element == nullptr || !element->IsElement()) continue;
    char name[128];
    Narrow(element, u"Name", name);
    const KIV::CObjectId id(name);
    // A template that names no colour defined before is transparent black.
    KIV::uint32 colour = 0;
    char templateName[128];
    Narrow(element, u"Template", templateName);
    if (templateName[0] != '\0') {
      // Only colours already in the table can serve as templates, so a template must stand earlier
      // in the file or come from before this load. The value is copied; later changes to the
      // template do not follow.
      if (!Find(KIV::CObjectId(templateName), &colour)) {
        ZPlayerDataLog().Warning("%s: the colour %s names the unknown template %s", fileName, name, templateName);
      }
    } else {
      colour = MakeColor(Channel(element, u"r"), Channel(element, u"g"), Channel(element, u"b"), Channel(element, u"a"));
    }
    if (Find(id, nullptr)) continue;
    Set(id, colour);
    ++added;
  }
  manager->Close(doc);
  ZPlayerDataLog().Info("%s: %d colours", fileName, added);
  return true;
}
