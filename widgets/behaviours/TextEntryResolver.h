#pragma once
// TextEntryResolver: fills the named parameters of a localised text ("TextEntry") and shows it in its
// label. A parameter is fixed (a literal, or another localised text) or bound to game data ("$request$"
// or "{model/path}"), and the label is rewritten whenever a bound value arrives. At each refresh the
// resolver publishes itself in the metadata registry as "ZiduDI.<ancestors>.<name>", class
// "TextEntryResolver" with the property "Text".
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/dataview/UITextEntryResolverProperty.h"

class CPropertiesRegister;

namespace KIV::Metadata {
class Class;
}

namespace Widgets {

const ClassID& TextEntryResolverClassId();

class TextEntryResolver : public TBehaviour<Label>, public DataView::ITextEntryParameterSink {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<256>;

  TextEntryResolver(const char* name, View* ownerView);
  ~TextEntryResolver() override;

  const ClassID& GetClassID() const override { return TextEntryResolverClassId(); }
  static KIV::Metadata::Class* GetMetadata();

  // Takes every action: none goes on to the label's later behaviours.
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return true; }
  // Publishes the resolver under its path, then refreshes the child plug-ins.
  void Refresh() override;

  void SetTextEntry(const TextLib::TextEntry& entry);
  const TextLib::TextEntry& GetTextEntry() const { return m_text; }
  // Fixed parameters in name order, then the bound ones in declaration order; then the label shows it.
  void Resolve();
  // (name, value) or (name, source, type); fewer than two items are ignored.
  void AddParameter(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);

  const Text& GetRegistryPath() const { return m_registryPath; }
  int GetBoundParameterCount() const { return m_bound.Count(); }
  const Text* FindFixedParameter(const char* name) const;

  // The parameter setters of the bound parameters.
  void SetParameter(const Name& name, int value) override;
  void SetParameter(const Name& name, unsigned int value) override;
  void SetParameter(const Name& name, float value) override;
  void SetParameter(const Name& name, const char* value) override;
  void SetParameter(const Name& name, const KIV::TString<char>& value) override;
  void SetParameter(const Name& name, const TextLib::TextEntry& value) override;

 private:
  struct TextLess {
    bool operator()(const Text& a, const Text& b) const;
  };
  // The bound parameter of a type name ("int", "uint", "real", "pstring", "dynstring", "TextEntry");
  // null for any other.
  DataView::ITextEntryResolverProperty* CreateParameter(const char* type, const char* name);
  bool AddFixed(const char* name, const char* value);
  void Show();

  KIV::MapArray<Text, Text, TextLess> m_fixed;
  DataView::UIComplexProperty<TextLib::TextEntry> m_textEntry{"TextEntry"};
  KIV::CGrowableArray<DataView::ITextEntryResolverProperty*> m_bound;
  TextLib::TextEntry m_text;
  Text m_registryPath;
};

}  // namespace Widgets
