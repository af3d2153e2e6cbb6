/*
 * Loads the descriptor files named by a list document into one set and prepares them for building
 * pages. LoadDescriptorList calls LoadDescriptorFile for each name; ReadElement and
 * ReadNamedElement recurse through the elements; ResolveAndExpand and FinalPass follow once the
 * files are in. The set holds the top-level descriptors and the maps by name hold plain pointers
 * to the same objects, so the two must be kept in step. The read counters and the wrapper counter
 * are plain globals, so loading belongs to one thread at a time. Creators and fillers sit in
 * registries of their own, which Clear leaves alone.
 */
#include "widgets/descriptors/PageFactory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/descriptors/PropertyData.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/dataview/IModel.h"
#include "widgets/descriptors/PageDescriptors.h"
#include "widgets/descriptors/PageProperties.h"
#include "xmllib/ZL_XmlDoc.h"

namespace Widgets::Descriptors {

const KIV::LogContext& PageFactoryLog() {
  static const KIV::LogContext log("/UI/WIDGETS/PAGEFACTORY");
  return log;
}

// Calling the accessor from an initializer builds the log context during start-up instead of at
// the first message.
[[maybe_unused]] static const KIV::LogContext* const g_pPageFactoryLogAtStartup = &PageFactoryLog();

namespace {

constexpr const char* kRegistryName = "ZiduDI.Views.PageFactory";
// Descriptor elements nest no deeper than this: deeper ones are a broken file.
constexpr int kMaxElementDepth = 64;
// The longest descriptor file name a list may give.
constexpr size_t kMaxListedFileName = 63;

using Text64 = KIV::TString<char, KIV::FixedArray<char, 64>>;
using Text128 = KIV::TString<char, KIV::FixedArray<char, 128>>;
using Text256 = KIV::TString<char, KIV::FixedArray<char, 256>>;


// The wrapper counter of the whole run.
int g_wrapperCount = 0;
// The element depth of the file being read (ReadElement recursion).
int g_readDepth = 0;
// Descriptors made from the file being read, against the limit of one file.
int g_readCount = 0;
// 65536 descriptors unless SetFileDescriptorLimit sets another number; LoadDescriptorFile restarts
// the count for a new file, not the limit.
int g_readLimit = 1 << 16;

template <class Text>
void ReadAttribute(CZL_XmlElement* element, const char16_t* name, Text& out) {
  out.AssignWide(element->GetAttributeW(name));
}

// Element names compare ignoring the case of ASCII letters.
bool NameIs(CZL_XmlElement* element, const char* name) {
  // A null name matches nothing. The loop ends at the first difference or at the common
  // terminator, so a name that is a mere prefix of the other fails when its 0 meets a letter.
  const char16_t* own = element->GetNameW();
  if (own == nullptr) return false;
  for (;; ++own, ++name) {
    char16_t a = *own;
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a different
    // 16-bit character.
    char16_t b = static_cast<unsigned char>(*name);
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
    if (a == 0) return true;
  }
}

// The descriptor kinds each element kind reads as children (besides "Property").
unsigned AllowedChildren(unsigned kind) {
  using F = CPageFactory;
  // The answer is a mask to test a child's kind against. Prototypes and wrapped properties fall to
  // the default and so take properties but no child descriptors.
  switch (kind) {
    case F::kView:
      return F::kView | F::kWidget | F::kPlugin | F::kPrototype;
    case F::kWidget:
      return F::kWidget | F::kPlugin | F::kPrototype;
    case F::kPlugin:
      return F::kWidget | F::kPlugin;
    case F::kDataView:
      return F::kDataView | F::kWrappedProperty;
    default:
      return 0;
  }
}

// What LoadDescriptorFile accepts directly below the root of a file; "Property" and the list kinds
// are left out because FactoryOf has no factory for them.
constexpr unsigned kDescriptorKinds = CPageFactory::kView | CPageFactory::kWidget | CPageFactory::kPlugin |
                                      CPageFactory::kDataView | CPageFactory::kWrappedProperty |
                                      CPageFactory::kPrototype;

// The pieces of text between commas; empty pieces are kept when keepEmpty, each cut to maxLength.
std::vector<std::string> SplitCommas(const char* text, size_t maxLength, bool keepEmpty) {
  // The terminator is handled like a last comma, so the final piece is stored too. "a,,b" gives
  // "a", "", "b" with keepEmpty and "a", "b" without; an empty or null text gives one empty piece
  // or none.
  std::vector<std::string> pieces;
  std::string current;
  for (const char* p = text != nullptr ? text : "";; ++p) {
    if (*p == ',' || *p == '\0') {
      if (keepEmpty || !current.empty()) pieces.push_back(current.substr(0, maxLength));
      current.clear();
      if (*p == '\0') break;
    } else {
      current.push_back(*p);
    }
  }
  return pieces;
}

// Every occurrence of from replaced by to, scanning on after each replacement.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text would be found at every position and the loop would not end; a constant
  // with an empty name gets here.
  if (from.empty()) return false;
  bool changed = false;
  // Continuing behind the inserted text lets a replacement contain what it replaces: "A" to "AA"
  // turns "A" into "AA" and stops.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    changed = true;
  }
  return changed;
}

// The value as a copy of at most 255 characters, with null read as empty. Callers edit this copy
// and hand it to ReplaceEntry, so the shared entry stays as it was.
std::string ValueOf(const PropertyData* entry) {
  const char* value = entry->GetValue() != nullptr ? entry->GetValue() : "";
  return std::string(value).substr(0, 255);
}

