// The text entry resolver: fixed and bound parameters of its label's localised text, the parameter
// forms of each bound type, and its entry in the metadata registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "genericlib/properties/PropertiesRegister.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "widgets/behaviours/TextEntryResolver.h"
#include "widgets/controls/Label.h"
#include "widgets/dataview/WrappedProperty.h"

namespace text_entry_resolver_tests {

using Widgets::TextEntryResolver;

std::u16string Param(const TextLib::TextEntry& entry, const char16_t* name) {
  for (const TextLib::TextEntry::Param& p : entry.GetParams()) {
    if (std::u16string(p.name.c_str()) == name) return p.value.text.c_str();
  }
  return u"<none>";
}

TextEntryResolver::Parameters Items(std::initializer_list<const char*> items) {
  TextEntryResolver::Parameters list;
  for (const char* item : items) list.PushBack(item);
  return list;
}

struct LabelFixture {
  LabelFixture() {
    EXPECT_TRUE(label.AddChild(resolver));
    resolver->SetTextEntry(TextLib::TextEntry::FromKey("SHOP_PRICE", 0));
  }
  const TextLib::TextEntry& Shown() { return label.GetText(); }
  Widgets::Label label{"TXT_price", nullptr};
  TextEntryResolver* resolver = new TextEntryResolver("Price", nullptr);
};

TEST(TextEntryResolverTest, AFixedValueGivenAgainReplacesTheFirst) {
  LabelFixture f;
  f.resolver->AddParameter(Items({"Count", "5"}));
  f.resolver->AddParameter(Items({"Count", "6"}));
  f.resolver->AddParameter(Items({"Lone"}));                           // one item: ignored
  f.resolver->AddParameter(Items({"Kind", "Gold", "String"}));         // a literal of type String
  f.resolver->AddParameter(Items({"Other", "Gold", "Float"}));         // neither binding nor fixed type
  EXPECT_EQ(Param(f.Shown(), u"Count"), u"6");
  EXPECT_EQ(Param(f.Shown(), u"Kind"), u"Gold");
  EXPECT_EQ(Param(f.Shown(), u"Other"), u"<none>");
  EXPECT_EQ(Param(f.Shown(), u"Lone"), u"<none>");
  EXPECT_EQ(f.Shown().GetKey(), CObjectId("SHOP_PRICE"));
}

TEST(TextEntryResolverTest, NothingIsShownWithoutAKeyOrWithoutALabel) {
  Widgets::Label label("TXT", nullptr);
  auto* resolver = new TextEntryResolver("R", nullptr);
  ASSERT_TRUE(label.AddChild(resolver));
  resolver->AddParameter(Items({"Count", "5"}));
  EXPECT_EQ(Param(label.GetText(), u"Count"), u"<none>") << "no key yet";
  resolver->SetEnabled(false);
  resolver->SetTextEntry(TextLib::TextEntry::FromKey("KEY", 0));
  EXPECT_EQ(Param(resolver->GetTextEntry(), u"Count"), u"5") << "resolved all the same";
  EXPECT_EQ(Param(label.GetText(), u"Count"), u"<none>");
  EXPECT_TRUE(resolver->HandleAction(CObjectId("ANY"), Widgets::Behaviour::NoValue(), CObjectId()))
      << "actions stop at the resolver";
}

TEST(TextEntryResolverTest, BoundParametersShowTheirValueInTheFormOfTheirType) {
  LabelFixture f;
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"Pi", "real"}, {"N", "int"}, {"U", "uint"}, {"P", "pstring"}, {"D", "dynstring"}, {"E", "textentry"}};
  for (const Case& c : cases) f.resolver->AddParameter(Items({c.name, "{Shop/Value}", c.type}));
  f.resolver->AddParameter(Items({"X", "{Shop/Value}", "double"}));  // no such parameter type
  EXPECT_EQ(f.resolver->GetBoundParameterCount(), 6);
  const auto deliver = [&f](const char* name, Widgets::DataView::IModel&& model) {
    auto* property = dynamic_cast<Widgets::DataView::UIGenericInterfaceProperty*>(f.resolver->FindChildElementByName(name));
    ASSERT_NE(property, nullptr) << name;
    model.SetChanged(true);
    property->OnModelChanged(&model);
  };
  deliver("Pi", Widgets::DataView::WrappedProperty<float>(3.14159f));
  deliver("N", Widgets::DataView::WrappedProperty<int>(-7));
  deliver("U", Widgets::DataView::WrappedProperty<unsigned int>(4000000000u));
  deliver("P", Widgets::DataView::WrappedProperty<const char*>("Rider"));
  deliver("D", Widgets::DataView::WrappedProperty<KIV::TString<char>>(KIV::TString<char>("Dyn")));
  EXPECT_EQ(Param(f.Shown(), u"Pi"), u"3.1");
  EXPECT_EQ(Param(f.Shown(), u"N"), u"-7");
  EXPECT_EQ(Param(f.Shown(), u"U"), u"4000000000");
  EXPECT_EQ(Param(f.Shown(), u"P"), u"Rider");
  EXPECT_EQ(Param(f.Shown(), u"D"), u"Dyn");
  // A null text keeps the parameter as it was.
  auto* pstring = dynamic_cast<Widgets::DataView::UIInterfaceProperty<const char*>*>(f.resolver->FindChildElementByName("P"));
  ASSERT_NE(pstring, nullptr);
  pstring->Set(nullptr);
  EXPECT_EQ(Param(f.Shown(), u"P"), u"Rider");
  // Declaring a parameter again resolves with the values held.
  f.resolver->AddParameter(Items({"Count", "2"}));
  EXPECT_EQ(Param(f.Shown(), u"Pi"), u"3.1");
  // The text entry keyword in any case; a parameter that never received a value sets nothing.
  EXPECT_NE(f.resolver->FindChildElementByName("E"), nullptr);
  EXPECT_EQ(Param(f.Shown(), u"E"), u"<none>");
}

