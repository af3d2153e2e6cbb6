#pragma once
// The resolvers of the career news' text parameters: one object per text-parameter record (the
// record's key is its id, its Resolver names the class). Each puts one value into a news text under
// the placeholder name, the record's Value_Val, and leaves it unset when a module or record on the way
// is missing. Modules are found through the module handler the text-news manager hands on.
#include "career/TextNews.h"
#include "genericlib/text/TextEntry.h"

class IMyZEProfile;

namespace TextNews {

class BaseParameterResolver : public IParameterResolver {
 public:
  explicit BaseParameterResolver(const CObjectId& id) : m_Id(id) {}
  const CObjectId& GetId() const override { return m_Id; }
  void Init(const IDataProxy* proxy) override { m_pProxy = proxy; }
  void SetModuleHandler(IModuleHandler* handler) override { m_pModuleHandler = handler; }

 protected:
  CObjectId m_Id;
  IModuleHandler* m_pModuleHandler = nullptr;
  const IDataProxy* m_pProxy = nullptr;
};

// The readings of the placeholder text (empty without proxy or record).
class CareerParameterResolver : public BaseParameterResolver {
 public:
  using BaseParameterResolver::BaseParameterResolver;

  const char* GetPlaceholder() const;
  // The whole placeholder as the parameter's name.
  TextLib::TextEntry::ParamName GetPlaceholderName() const;
  // Its third character: 1 is "MX1", 2 "MX2"; anything else, and a shorter text, the null id.
  CObjectId GetCategory() const;
  // The number after its first "_R", less one (the race from 0); 0 without "_R".
  KIV::int32 GetRace() const;
  // Its last two characters as a number, less one (the position from 0); 0 for a shorter text.
  KIV::int32 GetPosition() const;

 protected:
  // The profile module of the handler, null without either.
  IMyZEProfile* FindProfile() const;
  void SetText(TextLib::TextEntry& text, const TextLib::TextEntry& value) const;
  void SetText(TextLib::TextEntry& text, const char16_t* value) const;
};

class PlayerName : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

class PlayerSurname : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

// The personal manager the profile names, from the database's personal managers.
class PersonalManagerName : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

class PersonalManagerSurname : public CareerParameterResolver {
 public:
  using CareerParameterResolver::CareerParameterResolver;
  void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) override;
};

// The classes a text-parameter record's Resolver can name, each with the creator that makes it
// (through the engine allocator) for a record's key.
struct ParameterResolverClass {
  const char* name;
  IParameterResolver* (*create)(const CObjectId& key);
};
const ParameterResolverClass* GetParameterResolverClasses(int& count);

}  // namespace TextNews