// The leading whole number of text (strtol's reading), with whether any digit was read.
long LeadingNumber(const char* text, bool* read) {
  // strtol leaves end at the start of the text when it finds no digits, which tells "abc" (0, not
  // read) from "0" (0, read). Trailing text is ignored: "12)" reads as 12.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (read != nullptr) *read = end != text;
  return value;
}

// Replaces an entry of a descriptor by a new one of the same name and path holding text (merge
// action 0, appended). Entries are shared with templates and copies, so they are never changed.
void ReplaceEntry(Descriptor* descriptor, const PropertyData* entry, const std::string& text) {
  // Name and path are copied first so that nothing below touches the entry once it has been
  // removed.
  const CObjectId name = entry->GetName();
  const std::string path = entry->GetPath() != nullptr ? entry->GetPath() : "";
  descriptor->RemoveExact(*entry);
  descriptor->AddPropertyById(name, text.c_str(), path.c_str(), MergeAction::None);
}

// One pass over an index placeholder text. from is where the search for operator tokens starts: a
// token that cannot be resolved (zero, missing or unclosed operand) is left in the text and the
// search moves past it. Returns true when the text changed or a random operand drew zero (a new
// draw is due).
struct IndexTexts {
  // The texts put in for {Index}, {ReverseIndex} and {MaxIndex}; indexValue is the same index as a
  // number, for the operator tokens.
  std::string index, reverse, maximum;
  int indexValue = 0;
};

// The characters that may follow "{Index". A closing brace makes the plain token, and "?" stands
// for the operand alone, without the index.
bool IsOperator(char c) { return c == '}' || c == '?' || c == '+' || c == '-' || c == '*' || c == '/'; }

size_t FindIndexToken(const std::string& text, size_t from) {
  for (size_t at = text.find("{Index", from); at != std::string::npos; at = text.find("{Index", at + 1)) {
    // "{Index" is 6 characters long, so the one at offset 6 decides: "{Index+1}" is a token,
    // "{IndexName}" is passed over. The size test covers a text that ends right after "{Index".
    if (at + 6 < text.size() && IsOperator(text[at + 6])) return at;
  }
  return std::string::npos;
}

// The whole number rand() mod 100, or the decimal rand() / 32767 taken over 0..32767 whatever the
// library's RAND_MAX, so that it stays at most 1.
struct Operand {
  // Stays false for an operand that was not there to read, which SubstituteIndex treats like a
  // zero one.
  bool present = false;
  bool decimal = false;
  bool random = false;
  long long whole = 0;
  double real = 0.0;
  bool IsZero() const { return decimal ? real == 0.0 : whole == 0; }
};

