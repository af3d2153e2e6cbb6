/*
 * Parses a list of keys and outputs once, then checks each changed value against it in the order
 * written. Create cuts the text into tokens, and each usable token becomes an entry with a kind,
 * one or two bounds and an output. On a change the type of the entry's low bound decides how the
 * model is read, and the type of its output decides what kind of value is forwarded.
 */
#include "widgets/dataview/decorators/MapConverterDecorator.h"

#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace {

constexpr int kTokenLength = 128;

// Since both characters end a token, neither a key nor an output can contain a space or '['.
// "{Pos}[1]=Gold [2]=Silver" gives "{Pos}", "1]=Gold" and "2]=Silver".
bool IsCut(char c) { return c == ' ' || c == '['; }

// word must be given in lower case, because only text is folded, and only its ASCII letters.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// An entry (with its kind) from the key text between '[' and ']'; false for a key of three or more
// elements, which names no kind (the entry is skipped).
bool ParseKey(const std::string& key, MapConverterDecorator::Entry& entry) {
  using Map = MapConverterDecorator;
  std::string first = key;
  std::string second;
  int elements = key.empty() ? 0 : 1;
  if (const size_t comma = key.find(','); comma != std::string::npos) {
    first = key.substr(0, comma);
    const std::string rest = key.substr(comma + 1);
    // "10,20" gives first "10" and second "20"; a further comma makes three elements, whatever
    // their number.
    elements = rest.find(',') != std::string::npos ? 3 : 2;
    second = rest;
  }
  // Tested before the count, so a key that starts with a comma is a default too.
  if (elements == 0 || first.empty()) {
    entry.kind = Map::Default;
  } else if (elements == 1) {
    // The two-character signs go first: ">=20" also contains '>', and cutting there would leave
    // "=20", which parses as text instead of a number.
    if (size_t at = first.find(">="); at != std::string::npos) {
      entry.kind = Map::GreaterEqual;
      entry.low = Map::ParseValue(first.substr(at + 2).c_str());
    } else if (at = first.find("<="); at != std::string::npos) {
      entry.kind = Map::LessEqual;
      entry.low = Map::ParseValue(first.substr(at + 2).c_str());
    } else if (at = first.find('<'); at != std::string::npos) {
      entry.kind = Map::Less;
      entry.low = Map::ParseValue(first.substr(at + 1).c_str());
    } else if (at = first.find('>'); at != std::string::npos) {
      entry.kind = Map::Greater;
      entry.low = Map::ParseValue(first.substr(at + 1).c_str());
    } else {
      entry.kind = Map::Equal;
      entry.low = Map::ParseValue(first.c_str());
    }
  } else if (elements == 2) {
    entry.kind = Map::Between;
    entry.low = Map::ParseValue(first.c_str());
    entry.high = Map::ParseValue(second.c_str());
  } else {
    return false;
  }
  return true;
}

template <class T>
bool Relation(MapConverterDecorator::Kind kind, T v, T low, T high) {
  using Map = MapConverterDecorator;
  switch (kind) {
    case Map::Equal: return v == low;
    case Map::Less:
    case Map::LessEqual: return v < low;
    case Map::Greater:
    case Map::GreaterEqual: return v > low;
    // Both bounds are exclusive: for integers "10,20" accepts 11 to 19.
    case Map::Between: return v > low && v < high;
    default: return false;
  }
}

template <class T>
bool PassMapped(DataRequesterDecorator& decorator, const T& value) {
  // The model exists only during the Forward call, so a receiver must take the value before it
  // returns.
  WrappedProperty<T> temporary(value);
  temporary.SetChanged(true);
  return decorator.Forward(&temporary);
}

}  // namespace

KIV::GVariant MapConverterDecorator::ParseValue(const char* text) {
  KIV::GVariant value;
  const char* source = text != nullptr ? text : "";
  {
    std::istringstream stream(source);
    int number = 0;
    if (stream >> number) {
      value.SetInt(number);
      return value;
    }
  }
  {
    // A fresh stream, since the failed integer read has spoiled the first. Texts such as ".5", or
    // integers too large for int, get this far.
    std::istringstream stream(source);
    float real = 0.0f;
    if (stream >> real) {
      value.SetReal(real);
      return value;
    }
  }
  if (EqualsIgnoringCase(source, "true") || EqualsIgnoringCase(source, "false")) {
    value.SetBool(EqualsIgnoringCase(source, "true"));
    return value;
  }
  value.SetString(source);
  return value;
}

