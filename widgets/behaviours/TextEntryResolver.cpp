/*
 * Holds one text entry, writes parameter values into it and passes the whole entry to the label
 * found as target 0. SetTextEntry and AddParameter are reached through the descriptor keys set up
 * in RegisterProperties. Fixed texts are kept in a map and bound parameters in an owning list, so
 * both can be written again when the entry is replaced. The keys may come in either order, because
 * setting the entry and adding a fixed text both run Resolve, which does nothing while the entry
 * has no key.
 */
#include "widgets/behaviours/TextEntryResolver.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/dataview/BindingText.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

using ParamName = TextLib::TextEntry::ParamName;
using ParamText = TextLib::TextEntry::ParamText;

ParamName WideName(const KIV::TString<char>& name) {
  ParamName wide;
  wide.AssignUtf8(name.c_str());
  return wide;
}
ParamText WideText(const char* text) {
  ParamText wide;
  wide.AssignUtf8(text != nullptr ? text : "");
  return wide;
}

// Folds only the ASCII letters A to Z. The last comparison is true only if both strings end
// together, so "Text" does not match "TextEntry".
bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Two "$", or a "{" with a later "}".
bool HasTwoDollars(const char* text) {
  // The second search starts behind the first hit, so a lone "$" does not count: "$a$" passes and
  // "$a" does not.
  const char* first = std::strchr(text, '$');
  return first != nullptr && std::strchr(first + 1, '$') != nullptr;
}
bool HasBraces(const char* text) {
  const char* open = std::strchr(text, '{');
  // A text that starts with two backslashes is not taken as a model binding, whatever braces
  // follow.
  return open != nullptr && std::strchr(open, '}') != nullptr && !(text[0] == '\\' && text[1] == '\\');
}

// The class is described before the program's entry: the framework reads its kept pointer.
[[maybe_unused]] const bool g_resolverBuilt = (TextEntryResolverClassId(), TextEntryResolver::GetMetadata(), true);

}  // namespace

const ClassID& TextEntryResolverClassId() {
  static const ClassID s_id("TextEntryResolver", &BehaviourClassId());
  return s_id;
}

KIV::Metadata::Class* TextEntryResolver::GetMetadata() {
  return DescribeClass<TextEntryResolver, 1, kNotCreatable>({"TextEntryResolver"}, [](ClassProperties& p) {
    p.AddGetter<TextLib::TextEntry, TextEntryResolver>("Text", &TextEntryResolver::GetTextEntry);
  });
}

bool TextEntryResolver::TextLess::operator()(const Text& a, const Text& b) const {
  return std::strcmp(a.c_str(), b.c_str()) < 0;
}

TextEntryResolver::TextEntryResolver(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_textEntry.BindSetter(this, &TextEntryResolver::SetTextEntry);
  RegisterElement(&m_textEntry);
}

TextEntryResolver::~TextEntryResolver() {
  // The registry was given this object's pointer in Refresh, so the entry is removed before the
  // object goes. The path is empty only if Refresh never ran.
  if (!m_registryPath.IsEmpty()) KIV::MetadataRegistry::RemoveEntry(m_registryPath.c_str());
  // The bound parameters are registered as elements too, so the elements are cleared before the
  // loop deletes them.
  ClearElements();
  for (DataView::ITextEntryResolverProperty* parameter : m_bound) delete parameter;
  m_bound.Free();
}

void TextEntryResolver::SetTextEntry(const TextLib::TextEntry& entry) {
  // The new entry replaces the old one together with its parameters, so Resolve has to write them
  // all again.
  m_text.Assign(entry);
  Resolve();
}

const TextEntryResolver::Text* TextEntryResolver::FindFixedParameter(const char* name) const {
  return m_fixed.Find(Text(name != nullptr ? name : ""));
}

void TextEntryResolver::Resolve() {
  static const CObjectId s_emptyKey = TextLib::TextEntry().GetKey();
  // Without a key nothing is written and the label is left alone. The parameters stay in their
  // containers until SetTextEntry brings an entry with a key.
  if (m_text.GetKey() == s_emptyKey || m_text.GetKey() == CObjectId("")) return;
  for (const auto& entry : m_fixed) m_text.SetParamText(WideName(entry.key), WideText(entry.value.c_str()));
  for (DataView::ITextEntryResolverProperty* parameter : m_bound) parameter->Apply();
  Show();
}

void TextEntryResolver::Show() {
  if (Label* label = GetTarget(0)) label->SetTextEntry(m_text);
}

bool TextEntryResolver::AddFixed(const char* name, const char* value) {
  // A parameter given again takes the new text.
  if (m_fixed.InsertOrAssign(Text(name), Text(value)) == nullptr) return false;
  Resolve();
  return true;
}

// The type names are matched exactly, except "TextEntry", which ignores case: "int" is found,
// "Int" is not. The caller owns the returned object.
DataView::ITextEntryResolverProperty* TextEntryResolver::CreateParameter(const char* type, const char* name) {
  using DataView::UITextEntryResolverProperty;
  if (std::strcmp(type, "int") == 0) return new UITextEntryResolverProperty<int>(name, this);
  if (std::strcmp(type, "uint") == 0) return new UITextEntryResolverProperty<unsigned int>(name, this);
  if (std::strcmp(type, "real") == 0) return new UITextEntryResolverProperty<float>(name, this);
  if (std::strcmp(type, "pstring") == 0) return new UITextEntryResolverProperty<const char*>(name, this);
  if (std::strcmp(type, "dynstring") == 0) return new UITextEntryResolverProperty<KIV::TString<char>>(name, this);
  if (EqualsNoCase(type, "TextEntry")) return new UITextEntryResolverProperty<TextLib::TextEntry>(name, this);
  return nullptr;
}