Operand ReadOperand(const std::string& text) {
  Operand operand;
  operand.present = true;
  // "Rand100" has to be tested before "Rand1", because the shorter word is contained in the longer
  // one. The draw is 0 to 99.
  if (text.find("Rand100") != std::string::npos) {
    operand.random = true;
    operand.whole = std::rand() % 100;
  } else if (text.find("Rand1") != std::string::npos) {
    operand.random = true;
    operand.decimal = true;
    // The remainder is 0 to 32767, so the quotient runs from 0 to 1 with both ends possible.
    operand.real = static_cast<float>((std::rand() % 32768) / 32767.0);
  } else if (text.find('.') != std::string::npos) {
    // The decimal point alone picks the kind of arithmetic: "2" is a whole operand, "2.0" a
    // decimal one.
    operand.decimal = true;
    operand.real = static_cast<float>(std::atof(text.c_str()));
  } else {
    operand.whole = std::atoll(text.c_str());
  }
  return operand;
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  // vsnprintf cuts the result to 511 characters plus the terminator.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Applies op to the index and the operand; "?" falls to the default and yields the operand itself.
// With index 3, "/2" gives "1", since whole division drops the fraction, while "/2.0" gives
// "1.500000". The caller must have ruled out a zero operand, because both branches divide by it.
std::string OperatorResult(char op, int index, const Operand& operand) {
  if (operand.decimal) {
    const double base = static_cast<float>(index);
    double result = operand.real;
    switch (op) {
      case '+': result = base + operand.real; break;
      case '-': result = base - operand.real; break;
      case '*': result = base * operand.real; break;
      case '/': result = base / operand.real; break;
      default: break;
    }
    return Formatted("%f", result);
  }
  long long result = operand.whole;
  switch (op) {
    case '+': result = static_cast<long long>(index) + operand.whole; break;
    case '-': result = static_cast<long long>(index) - operand.whole; break;
    case '*': result = static_cast<long long>(index) * operand.whole; break;
    case '/': result = static_cast<long long>(index) / operand.whole; break;
    default: break;
  }
  // Just the low 32 bits are printed, read as signed: a result of 3000000000 appears as
  // -1294967296.
  return Formatted("%d", static_cast<int>(static_cast<KIV::uint32>(result)));
}

// The substituted form of one value; false when the value holds no placeholder at all.
bool SubstituteIndex(std::string& text, const IndexTexts& texts) {
  size_t from = 0;
  if (FindIndexToken(text, 0) == std::string::npos && text.find("{ReverseIndex}") == std::string::npos &&
      text.find("{MaxIndex}") == std::string::npos) {
    return false;
  }
  // Each pass resolves the first operator token still open; the number of passes is bounded by the
  // tokens of the text and the random redraws (a zero draw is drawn again).
  for (int pass = 0; pass < 4096; ++pass) {
    const size_t token = FindIndexToken(text, from);
    if (token != std::string::npos) {
      const char op = text[token + 6];
      if (op == '}') {
        // One call resolves the plain tokens of the whole text, so they do not take a pass apiece.
        ReplaceAll(text, "{Index}", texts.index);
      } else {
        const size_t operatorAt = token + 6;
        const size_t close = text.find('}');
        Operand operand;
        if (close != std::string::npos && close > operatorAt + 1) {
          // At most 31 characters of the operand are looked at, though the replacement below still
          // covers the token up to its closing brace.
          operand = ReadOperand(text.substr(operatorAt + 1, std::min<size_t>(close - operatorAt - 1, 31)));
        }
        // A random operand that drew zero takes neither branch: text and from stay as they are,
        // and the next pass meets the same token and draws afresh.
        if (operand.present && !operand.IsZero()) {
          text.replace(token, close - token + 1, OperatorResult(op, texts.indexValue, operand));
        } else if (!operand.random) {
          // Zero, missing or unclosed operand: the token stays and the search goes on after it.
          from = token + 1;
        }
      }
    }
    ReplaceAll(text, "{ReverseIndex}", texts.reverse);
    ReplaceAll(text, "{MaxIndex}", texts.maximum);
    // 255 characters is what ReadProperty's value buffer holds beside its terminator; longer
    // results are cut to the same length.
    if (text.size() > 255) text.resize(255);
    // The search begins at from, so tokens already given up do not keep the loop running.
    if (FindIndexToken(text, from) == std::string::npos) break;
  }
  return true;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------

CPageFactory::CPageFactory() {
  // Registration comes before the lookups, so the kept pointers are the factories the manager
  // answers with for these kinds. FactoryOf hands them out, and ReadElement skips a kind whose
  // factory is null.
  DescriptorFactoryManager* manager = DescriptorFactoryManager::GetInstance();
  if (manager != nullptr) {
    manager->Register(TDescriptorFactory<ViewDescriptor>::New(ViewKindId()));
    manager->Register(TDescriptorFactory<PluginDescriptor>::New(PluginKindId()));
    manager->Register(TDescriptorFactory<WidgetDescriptor>::New(WidgetKindId()));
    manager->Register(TDescriptorFactory<PrototypeDescriptor>::New(PrototypeKindId()));
    manager->Register(TDescriptorFactory<DataViewDescriptor>::New(DataViewKindId()));
    m_pWidgetFactory = manager->Find(WidgetKindId());
    m_pPluginFactory = manager->Find(PluginKindId());
    m_pViewFactory = manager->Find(ViewKindId());
    m_pDataViewFactory = manager->Find(DataViewKindId());
    m_pPrototypeFactory = manager->Find(PrototypeKindId());
  }
  m_CreationQueue.Reserve(kQueueReserve);
  m_PropertyQueue.Reserve(kQueueReserve);
  m_Constants.Reserve(10);
  // Entering the object comes last, when the factories and containers it relies on are set up. The
  // destructor looks for the same name.
  KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata());
}

CPageFactory::~CPageFactory() {
  // The entry goes only if it points to this object; an entry that another factory has put under
  // the name is left in place.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  Clear();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// GCC warns about offsetof on a class without standard layout, so that warning is switched off
// around this one method.
KIV::Metadata::Class* CPageFactory::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using F = CPageFactory;
  static KIV::Metadata::ActionImpl<F> s_reload("ReloadXml", &F::ReloadXml);
  static const KIV::Metadata::Action* const s_list[] = {&s_reload};
  static KIV::Metadata::ActionContainer<F> s_actions(s_list, 1);
  static KIV::Metadata::Class s_class(sizeof(F), nullptr, 0, "PageFactory", nullptr,
                                      CObjectId::ValueOfName("PageFactory"), "ClassID", nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  // The statics outlive the call and are shared by later callers, so the property table is filled
  // and attached on the first build only.
  if (build.First()) {
    // Describes the buffer ReloadXml loads from by its offset and size. Those follow the member
    // when the class changes, but its name in quotes has to be edited by hand.
    MakeProperty<GChar[kPathCapacity]>(s_properties[0], "m_szDescriptorFileName", offsetof(F, m_szDescriptorFileName),
                                       sizeof(F::m_szDescriptorFileName), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}
#pragma GCC diagnostic pop

// The kept pointer of the reflected class, built before the entry.
KIV::Metadata::Class* const g_pPageFactoryMetadata = CPageFactory::GetMetadata();

// Answers null when there is no factory, so callers must test the result.
CPropertiesRegister* PagePropertiesRegister() {
  CPageFactory* factory = CPageFactory::GetInstance();
  return factory != nullptr ? &factory->GetPropertiesRegister() : nullptr;
}

// The count goes up in ExpandDescriptor and Clear does not reset it, so wrapper names made after a
// reload do not repeat earlier ones.
int CPageFactory::GetWrapperCount() { return g_wrapperCount; }

// Limits below 1 are raised to 1, which leaves room for one descriptor in a file.
void CPageFactory::SetFileDescriptorLimit(int limit) { g_readLimit = limit > 0 ? limit : 1; }

// ---- registries ------------------------------------------------------------------------------------

bool CPageFactory::RegisterViewCreator(ViewCreator creator, const CObjectId& classId) {
  // A null creator is refused, as in the four methods that follow. That lets the Find methods use
  // null to mean that nothing is registered.
  return creator != nullptr && m_ViewCreators.Insert(classId, creator).second;
}
bool CPageFactory::RegisterPluginCreator(PluginCreator creator, const CObjectId& classId) {
  return creator != nullptr && m_PluginCreators.Insert(classId, creator).second;
}
bool CPageFactory::RegisterWidgetCreator(WidgetCreator creator, const CObjectId& classId) {
  return creator != nullptr && m_WidgetCreators.Insert(classId, creator).second;
}
bool CPageFactory::RegisterDataViewCreator(DataViewCreator creator, const CObjectId& id) {
  return creator != nullptr && m_DataViewCreators.Insert(id, creator).second;
}
bool CPageFactory::RegisterWrappedPropertyCreator(WrappedPropertyCreator creator, const CObjectId& typeId) {
  return creator != nullptr && m_WrappedPropertyCreators.Insert(typeId, creator).second;
}

IDataViewFiller* CPageFactory::RegisterFiller(IDataViewFiller* filler, const CObjectId& nameId) {
  // A null filler turns the call into a query for the filler kept under the name.
  if (filler == nullptr) {
    IDataViewFiller* const* kept = m_Fillers.Find(nameId);
    return kept != nullptr ? *kept : nullptr;
  }
  auto result = m_Fillers.Insert(nameId, filler);
  // The answer is the filler the map holds now, which need not be the one passed in; a caller that
  // cares compares the two.
  return result.first != nullptr ? result.first->value : nullptr;
}

void CPageFactory::ApplyFillFunction(const CObjectId& fillerId, DataView::IModel* model, const char* text) {
  // An unknown name does nothing, and a null text reaches the filler as an empty one.
  IDataViewFiller* const* filler = m_Fillers.Find(fillerId);
  if (filler != nullptr && *filler != nullptr) (*filler)->Fill(model, text != nullptr ? text : "");
}

// Find gives a pointer to the stored value; the return type strips that pointer and the const to
// get the value type. The maps used with it must store pointers, since a missing key is answered
// with null.
template <class Map>
static auto FindIn(const Map& map, const CObjectId& id) -> std::remove_cv_t<std::remove_pointer_t<decltype(map.Find(id))>> {
  const auto* found = map.Find(id);
  return found != nullptr ? *found : nullptr;
}

CPageFactory::ViewCreator CPageFactory::FindViewCreator(const CObjectId& id) const { return FindIn(m_ViewCreators, id); }
CPageFactory::PluginCreator CPageFactory::FindPluginCreator(const CObjectId& id) const {
  return FindIn(m_PluginCreators, id);
}
CPageFactory::WidgetCreator CPageFactory::FindWidgetCreator(const CObjectId& id) const {
  return FindIn(m_WidgetCreators, id);
}
CPageFactory::DataViewCreator CPageFactory::FindDataViewCreator(const CObjectId& id) const {
  return FindIn(m_DataViewCreators, id);
}
CPageFactory::WrappedPropertyCreator CPageFactory::FindWrappedPropertyCreator(const CObjectId& id) const {
  return FindIn(m_WrappedPropertyCreators, id);
}

// The map lends the pointer: the descriptor can be deleted by Clear, by FinalPass or by a later
// descriptor of the same name.
Descriptor* CPageFactory::FindViewDescriptor(const CObjectId& id) const { return FindIn(m_ViewDescriptors, id); }
Descriptor* CPageFactory::FindWidgetDescriptor(const CObjectId& id) const { return FindIn(m_WidgetDescriptors, id); }
Descriptor* CPageFactory::FindDataViewDescriptor(const CObjectId& id) const {
  return FindIn(m_DataViewDescriptors, id);
}

// ---- loading ---------------------------------------------------------------------------------------

bool CPageFactory::LoadDescriptorList(const char* path) {
  // A length equal to the capacity is refused as well, since the terminator needs a place.
  if (path == nullptr || std::strlen(path) >= static_cast<size_t>(kPathCapacity)) {
    PageFactoryLog().Error("LoadDescriptorList: the list path is missing or longer than %d characters",
                           kPathCapacity - 1);
    return false;
  }
  // ReloadXml passes the member itself, in which case there is nothing to copy. The path is stored
  // before the file is opened, so a list that fails to open is still the one ReloadXml tries
  // again.
  if (path != m_szDescriptorFileName) std::memmove(m_szDescriptorFileName, path, std::strlen(path) + 1);
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return false;
  CZL_XmlDoc* document = manager->OpenDocument(m_szDescriptorFileName, true);
  if (document == nullptr) {
    PageFactoryLog().Error("LoadDescriptorList: %s does not open", m_szDescriptorFileName);
    return false;
  }
  if (!manager->ReadOrWrite(document, false)) {
    PageFactoryLog().Error("LoadDescriptorList: %s is not a readable XML file", m_szDescriptorFileName);
    manager->Close(document);
    return false;
  }
  if (document->GetRoot() == nullptr) {
    PageFactoryLog().Error("LoadDescriptorList: %s holds no root element", m_szDescriptorFileName);
    manager->Close(document);
    return false;
  }
  // The names are collected first and the list is closed before the files it names are opened.
  KIV::CGrowableArray<Text64> files;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement() || !NameIs(child, "Descriptor")) continue;
    // A longer name would be cut into the name of another file.
    const char16_t* wide = child->GetAttributeW(u"file");
    size_t length = 0;
    while (wide != nullptr && wide[length] != 0) ++length;
    if (length > kMaxListedFileName) {
      PageFactoryLog().Error("LoadDescriptorList: %s: a \"file\" of %zu characters (at most %d); skipped",
                             m_szDescriptorFileName, length, static_cast<int>(kMaxListedFileName));
      continue;
    }
    Text64 file;
    ReadAttribute(child, u"file", file);
    files.PushBack(file);
  }
  manager->Close(document);
  // Reset only once the list itself has been read; the earlier error returns leave the former name
  // in place.
  m_szUnloadedFile.clear();
  for (const Text64& file : files) {
    // A file that fails does not stop the others or change the result. The first such name is kept
    // in m_szUnloadedFile, so a caller has to look there, as the return value covers just the
    // list.
    if (!LoadDescriptorFile(file.c_str())) {
      PageFactoryLog().Warning("LoadDescriptorList: %s (named by %s) contributes nothing", file.c_str(),
                               m_szDescriptorFileName);
      if (m_szUnloadedFile.empty()) m_szUnloadedFile = file.c_str();
    }
  }
  // This waits for the last file because a template may stand in a different file from its user.
  // FinalPass must come afterwards, since it deletes descriptors that may have served as
  // templates.
  ResolveAndExpand();
  FinalPass();
  PageFactoryLog().Info("LoadDescriptorList: %s: %d descriptors, %d views", m_szDescriptorFileName,
                        m_DescriptorSet.GetCount(), m_ViewDescriptors.Count());
  return true;
}

// Clearing first is needed because LoadDescriptorList adds to what is there. If the list then
// fails to load, the factory is left without descriptors.
void CPageFactory::ReloadXml() {
  Clear();
  LoadDescriptorList(m_szDescriptorFileName);
}

// The maps point at the descriptors the set releases, so they are emptied along with it. The
// stored list path stays, which ReloadXml depends on.
void CPageFactory::Clear() {
  m_DescriptorSet.ReleaseAll();
  m_ViewDescriptors.Clear();
  m_DataViewDescriptors.Clear();
  m_WidgetDescriptors.Clear();
}

bool CPageFactory::LoadDescriptorFile(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) {
    PageFactoryLog().Error("LoadDescriptorFile: %s does not open", path);
    return false;
  }
  if (!manager->ReadOrWrite(document, false)) {
    PageFactoryLog().Error("LoadDescriptorFile: %s is not a readable XML file", path);
    manager->Close(document);
    return false;
  }
  if (document->GetRoot() == nullptr) {
    PageFactoryLog().Error("LoadDescriptorFile: %s holds no root element", path);
    manager->Close(document);
    return false;
  }
  const unsigned rootKind = ClassifyElement(document->GetRoot());
  // One of the three list kinds is enough: the root's kind is not compared with its children, so a
  // WidgetList may hold views.
  if ((rootKind & (kViewList | kPluginList | kWidgetList)) == 0) {
    PageFactoryLog().Warning("LoadDescriptorFile: %s: the root is not ViewList, PluginList or WidgetList", path);
    manager->Close(document);
    return false;
  }
  // Depth and budget count per file, so one large file does not use up the share of the next.
  g_readDepth = 0;
  g_readCount = 0;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const unsigned kind = ClassifyElement(child);
    if ((kind & kDescriptorKinds) != 0) ReadElement(child, kind, nullptr);
  }
  manager->Close(document);
  return true;
}

