#pragma once
// The walk of the XML fuzz targets: every element of a tree, every getter asked, so that a value that
// runs off its image or its buffer is caught by the sanitizers.
#include <vector>

#include "xmllib/ZL_XmlDoc.h"

inline void XmlFuzzWalk(CZL_XmlElement* root) {
  std::vector<CZL_XmlElement*> pending{root};
  char16_t buffer[16];
  while (!pending.empty()) {
    CZL_XmlElement* e = pending.back();
    pending.pop_back();
    e->GetNameW();
    e->GetNameW(buffer, sizeof buffer);
    e->GetTextW();
    e->GetTextW(buffer, sizeof buffer);
    e->GetCommentW();
    e->GetStringW(buffer, 16);
    e->GetTextLength();
    e->GetInt(0);
    e->GetFloat(0.0f);
    KIV::uint32 color = 0;
    e->GetColor(&color);
    e->HasAttribute(u"a");
    e->GetAttributeW(u"a");
    for (int i = 0; i < e->GetAttributeCount(); ++i) {
      const char16_t* name = e->GetAttributeName(i);
      e->GetAttributeW(name, buffer, sizeof buffer);
    }
    e->FindChild(u"text");
    for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) pending.push_back(c);
  }
}