void TextEntryResolver::AddParameter(const Parameters& items) {
  if (items.Count() < 2) return;
  const char* name = items[0].c_str();
  // Two items are a literal whatever the text looks like: with no type given, "$a$" is stored as
  // those three characters.
  if (items.Count() == 2) {
    AddFixed(name, items[1].c_str());
    return;
  }
  const char* source = items[1].c_str();
  const char* type = items[2].c_str();
  const CObjectId id(name);
  if (HasTwoDollars(source) || HasBraces(source)) {
    // Dollars are tested first, so a source with both two dollars and braces is parsed as a
    // request.
    const bool request = HasTwoDollars(source);
    Text path;
    bool ok = false;
    DataView::DataRequesterDecorator* decorator =
        request ? DataView::ParseRequestBinding(source, path, ok) : DataView::ParseModelBinding(source, path, ok);
    DataView::ITextEntryResolverProperty* parameter = ok ? CreateParameter(type, name) : nullptr;
    if (parameter == nullptr) {
      // The decorator has not been handed to a property yet, so it must be freed here. This covers
      // a failed parse as well as an unknown type name.
      delete decorator;
      return;
    }
    // From here on the list owns the parameter, and the destructor deletes it.
    m_bound.PushBack(parameter);
    DataView::UIGenericInterfaceProperty* property = parameter->AsProperty();
    RegisterElement(property);
    if (request) {
      // A data request is answered through the owner view's data-request part.
      if (decorator != nullptr) property->SetDecorator(decorator);
      // With no owner view the parameter stays registered but gets no provider and no path.
      if (View* view = GetOwnerView()) {
        property->SetProvider(static_cast<UIElementCommon*>(view));
        property->BindPath(path.c_str());
      }
    } else if (!BindChildPath(path, decorator, id)) {
      // After a failed binding the decorator still belongs to this method, while the parameter
      // stays in the list.
      delete decorator;
    }
    return;
  }
  // Without a binding only "TextEntry" and the exact name "String" add something: ("n", "5",
  // "int") is dropped. A localised text is looked up once, here, and stored as UTF-8; if it is not
  // found, the parameter becomes an empty text.
  if (EqualsNoCase(type, "TextEntry")) {
    TextsManager* texts = TextLib::GetTextsManager();
    const char16_t* text = texts != nullptr ? texts->GetString(source, 0) : nullptr;
    KIV::TString<char16_t> wide(text != nullptr ? text : u"");
    AddFixed(name, wide.ToUtf8().c_str());
  } else if (std::strcmp(type, "String") == 0) {
    AddFixed(name, source);
  }
}

// The setters change one parameter and show the entry at once. They skip Resolve, so the other
// parameters are not written again.
void TextEntryResolver::SetParameter(const Name& name, int value) {
  m_text.SetParamInt(WideName(name), value);
  Show();
}
void TextEntryResolver::SetParameter(const Name& name, unsigned int value) {
  m_text.SetParamUInt(WideName(name), value);
  Show();
}
void TextEntryResolver::SetParameter(const Name& name, float value) {
  m_text.SetParamReal1(WideName(name), value);
  Show();
}
void TextEntryResolver::SetParameter(const Name& name, const char* value) {
  // A null text keeps the parameter's previous value and does not touch the label.
  if (value == nullptr) return;
  m_text.SetParamText(WideName(name), WideText(value));
  Show();
}
void TextEntryResolver::SetParameter(const Name& name, const KIV::TString<char>& value) {
  m_text.SetParamText(WideName(name), WideText(value.c_str()));
  Show();
}
void TextEntryResolver::SetParameter(const Name& name, const TextLib::TextEntry& value) {
  m_text.SetParamEntry(WideName(name), value);
  Show();
}

// The names are gathered from the nearest parent outwards and then appended in reverse, so the
// path reads from the root down: a resolver "R" in "Panel" in "Page" becomes
// "ZiduDI.Page.Panel.R". Ancestors without a name are left out.
void TextEntryResolver::Refresh() {
  KIV::CGrowableArray<const char*> names;
  for (UIElement* parent = GetUIParent(); parent != nullptr; parent = parent->GetUIParent()) {
    if (parent->GetName() != nullptr && parent->GetName()[0] != '\0') names.PushBack(parent->GetName());
  }
  Text path("ZiduDI");
  for (int i = names.Count() - 1; i >= 0; --i) {
    path += ".";
    path += names[i];
  }
  path += ".";
  path += GetName();
  // If the path has changed since the last refresh, the old entry is removed while its path is
  // still known.
  if (!m_registryPath.IsEmpty() && m_registryPath != path) KIV::MetadataRegistry::RemoveEntry(m_registryPath.c_str());
  m_registryPath = path;
  KIV::MetadataRegistry::AddEntry(m_registryPath.c_str(), this, GetMetadata(), nullptr);
  TBehaviour::Refresh();
}

void TextEntryResolver::RegisterProperties(CPropertiesRegister& r) {
  const CObjectId& c = TextEntryResolverClassId().GetId();
  using EntryKey = GSetPropretyFunctor1<TextEntryResolver, TextLib::TextEntry>;
  if (auto* f = NewSetFunctor<EntryKey>(&TextEntryResolver::SetTextEntry)) r.InsertProperty(c, "TextEntry", f, CPropertiesRegister::kNullValue);
  using ParameterKey = GSetPropretyFunctor1<TextEntryResolver, Parameters>;
  if (auto* f = NewSetFunctor<ParameterKey>(&TextEntryResolver::AddParameter)) r.InsertProperty(c, "Parameter", f, CPropertiesRegister::kNullValue);
}

}  // namespace Widgets