// Gives one flag for the element's name, compared without regard to case, or 0 for other names and
// for nodes that are not elements. Callers test the flag against masks, where 0 matches nothing.
unsigned CPageFactory::ClassifyElement(CZL_XmlElement* element) {
  if (element == nullptr || !element->IsElement()) return 0;
  static const struct {
    const char* name;
    unsigned kind;
  } kKinds[] = {{"Property", kProperty},         {"View", kView},           {"Widget", kWidget},
                {"Plugin", kPlugin},             {"DataView", kDataView},   {"WrappedProperty", kWrappedProperty},
                {"Prototype", kPrototype},       {"ViewList", kViewList},   {"PluginList", kPluginList},
                {"WidgetList", kWidgetList}};
  for (const auto& entry : kKinds) {
    if (NameIs(element, entry.name)) return entry.kind;
  }
  return 0;
}

// Wrapped properties are built by the data view factory. The null answer for properties and lists
// makes ReadElement ignore them.
DescriptorFactory* CPageFactory::FactoryOf(unsigned kind) const {
  switch (kind) {
    case kView:
      return m_pViewFactory;
    case kWidget:
      return m_pWidgetFactory;
    case kPlugin:
      return m_pPluginFactory;
    case kDataView:
    case kWrappedProperty:
      return m_pDataViewFactory;
    case kPrototype:
      return m_pPrototypeFactory;
    default:
      return nullptr;
  }
}