MapConverterDecorator* MapConverterDecorator::Create(const KIV::TString<char>& text) {
  // Tokens at every space and '[' (a run counts as one cut), each cut to 128 characters.
  const char* at = text.c_str();
  bool anyToken = false;
  auto* map = new (std::nothrow) MapConverterDecorator();
  if (map == nullptr) return nullptr;
  map->entries.Reserve(8);
  while (*at != '\0') {
    while (IsCut(*at)) ++at;
    if (*at == '\0') break;
    const char* end = at;
    while (*end != '\0' && !IsCut(*end)) ++end;
    // A longer token loses its tail; if that takes the ']' or the '=' with it, the entry is
    // skipped below.
    const std::string token(at, static_cast<size_t>(end - at < kTokenLength ? end - at : kTokenLength));
    at = end;
    anyToken = true;
    const size_t close = token.find(']');
    // This is where the path itself drops out, as "{Pos}" has no ']'.
    if (close == std::string::npos) continue;
    // The search starts at the ']' so that a '=' within the key is passed over: in ">=20]=2" it
    // finds the one at 5, not the one at 1.
    const size_t equals = token.find('=', close);
    if (equals == std::string::npos) continue;
    Entry entry;
    if (!ParseKey(token.substr(0, close), entry)) continue;
    entry.output = ParseValue(token.substr(equals + 1).c_str());
    // When the list cannot grow, the entries read so far are kept and used.
    if (!map->entries.PushBack(entry)) break;
  }
  if (!anyToken) {
    delete map;
    return nullptr;
  }
  // Trimmed to the entries written.
  KIV::CGrowableArray<Entry> trimmed;
  // If this reservation fails, the map simply keeps its untrimmed list.
  if (trimmed.Reserve(map->entries.Count())) {
    for (const Entry& entry : map->entries) trimmed.PushBack(entry);
    map->entries = std::move(trimmed);
  }
  return map;
}

bool MapConverterDecorator::Matches(const Entry& entry, IModel* model) const {
  // A default has no bounds to compare. As the first match wins, entries written after it are
  // never reached.
  if (entry.kind == Default) return true;
  switch (entry.low.GetType()) {
    case KIV::kVariantInt: {
      int v = 0;
      ReadAs<int>(model, &v);
      return Relation<int>(entry.kind, v, entry.low.GetInt(), entry.high.GetInt());
    }
    case KIV::kVariantReal: {
      float v = 0.0f;
      ReadAs<float>(model, &v);
      return Relation<float>(entry.kind, v, entry.low.GetReal(), entry.high.GetReal());
    }
    case KIV::kVariantBool: {
      if (entry.kind != Equal) return false;
      bool v = false;
      TryGetBool(model, &v);
      return v == entry.low.GetBool();
    }
    case KIV::kVariantString: {
      // Text has no order here, so only plain keys can match; bool keys follow the same rule.
      if (entry.kind != Equal) return false;
      const char* low = entry.low.GetString().c_str();
      // Ids are compared as ids, with the key text turned into one. The special key matches the id
      // that KeyOf gives for a null pointer.
      if (model->GetValueTypeId() == ValueTypeId(ValueType::kObjectId)) {
        CObjectId id;
        ReadAs<CObjectId>(model, &id);
        return std::strcmp(low, "__INVALID_HASH__") == 0 ? id == IModel::KeyOf(nullptr) : id == CObjectId(low);
      }
      const char* read = nullptr;
      ReadAsCString(model, &read);
      return std::strcmp(read != nullptr ? read : "", low) == 0;
    }
    default:
      return false;
  }
}

bool MapConverterDecorator::Apply(const Entry& entry) {
  // "[1]=Gold" forwards a text and "[1]=2" an int, so entries of one map may deliver different
  // types.
  switch (entry.output.GetType()) {
    case KIV::kVariantInt: return PassMapped<int>(*this, entry.output.GetInt());
    case KIV::kVariantReal: return PassMapped<float>(*this, entry.output.GetReal());
    case KIV::kVariantString: return PassMapped<KIV::TString<char>>(*this, entry.output.GetString());
    case KIV::kVariantBool: return PassMapped<bool>(*this, entry.output.GetBool());
    default: return false;
  }
}

// Reports true in every case, including no match and a requester that refused the value, so
// callers cannot tell from the result whether something was passed on.
bool MapConverterDecorator::OnModelChanged(IModel* model) {
  if (model == nullptr || entries.IsEmpty()) return true;
  for (const Entry& entry : entries) {
    if (Matches(entry, model)) {
      Apply(entry);
      break;
    }
  }
  return true;
}

}  // namespace Widgets::DataView
