#include "career/ParameterResolvers.h"

#include <cstdlib>
#include <cstring>

#include "db/ProfileLookups.h"
#include "db/records/ProfileRecords.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/modules/IModule.h"
#include "modules/ModuleInterfaces.h"

namespace TextNews {

namespace {

template <class T>
IParameterResolver* CreateResolver(const CObjectId& key) {
  return MemNew<T>(key);
}

const DB::PersonalManager* ProfileManager(const IMyZEProfile* profile) {
  return profile != nullptr ? DB::FindPersonalManager(profile->GetRiderManager()) : nullptr;
}

}  // namespace

// ---- the placeholder

const char* CareerParameterResolver::GetPlaceholder() const {
  const char* value = m_pProxy != nullptr ? m_pProxy->GetParameterValue(m_Id) : nullptr;
  return value != nullptr ? value : "";
}

TextLib::TextEntry::ParamName CareerParameterResolver::GetPlaceholderName() const {
  return TextLib::TextEntry::ParamName(KIV::TString<char16_t>::FromNarrow(GetPlaceholder()));
}

CObjectId CareerParameterResolver::GetCategory() const {
  const char* value = GetPlaceholder();
  if (std::strlen(value) <= 2) return CObjectId();
  if (value[2] == '1') return CObjectId("MX1");
  if (value[2] == '2') return CObjectId("MX2");
  return CObjectId();
}

KIV::int32 CareerParameterResolver::GetRace() const {
  const char* race = std::strstr(GetPlaceholder(), "_R");
  return race != nullptr ? static_cast<KIV::int32>(std::strtol(race + 2, nullptr, 10)) - 1 : 0;
}

KIV::int32 CareerParameterResolver::GetPosition() const {
  const char* value = GetPlaceholder();
  const size_t length = std::strlen(value);
  if (length < 2) return 0;
  const char digits[3] = {value[length - 2], value[length - 1], '\0'};
  return static_cast<KIV::int32>(std::strtol(digits, nullptr, 10)) - 1;
}

IMyZEProfile* CareerParameterResolver::FindProfile() const {
  IModule* found = m_pModuleHandler != nullptr ? m_pModuleHandler->FindModule(IMyZEProfile::s_ClassID) : nullptr;
  return found != nullptr && found->GetClassID().IsA(IMyZEProfile::s_ClassID) ? static_cast<IMyZEProfile*>(found)
                                                                              : nullptr;
}

void CareerParameterResolver::SetText(TextLib::TextEntry& text, const TextLib::TextEntry& value) const {
  text.SetParamEntry(GetPlaceholderName(), value);
}

void CareerParameterResolver::SetText(TextLib::TextEntry& text, const char16_t* value) const {
  if (value == nullptr) return;
  TextLib::TextEntry literal;
  literal.SetLiteral(value);
  SetText(text, literal);
}

// ---- the player and his manager

void PlayerName::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const IMyZEProfile* profile = FindProfile()) SetText(text, profile->GetRiderName());
}

void PlayerSurname::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const IMyZEProfile* profile = FindProfile()) SetText(text, profile->GetRiderSurname());
}

void PersonalManagerName::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const DB::PersonalManager* manager = ProfileManager(FindProfile())) SetText(text, manager->m_Name);
}

void PersonalManagerSurname::Resolve(KIV::int32 /*eventIndex*/, TextLib::TextEntry& text) {
  if (const DB::PersonalManager* manager = ProfileManager(FindProfile())) SetText(text, manager->m_Surname);
}

// ---- the classes by name

const ParameterResolverClass* GetParameterResolverClasses(int& count) {
  static const ParameterResolverClass s_classes[] = {
      {"PlayerName", &CreateResolver<PlayerName>},
      {"PlayerSurname", &CreateResolver<PlayerSurname>},
      {"PersonalManagerName", &CreateResolver<PersonalManagerName>},
      {"PersonalManagerSurname", &CreateResolver<PersonalManagerSurname>},
  };
  count = static_cast<int>(sizeof(s_classes) / sizeof(s_classes[0]));
  return s_classes;
}

}  // namespace TextNews