void CPageFactory::ReadElement(CZL_XmlElement* element, unsigned kind, Descriptor* parent) {
  if (element == nullptr || FactoryOf(kind) == nullptr) return;
  Text128 type, names, templateText;
  ReadAttribute(element, u"Type", type);
  ReadAttribute(element, u"Name", names);
  ReadAttribute(element, u"Template", templateText);
  // An element needs a name and at least one of type and template; otherwise it is dropped without
  // a message, together with its children.
  if (names.IsEmpty() || (type.IsEmpty() && templateText.IsEmpty())) return;
  if (g_readDepth >= kMaxElementDepth) {
    PageFactoryLog().Error("ReadElement: \"%s\" is nested deeper than %d elements; skipped", names.c_str(),
                           kMaxElementDepth);
    return;
  }
  const CObjectId classId(type.c_str());
  // The loop below is left by break, not by return, so the matching decrement at the end is
  // reached.
  ++g_readDepth;
  // "A,B" makes two descriptors from the one element, and its children are read anew for both.
  for (const std::string& piece : SplitCommas(names.c_str(), 63, false)) {
    const size_t colon = piece.find(':');
    // The colon multiplies a name only if something stands before it. Prototype names are taken
    // whole, colon included.
    if (kind == kPrototype || colon == std::string::npos || colon == 0) {
      if (!ReadNamedElement(element, kind, parent, piece.c_str(), classId, templateText.c_str())) break;
      continue;
    }
    const std::string prefix = piece.substr(0, colon);
    std::string countText = piece.substr(colon + 1);
    // The width is measured before the bracket is removed, so it counts too. "Row:12" has width 2
    // and counts from 0, giving "Row:00/12" to "Row:11/12"; "Row:(12" has width 3 and counts from
    // 1, giving "Row:001/12" to "Row:012/12".
    const int width = static_cast<int>(countText.size());
    int first = 0;
    if (!countText.empty() && countText[0] == '(') {
      countText.erase(0, 1);
      first = 1;
    }
    bool read = false;
    const long count = LeadingNumber(countText.c_str(), &read);
    // A count of zero or below, or no number, makes no descriptor.
    if (!read || count <= 0) continue;
    bool stopped = false;
    for (long n = 0; n < count && !stopped; ++n) {
      const std::string name = Formatted("%s:%0*i/%d", prefix.c_str(), width, static_cast<int>(n + first),
                                         static_cast<int>(count));
      // A false answer means that the budget or the memory is used up, so the remaining numbers
      // and the remaining comma pieces are given up as well.
      stopped = !ReadNamedElement(element, kind, parent, name.c_str(), classId, templateText.c_str());
    }
    if (stopped) break;
  }
  --g_readDepth;
}