// The three-item forms: a data request between dollars and a model path between braces bind a
// parameter of the named type; "TextEntry" (any case) and "String" fix a text; other kinds nothing.
TEST(TextEntryResolverTest, ParameterFormsBindOrFixTheirValue) {
  LabelFixture f;
  f.resolver->AddParameter(Items({"cur", "$Race.Rider$", "int"}));
  f.resolver->AddParameter(Items({"max", "{Race/Riders}", "uint"}));
  f.resolver->AddParameter(Items({"bad", "$Race.Rider$", "vector"}));
  EXPECT_EQ(f.resolver->GetBoundParameterCount(), 2);
  EXPECT_NE(f.resolver->FindChildElementByName("cur"), nullptr);
  EXPECT_NE(f.resolver->FindChildElementByName("max"), nullptr);
  EXPECT_EQ(f.resolver->FindChildElementByName("bad"), nullptr);
  f.resolver->AddParameter(Items({"who", "NO_SUCH_KEY", "textentry"}));
  EXPECT_NE(f.resolver->FindFixedParameter("who"), nullptr) << "a localised text, empty without a dictionary";
  f.resolver->AddParameter(Items({"lit", "as is", "String"}));
  EXPECT_EQ(Param(f.Shown(), u"lit"), u"as is");
  f.resolver->AddParameter(Items({"none", "as is", "string"}));
  EXPECT_EQ(f.resolver->FindFixedParameter("none"), nullptr) << "\"String\" is compared with case";
  auto* cur = dynamic_cast<Widgets::DataView::UIGenericInterfaceProperty*>(f.resolver->FindChildElementByName("max"));
  Widgets::DataView::WrappedProperty<unsigned int> riders(12u);
  riders.SetChanged(true);
  cur->OnModelChanged(&riders);
  EXPECT_EQ(Param(f.Shown(), u"max"), u"12");
}

// The model a value came from may be destroyed, or a converted read's shared result overwritten by a
// later read: the parameter keeps the last value received and applies it again unchanged.
TEST(TextEntryResolverTest, ABoundParameterKeepsItsLastValuePastItsModel) {
  LabelFixture f;
  f.resolver->AddParameter(Items({"Lap", "{Race/Lap}", "int"}));
  f.resolver->AddParameter(Items({"Name", "{Race/Name}", "pstring"}));
  auto* lap = dynamic_cast<Widgets::DataView::UIGenericInterfaceProperty*>(f.resolver->FindChildElementByName("Lap"));
  auto* name = dynamic_cast<Widgets::DataView::UIGenericInterfaceProperty*>(f.resolver->FindChildElementByName("Name"));
  ASSERT_NE(lap, nullptr);
  ASSERT_NE(name, nullptr);
  {
    Widgets::DataView::WrappedProperty<int> model(3);
    model.SetChanged(true);
    lap->OnModelChanged(&model);
    std::string text = "Ada";
    Widgets::DataView::WrappedProperty<const char*> owner(text.c_str());
    owner.SetChanged(true);
    name->OnModelChanged(&owner);
    text.assign("Zed");
  }
  f.resolver->Resolve();
  EXPECT_EQ(Param(f.Shown(), u"Lap"), u"3");
  EXPECT_EQ(Param(f.Shown(), u"Name"), u"Ada");
}

