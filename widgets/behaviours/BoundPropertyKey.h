#pragma once
// A descriptor key of a plug-in class that sets the plug-in's own bound property of that name from
// the key's text (the property parses it in its own type and runs its setter).
#include <initializer_list>

#include "genericlib/properties/PropertiesRegister.h"
#include "genericlib/properties/SetFunctor.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"

namespace Widgets {

class BoundPropertyKey : public GSetFunctor {
 public:
  explicit BoundPropertyKey(const char* name) : m_name(name) {}
  void operator()(const char* text) override {
    if (m_target != nullptr) SetPropertyFromText(m_target, m_name.c_str(), text);
  }
  // The page factory hands plug-ins over as Plugin.
  void SetTargetObject(void* object) override { m_target = static_cast<Plugin*>(object); }
  GSetFunctor* Clone() const override {
    BoundPropertyKey* copy = NewSetFunctor<BoundPropertyKey>(m_name.c_str());
    if (copy != nullptr) copy->m_target = m_target;
    return copy;
  }

 private:
  KIV::TString<char> m_name;
  Plugin* m_target = nullptr;
};

struct BoundKey {
  const char* name;
  const char* defaultText;
};

inline void RegisterBoundPropertyKeys(CPropertiesRegister& r, const ClassID& classId, std::initializer_list<BoundKey> keys) {
  for (const BoundKey& key : keys) {
    if (auto* functor = NewSetFunctor<BoundPropertyKey>(key.name)) r.InsertProperty(classId.GetId(), key.name, functor, key.defaultText);
  }
}

}  // namespace Widgets