bool CPageFactory::ReadNamedElement(CZL_XmlElement* element, unsigned kind, Descriptor* parent, const char* name,
                                    const CObjectId& classId, const char* templateText) {
  // Multiplied names inside multiplied names grow as a product: a file gets a fixed budget.
  if (g_readCount >= g_readLimit) {
    // The increment lifts the count past the limit on the first refusal, so the message appears
    // once per file although later elements are refused too.
    if (g_readCount++ == g_readLimit) {
      PageFactoryLog().Error("ReadElement: more than %d descriptors in one file; \"%s\" and the rest are skipped",
                             g_readLimit, name);
    }
    return false;
  }
  ++g_readCount;
  Descriptor* descriptor = FactoryOf(kind)->Create(classId, name, templateText);
  if (descriptor == nullptr) {
    PageFactoryLog().Error("ReadElement: out of memory reading \"%s\"", name);
    return false;
  }
  const unsigned allowed = AllowedChildren(kind);
  int childCount = 0;
  int propertyCount = 0;
  // A first walk to size the arrays. It counts elements, so a multiplied child, which adds several
  // descriptors, can still make the child array grow.
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    const unsigned childKind = ClassifyElement(child);
    if (childKind == kProperty) ++propertyCount;
    if ((childKind & allowed) != 0) ++childCount;
  }
  descriptor->m_Children.Reserve(childCount);
  descriptor->m_Properties.Reserve(propertyCount);
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    const unsigned childKind = ClassifyElement(child);
    if (childKind == kProperty) {
      ReadProperty(child, descriptor);
    } else if ((childKind & allowed) != 0) {
      ReadElement(child, childKind, descriptor);
    }
  }
  // The descriptor joins its parent or the set after its own children and properties have been
  // read. A child that was refused is simply absent and does not make this call fail.
  if (parent != nullptr) {
    parent->AddChild(descriptor);
  } else {
    RegisterDescriptor(descriptor, kind);
  }
  return true;
}

void CPageFactory::ReadProperty(CZL_XmlElement* element, Descriptor* descriptor) {
  if (element == nullptr || descriptor == nullptr) return;
  Text64 name;
  Text256 value;
  Text128 path, mergeAction;
  ReadAttribute(element, u"Name", name);
  ReadAttribute(element, u"Value", value);
  ReadAttribute(element, u"Path", path);
  ReadAttribute(element, u"MergeAction", mergeAction);
  // Without a MergeAction attribute the action is None; otherwise the text goes on as written for
  // AddPropertyText to interpret.
  if (mergeAction.IsEmpty()) {
    descriptor->AddProperty(name.c_str(), value.c_str(), path.c_str(), MergeAction::None);
  } else {
    descriptor->AddPropertyText(name.c_str(), value.c_str(), path.c_str(), mergeAction.c_str());
  }
}

void CPageFactory::RegisterDescriptor(Descriptor* descriptor, unsigned kind) {
  // The key is the name as read, such as "Row:03/12". ExpandDescriptor may shorten the
  // descriptor's own name later but does not touch the maps.
  const CObjectId key(descriptor->GetName());
  // Prototypes and plugins have no map below, so this set is where they are kept.
  AddToDescriptorSet(descriptor);
  switch (kind) {
    case kView:
      m_ViewDescriptors.InsertOrAssign(key, descriptor);
      break;
    case kDataView:
    case kWrappedProperty:
      m_DataViewDescriptors.InsertOrAssign(key, descriptor);
      break;
    case kWidget:
      m_WidgetDescriptors.InsertOrAssign(key, descriptor);
      break;
    default:
      break;
  }
}