// A reflected value equal to the one held is not applied again; for a text pointer only the same
// pointer counts as equal.
TEST(TextEntryResolverTest, AnEqualReflectedValueIsNotAppliedAgain) {
  struct Sink : Widgets::DataView::ITextEntryParameterSink {
    int calls = 0;
    void SetParameter(const Name&, int) override { ++calls; }
    void SetParameter(const Name&, unsigned int) override { ++calls; }
    void SetParameter(const Name&, float) override { ++calls; }
    void SetParameter(const Name&, const char*) override { ++calls; }
    void SetParameter(const Name&, const KIV::TString<char>&) override { ++calls; }
    void SetParameter(const Name&, const TextLib::TextEntry&) override { ++calls; }
  };
  Sink sink;
  Widgets::DataView::UITextEntryResolverProperty<int> number("N", KIV::TString<char>("N"), &sink);
  number.Apply();
  EXPECT_EQ(sink.calls, 0) << "no value yet";
  int reflected = 4;
  const auto assign = [](Widgets::DataView::IModelBinder& p, const void* address) {
    KIV::MetadataQueryResult result;
    result.Add(const_cast<void*>(address));
    p.AssignFromMetadata(result);
  };
  assign(number, &reflected);
  assign(number, &reflected);
  EXPECT_EQ(sink.calls, 1);
  reflected = 5;
  assign(number, &reflected);
  EXPECT_EQ(sink.calls, 2);

  Sink texts;
  Widgets::DataView::UITextEntryResolverProperty<const char*> text("T", &texts);
  const char* first = "same";
  const std::string copy = "same";
  const char* second = copy.c_str();
  assign(text, &first);
  assign(text, &first);
  EXPECT_EQ(texts.calls, 1) << "the same pointer";
  assign(text, &second);
  EXPECT_EQ(texts.calls, 2) << "equal text at another address";
}

TEST(TextEntryResolverTest, TheRegistryPathSkipsUnnamedAncestorsAndItsTextIsTheEntry) {
  auto shop = std::make_unique<Widgets::Label>("Shop", nullptr);
  auto* unnamed = new Widgets::Label("", nullptr);
  ASSERT_TRUE(shop->AddChild(unnamed));
  auto* resolver = new TextEntryResolver("Price", nullptr);
  ASSERT_TRUE(unnamed->AddChild(resolver));
  resolver->SetTextEntry(TextLib::TextEntry::FromKey("SHOP_PRICE", 0));
  resolver->AddParameter(Items({"Count", "5"}));
  resolver->Refresh();
  EXPECT_EQ(std::string(resolver->GetRegistryPath().c_str()), "ZiduDI.Shop.Price");
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("ZiduDI.Shop.Price");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->m_pClass, TextEntryResolver::GetMetadata());
  const KIV::Metadata::Property* text = entry->m_pClass->GetProperty("Text");
  ASSERT_NE(text, nullptr);
  const auto* shown = static_cast<const TextLib::TextEntry*>(text->GetDataPtr(entry->m_pObject, 0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetKey(), CObjectId("SHOP_PRICE"));
  EXPECT_EQ(Param(*shown, u"Count"), u"5");
  shop.reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("ZiduDI.Shop.Price"), nullptr) << "the entry goes with the resolver";
}

TEST(TextEntryResolverTest, DescriptorKeysThroughTheRegister) {
  LabelFixture f;
  CPropertiesRegister r;
  TextEntryResolver::RegisterProperties(r);
  Widgets::Plugin* root = f.resolver;
  const CObjectId c = Widgets::TextEntryResolverClassId().GetId();
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("Parameter"), "Laps,3"));
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("TextEntry"), "LAPS_LEFT"));
  EXPECT_EQ(f.Shown().GetKey(), CObjectId("LAPS_LEFT"));
  EXPECT_EQ(Param(f.Shown(), u"Laps"), u"3");
}

}  // namespace text_entry_resolver_tests