void CPageFactory::AddToDescriptorSet(Descriptor* descriptor) {
  // The set lets go of an earlier descriptor of the same name: nothing else holds it, so it goes.
  Descriptor* earlier = m_DescriptorSet.Find(CObjectId(descriptor->GetName()));
  m_DescriptorSet.Add(descriptor);
  if (earlier != nullptr && earlier != descriptor) {
    // The earlier descriptor may be of another kind and sit in a map the new one will not
    // overwrite, so the maps are searched before it is destroyed.
    RemoveFromMaps(earlier);
    DestroyDescriptorThroughFactory(earlier);
  }
}

// Compares pointers instead of names, because a key and the descriptor's present name can differ
// after expansion.
void CPageFactory::RemoveFromMaps(const Descriptor* descriptor) {
  for (auto* map : {&m_ViewDescriptors, &m_DataViewDescriptors, &m_WidgetDescriptors}) {
    // Running backwards keeps the indexes still to be visited valid when EraseAt closes a gap.
    for (int i = map->Count() - 1; i >= 0; --i) {
      if ((*map)[i].value == descriptor) map->EraseAt(i);
    }
  }
}

void CPageFactory::ResolveAndExpand() {
  KIV::CGrowableArray<CObjectId> exclusions;
  // DynamicTemplate is passed as an exclusion because FinalPass reads it as a mark on the
  // descriptor itself.
  exclusions.PushBack(DynamicTemplateId());
  m_DescriptorSet.ResolveTemplates(&exclusions, nullptr);
  for (int i = 0; i < m_DescriptorSet.GetCount(); ++i) {
    Descriptor* descriptor = m_DescriptorSet.GetEntry(i).descriptor;
    // -1 stands for "no index" and a top-level descriptor has no parent. Expansion goes before the
    // constants, so an {Index} inside a constant's definition is already a number when the
    // constant is stored.
    ExpandDescriptor(descriptor, -1, -1, -1, nullptr);
    ApplyConstants(descriptor);
  }
}

void CPageFactory::FinalPass() {
  // Descriptors to delete are gathered first and removed after the scan, so the set does not
  // change while it is walked by index.
  KIV::CGrowableArray<Descriptor*> collected;
  for (int i = 0; i < m_DescriptorSet.GetCount(); ++i) {
    Descriptor* descriptor = m_DescriptorSet.GetEntry(i).descriptor;
    if (descriptor == nullptr) continue;
    // A marked descriptor loses the mark and stays, whatever its kind or class; the deletion test
    // below is skipped for it.
    if (descriptor->HasPropertyValue("DynamicTemplate", "true")) {
      descriptor->RemoveById(DynamicTemplateId());
      continue;
    }
    const CObjectId kind = descriptor->GetFactoryId();
    if (!(kind == WidgetKindId()) && !(kind == PluginKindId())) continue;
    const CObjectId& classId = descriptor->GetElementId();
    // Of the widgets and plugins, those whose class has a widget or plugin creator are deleted
    // from the set, and those without one stay. Views, data views and prototypes were passed over
    // above.
    if (FindWidgetCreator(classId) != nullptr || FindPluginCreator(classId) != nullptr) collected.PushBack(descriptor);
  }
  for (int i = collected.Count() - 1; i >= 0; --i) {
    // The name maps must not keep a key to a deleted descriptor.
    RemoveFromMaps(collected[i]);
    m_DescriptorSet.Remove(collected[i], true);
  }
}

void CPageFactory::ExpandDescriptor(Descriptor* descriptor, int index, int maximum, int reverse, Descriptor* parent) {
  if (descriptor == nullptr) return;
  // Kept as a copy because the fold in step 2 overwrites the descriptor's name, while the steps
  // before it need the unfolded form.
  const std::string nameAsRead = descriptor->GetName().c_str();

  // 1. Dynamic wrappers, added to the parent.
  {
    const KIV::CGrowableArray<PropertyData*> entries = descriptor->m_Properties;
    for (const PropertyData* entry : entries) {
      // The wrapper becomes a sibling, so a descriptor without a parent gets none.
      if (!(entry->GetName() == DynamicWrapperId()) || parent == nullptr || m_pWidgetFactory == nullptr) continue;
      const std::vector<std::string> texts = SplitCommas(entry->GetValue(), 255, true);
      if (texts.size() < 2) continue;  // a wrapper needs a character and an object
      const std::string name = Formatted("DynamicWrapper_%d", g_wrapperCount++);
      Descriptor* wrapper = m_pWidgetFactory->Create(DynamicWrapperId(), name.c_str(), "");
      if (wrapper == nullptr) continue;
      wrapper->AddProperty("DynamicCharacter", texts[0].c_str(), "", MergeAction::None);
      // For "Hero,Slot" on "Row:03/12" the wrapper gets the character "Hero" and the object
      // "Slot,Row:03/12"; pieces after the second are not used.
      const std::string object = texts[1] + "," + nameAsRead;
      wrapper->AddProperty("WrapperPlacedObjToInterface", object.substr(0, 255).c_str(), "", MergeAction::None);
      parent->AddChild(wrapper);
    }
    // The request is removed whether or not a wrapper came of it.
    descriptor->RemoveById(DynamicWrapperId());
  }

  // 2. Its own index, from a multiplied name ("Row:03/12" folds to "Row03").
  IndexTexts texts;
  bool hasIndex = false;
  const size_t colon = nameAsRead.find(':');
  // A descriptor's own multiplied name takes precedence over the index handed down by an ancestor.
  // Prototypes keep their names and can only inherit an index.
  if (!(descriptor->GetFactoryId() == PrototypeKindId()) && colon != std::string::npos && colon > 0) {
    const std::string after = nameAsRead.substr(colon + 1);
    const size_t slash = after.find('/');
    const std::string indexText = after.substr(0, slash);
    const std::string maximumText = slash != std::string::npos ? after.substr(slash + 1) : std::string();
    maximum = std::atoi(maximumText.c_str());
    index = std::atoi(indexText.c_str());
    // "Row:03/12" gives index 3, maximum 12 and reverse 12 - 3 - 1 = 8. The subtraction is done in
    // 64 bits and narrowed afterwards.
    reverse = static_cast<int>(static_cast<long long>(maximum) - index - 1);
    // Formatting the number drops the leading zeros: {Index} becomes "3" although the folded name
    // keeps "03". The maximum is put in as the text after the slash.
    texts.index = Formatted("%i", index);
    texts.reverse = Formatted("%i", reverse);
    texts.maximum = maximumText;
    hasIndex = true;
    std::string folded;
    for (char c : nameAsRead) {
      if (c != ':') folded.push_back(c);
    }
    const size_t firstSlash = folded.find('/');
    if (firstSlash != std::string::npos) folded.erase(firstSlash);
    while (!folded.empty() && (folded.back() == ' ' || folded.back() == '\t')) folded.pop_back();
    size_t lead = 0;
    while (lead < folded.size() && (folded[lead] == ' ' || folded[lead] == '\t')) ++lead;
    descriptor->GetNameRef() = folded.substr(lead).c_str();
  } else if (index != -1) {
    // 3. The index of the multiplied ancestor.
    texts.index = Formatted("%i", index);
    texts.reverse = Formatted("%i", reverse);
    texts.maximum = Formatted("%i", maximum);
    hasIndex = true;
  } else {
    // Neither the name nor an ancestor gives an index, so the three values go down to the children
    // as -1 together.
    index = maximum = reverse = -1;
  }
  texts.indexValue = index;

  // 4. The placeholders of the properties.
  if (hasIndex) {
    // ReplaceEntry removes from and appends to the live list, so the loop walks a copy of the
    // pointers and does not visit the new entries.
    const KIV::CGrowableArray<PropertyData*> entries = descriptor->m_Properties;
    for (const PropertyData* entry : entries) {
      std::string text = ValueOf(entry);
      if (SubstituteIndex(text, texts)) ReplaceEntry(descriptor, entry, text);
    }
  }

  // 5. The children present now (wrappers added by them to this one are not visited).
  const int count = descriptor->GetChildCount();
  // Children get the index in force here. A child with a multiplied name replaces it for its own
  // subtree, while its siblings still receive this one.
  for (int i = 0; i < count; ++i) ExpandDescriptor(descriptor->GetChild(i), index, maximum, reverse, descriptor);
}

// Takes "NAME,VALUE" definitions from the descriptor's own properties and applies them to its
// whole tree. Definitions on nested children are not collected.
void CPageFactory::ApplyConstants(Descriptor* descriptor) {
  if (descriptor == nullptr) return;
  const KIV::CGrowableArray<PropertyData*> entries = descriptor->m_Properties;
  for (const PropertyData* entry : entries) {
    if (!(entry->GetName() == ConstantValueId())) continue;
    const std::vector<std::string> pieces = SplitCommas(entry->GetValue(), 255, true);
    // An entry without a comma defines nothing and stays on the descriptor.
    if (pieces.size() < 2) continue;
    const Text256 name(pieces[0].c_str());
    // The constants are kept sorted by name, and the search stops at the first one not below the
    // new name: either the same constant or the place to insert it.
    int at = 0;
    while (at < m_Constants.Count() && std::strcmp(m_Constants[at].name.c_str(), name.c_str()) < 0) ++at;
    if (at < m_Constants.Count() && m_Constants[at].name.Equals(name)) {
      // A repeated name takes the later value.
      m_Constants[at].value = pieces[1].c_str();
    } else {
      m_Constants.Insert(at, Constant{name, Text256(pieces[1].c_str())});
    }
    descriptor->RemoveExact(*entry);
  }
  if (!m_Constants.IsEmpty()) {
    SubstituteConstants(descriptor);
    // Emptied here so that constants of one top-level descriptor do not reach the next.
    m_Constants.Clear();
  }
}

void CPageFactory::SubstituteConstants(Descriptor* descriptor) {
  const KIV::CGrowableArray<PropertyData*> entries = descriptor->m_Properties;
  for (const PropertyData* entry : entries) {
    // Definitions still present are left as they are, so their names are not replaced by values.
    if (entry->GetName() == ConstantValueId()) continue;
    std::string text = ValueOf(entry);
    bool changed = false;
    for (const Constant& constant : m_Constants) {
      // ReplaceAll stands left of the || so that it runs for each constant even after a change.
      // They apply in name order to the text so far: with A as "B1" and B as "x", "A" becomes "B1"
      // and then "x1".
      changed = ReplaceAll(text, constant.name.c_str(), constant.value.c_str()) || changed;
    }
    // An untouched value keeps its shared entry and its place in the list; a changed one is
    // replaced by a new entry at the end.
    if (!changed) continue;
    if (text.size() > 255) text.resize(255);
    ReplaceEntry(descriptor, entry, text);
  }
  for (int i = 0; i < descriptor->GetChildCount(); ++i) SubstituteConstants(descriptor->GetChild(i));
}

}  // namespace Widgets::Descriptors
