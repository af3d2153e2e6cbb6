/*
 * Loads tyre catalogs from XML and stores each tyre's grip, heating, decay and dirt values by
 * terrain and condition. A collection file names catalog files; each catalog reads its tyres, and
 * a tyre or terrain record can start as a copy of an earlier one and change part of it. Records
 * live in vectors sorted by identifier, so lookups are binary searches, and inserting can move
 * them. Many of the methods answer true on failure. Observers are told after each read, because
 * data they looked up before may have been replaced. Metadata functions at the end describe the
 * records, and the decay reader uses them to parse attributes.
 */
#include "physics/data/TyresCatalog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XMLParser.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/data/PhysicsXml.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

namespace {

using xml::ElementNumber;
using xml::EqualsNoCase;
using xml::HasChildElement;
using xml::IsNamed;

const uint64_t kEmptyId = CObjectId("").ToUInt64();

// The largest grip (a share of the wheel's load) a curve's peak or reduction may give.
constexpr float kMaxGrip = 10.0f;

// The table must be sorted by the order that less expresses. The result is the first entry not
// below the key, which is both where a match would be and where a new entry must go to keep the
// order.
template <class Entry, class Key, class Less>
auto LowerBound(std::vector<Entry>& table, const Key& key, Less less) {
  return std::lower_bound(table.begin(), table.end(), key, less);
}

}  // namespace

// True means failure, an identifier equal to kEmptyId. The member is assigned in either case, and
// null text counts as empty.
bool TyreProperties::TerrainSpecificProperties::SetName(const char* text) {
  m_name = CObjectId(text != nullptr ? text : "");
  return m_name.ToUInt64() == kEmptyId;
}

bool TyreProperties::TerrainSpecificProperties::SetCondition(const char* text) {
  m_condition = CObjectId(text != nullptr ? text : "");
  return m_condition.ToUInt64() == kEmptyId;
}

// Writes the blend of a and b into this record and leaves its name and condition alone. Each value
// is from + (to - from) x t, so 1.0 and 1.5 with t = 0.25 give 1.125. This record may itself be a
// or b, because values are loaded before their places are written.
void TyreProperties::TerrainSpecificProperties::Lerp(float t, const TerrainSpecificProperties& a,
                                                     const TerrainSpecificProperties& b) {
  // The float members follow the two identifiers without gaps, in field order.
  static_assert(sizeof(GripProperties) + sizeof(HeatingProperties) + sizeof(DecayProperties) +
                    sizeof(DirtProperties) == kFloatCount * sizeof(float));
  // Walks the four property groups as one float array from the first grip member. A member of
  // another type, or a gap between groups, would break this walk.
  float* out = &m_grip.longitudinalGrip.peakValue;
  const float* from = &a.m_grip.longitudinalGrip.peakValue;
  const float* to = &b.m_grip.longitudinalGrip.peakValue;
  int i = 0;
#ifdef __SSE2__
  // Four members at a time, each in double as below: the same operations, so the same bits. The
  // wheels blend their tyre's records at every step.
  const __m128d weight = _mm_set1_pd(static_cast<double>(t));
  // Blends the two lower floats of x and y and returns them in the lower half of the result.
  auto blend = [&](__m128 x, __m128 y) {
    const __m128d x2 = _mm_cvtps_pd(x);
    return _mm_cvtpd_ps(_mm_add_pd(x2, _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(y), x2), weight)));
  };
  for (; i + 4 <= kFloatCount; i += 4) {
    const __m128 x = _mm_loadu_ps(from + i);
    const __m128 y = _mm_loadu_ps(to + i);
    // Four members with the same bits in both records (the records of one tyre differ in a few):
    // every step of the blend is then exact, y - x is 0 (or NaN from an infinity or a NaN), times t
    // a zero of t's sign (or NaN) and x plus that x, +0 for -0 plus +0, or the NaN. Float follows
    // the same rules for zeros, infinities and NaNs as double, so the float steps give the bits the
    // double ones give, with no conversion.
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(x), _mm_castps_si128(y)))) == 0xF) {
      _mm_storeu_ps(out + i, _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), _mm_set1_ps(t))));
      continue;
    }
    // The lower pair is blended first; movehl then brings the upper pair down for the second call,
    // and movelh joins the two halves in their original order.
    const __m128 low = blend(x, y);
    const __m128 high = blend(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y));
    _mm_storeu_ps(out + i, _mm_movelh_ps(low, high));
  }
#endif
  // Handles the members after the last whole group of four, or all of them where SSE2 is missing.
  for (; i < kFloatCount; ++i) {
    out[i] = static_cast<float>(static_cast<double>(from[i]) +
                                (static_cast<double>(to[i]) - static_cast<double>(from[i])) * t);
  }
}

bool TyreProperties::SetName(const char* text) {
  m_name = CObjectId(text != nullptr ? text : "");
  return m_name.ToUInt64() == kEmptyId;
}

namespace {
// Orders by terrain first and by condition within a terrain: (5, 9) comes before (7, 1), and (5,
// 1) before (5, 9). Finding and inserting must both use this order.
bool TerrainLess(const auto& entry, const std::pair<uint64_t, uint64_t>& key) {
  return entry.terrain != key.first ? entry.terrain < key.first : entry.condition < key.second;
}
}  // namespace

// Gives numbers unique across all tyres in the process, starting at 1. Relaxed ordering is enough,
// since the counter only has to hand out distinct values and guards no other data.
uint64_t TyreProperties::TableStamp::Next() {
  static std::atomic<uint64_t> s_last{0};
  return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The pointer goes into the vector, so it holds until the next insertion into this table. Null
// means the pair has no record.
TyreProperties::TerrainSpecificProperties* TyreProperties::FindTerrainProperties(const CObjectId& terrain,
                                                                                 const CObjectId& condition) {
  const std::pair<uint64_t, uint64_t> key{terrain.ToUInt64(), condition.ToUInt64()};
  auto it = LowerBound(m_terrainProperties, key, [](const TerrainEntry& e, const auto& k) { return TerrainLess(e, k); });
  if (it == m_terrainProperties.end() || it->terrain != key.first || it->condition != key.second) return nullptr;
  return &it->properties;
}

TyreProperties::TerrainSpecificProperties& TyreProperties::GetOrInsertTerrainProperties(const CObjectId& terrain,
                                                                                        const CObjectId& condition) {
  const std::pair<uint64_t, uint64_t> key{terrain.ToUInt64(), condition.ToUInt64()};
  auto it = LowerBound(m_terrainProperties, key, [](const TerrainEntry& e, const auto& k) { return TerrainLess(e, k); });
  if (it == m_terrainProperties.end() || it->terrain != key.first || it->condition != key.second) {
    // Inserting can move each record in the vector, so the stamp changes with it. Returning an
    // existing record, or overwriting it through the reference, leaves the stamp as it was.
    it = m_terrainProperties.insert(it, TerrainEntry{key.first, key.second, {}});
    m_tableStamp.value = TableStamp::Next();
  }
  return it->properties;
}

// Defaults are keyed by condition alone, so there is at most one for each condition, whatever
// terrain it came from.
TyreProperties::TerrainSpecificProperties* TyreProperties::FindDefaultProperties(const CObjectId& condition) {
  const uint64_t key = condition.ToUInt64();
  auto it = LowerBound(m_defaultProperties, key, [](const DefaultEntry& e, uint64_t k) { return e.condition < k; });
  return it != m_defaultProperties.end() && it->condition == key ? &it->properties : nullptr;
}

// Works like the terrain version, including the new stamp, which covers both tables.
TyreProperties::TerrainSpecificProperties& TyreProperties::GetOrInsertDefaultProperties(const CObjectId& condition) {
  const uint64_t key = condition.ToUInt64();
  auto it = LowerBound(m_defaultProperties, key, [](const DefaultEntry& e, uint64_t k) { return e.condition < k; });
  if (it == m_defaultProperties.end() || it->condition != key) {
    it = m_defaultProperties.insert(it, DefaultEntry{key, {}});
    m_tableStamp.value = TableStamp::Next();
  }
  return it->properties;
}

// Uses record only for its name: the values come from the stored record of that terrain and
// condition. Answers true, changing nothing, when there is none, so the record must be stored
// first. A later default for the same condition replaces the earlier one.
bool TyreProperties::SetDefault(const TerrainSpecificProperties& record, const CObjectId& condition) {
  const TerrainSpecificProperties* source = FindTerrainProperties(record.m_name, condition);
  if (source == nullptr) return true;
  const TerrainSpecificProperties copy = *source;
  GetOrInsertDefaultProperties(condition) = copy;
  return false;
}

// The tyre is held through a unique_ptr, so its address stays the same when other tyres are
// inserted, unlike the addresses of the records inside a tyre.
TyreProperties* TyresCatalog::FindTyre(const CObjectId& id) {
  const uint64_t key = id.ToUInt64();
  auto it = LowerBound(m_tyres, key, [](const TyreEntry& e, uint64_t k) { return e.id < k; });
  return it != m_tyres.end() && it->id == key ? it->tyre.get() : nullptr;
}

// First means the lowest identifier, not the first in the file.
TyreProperties* TyresCatalog::GetFirstTyre() { return m_tyres.empty() ? nullptr : m_tyres.front().tyre.get(); }

// Stores a copy. A name that is already present is refused with true, and the stored tyre stays
// unchanged.
bool TyresCatalog::AddTyre(const TyreProperties& tyre) {
  const uint64_t key = tyre.GetName().ToUInt64();
  auto it = LowerBound(m_tyres, key, [](const TyreEntry& e, uint64_t k) { return e.id < k; });
  if (it != m_tyres.end() && it->id == key) return true;
  m_tyres.insert(it, TyreEntry{key, std::make_unique<TyreProperties>(tyre)});
  return false;
}

namespace {

// Reads one "TyresSpecification" file into a catalog. Every reader answers true on failure.
class TyresSpecificationReader : public XMLParser {
 public:
  explicit TyresSpecificationReader(TyresCatalog& catalog) : m_catalog(catalog) {}
  // The value that failed the read, "" when none did.
  const std::string& GetRefusal() const { return m_refusal; }

  // Here true means success, the reverse of the Read methods below; TyresCatalog::Read negates the
  // result of ParseFile. Reading stops at the first element that is not a Tyre or cannot be read,
  // and the tyres added until then stay in the catalog.
  bool Parse(CZL_XmlElement* root) override {
    if (root == nullptr || !root->IsElement() || !IsNamed(root, "TyresSpecification") || !HasChildElement(root)) {
      return false;
    }
    for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      if (!IsNamed(child, "Tyre") || ReadTyre(child)) return false;
    }
    return true;
  }

 private:
  std::string Attribute(CZL_XmlElement* element, const char16_t* name) { return GetAttribute(element, name); }

  // Builds the tyre in a local object and adds it last, so a tyre with a bad terrain does not
  // enter the catalog in part.
  bool ReadTyre(CZL_XmlElement* element) {
    TyreProperties tyre;
    const std::string overrides = Attribute(element, u"overrides");
    if (!overrides.empty()) {
      // The base must already be in the catalog, so it has to stand earlier in the file or come
      // from an earlier read. The copy brings all its terrain records and defaults.
      const TyreProperties* base = m_catalog.FindTyre(CObjectId(overrides.c_str()));
      if (base == nullptr) return true;
      tyre = *base;
    }
    // Must follow the copy of the base, which carries the base's name.
    if (tyre.SetName(Attribute(element, u"name").c_str())) return true;
    // A tyre without child elements makes sense only as a renamed copy of its base.
    if (!HasChildElement(element) && overrides.empty()) return true;
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      if (!IsNamed(child, "Terrain") || ReadTerrain(tyre, element, child)) return true;
    }
    return m_catalog.AddTyre(tyre);
  }

  // Fills a local record in layers: the tyre's own record for this terrain and condition if there
  // is one, then the overridden record in full, then the child elements. Values that no layer sets
  // keep the defaults of a new record.
  bool ReadTerrain(TyreProperties& tyre, CZL_XmlElement* tyreElement, CZL_XmlElement* element) {
    const std::string condition = Attribute(element, u"condition");
    const std::string name = Attribute(element, u"name");
    if (condition.empty() || name.empty()) return true;
    TyreProperties::TerrainSpecificProperties record;
    if (const auto* own = tyre.FindTerrainProperties(CObjectId(name.c_str()), CObjectId(condition.c_str()))) {
      record = *own;
    }
    const std::string baseTerrain = Attribute(element, u"overridesTerrain");
    if (!baseTerrain.empty()) {
      std::string baseCondition = Attribute(element, u"overridesCondition");
      if (baseCondition.empty()) {
        // Without overridesCondition the base condition is the terrain's own, so naming the same
        // terrain would make the record its own base. A "Wet" record based on the "Dry" one of the
        // same terrain has to give overridesCondition.
        if (baseTerrain == name) return true;
        baseCondition = condition;
      }
      // The base is searched in this tyre only, among records inherited from its base tyre or read
      // earlier.
      const auto* base = tyre.FindTerrainProperties(CObjectId(baseTerrain.c_str()), CObjectId(baseCondition.c_str()));
      if (base == nullptr) return true;
      record = *base;
    }
    // Must come after the layers above, since copying a record also copies its name and condition,
    // under which it is stored below.
    record.SetName(name.c_str());
    record.SetCondition(condition.c_str());
    const bool isDefault = EqualsNoCase(Attribute(element, u"isDefault").c_str(), "true");
    if (!HasChildElement(element) && baseTerrain.empty()) return true;
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      // Starts as true so that an unknown element fails the terrain. In that case m_badNumber is
      // empty and no refusal text is written, so a failed read can have an empty refusal.
      bool failed = true;
      if (IsNamed(child, "Grip")) failed = ReadGrip(record.m_grip, child);
      else if (IsNamed(child, "Heating")) failed = ReadHeating(record.m_heating, child);
      else if (IsNamed(child, "Decay")) failed = ReadDecay(record.m_decay, child);
      else if (IsNamed(child, "Dirt")) failed = ReadDirt(record.m_dirt, child);
      if (failed) {
        if (!m_badNumber.empty()) {
          m_refusal = "tyre \"" + Attribute(tyreElement, u"name") + "\", terrain \"" + name + "\" (" + condition +
                      "): " + m_badNumber;
        }
        return true;
      }
    }
    // Stored before SetDefault, which looks the record up in the table. That order is also why its
    // result needs no check here.
    tyre.GetOrInsertTerrainProperties(record.m_name, record.m_condition) = record;
    if (isDefault) tyre.SetDefault(record, record.m_condition);
    return false;
  }

  // True (and m_badNumber says why) for a number that is not finite: "nan" or "inf" makes the grip
  // forces NaN, and the bike's whole motion with them.
  bool BadNumber(float value, const std::string& field) {
    if (std::isfinite(value)) return false;
    m_badNumber = field + " is not a finite number";
    return true;
  }

  // Reads the three attributes of one grip curve. A missing or empty attribute keeps the inherited
  // value, and a field is written only after its value has passed the checks.
  bool ReadCurve(TyreProperties::GripProperties::Grip& grip, CZL_XmlElement* element, const char* elementName) {
    const struct {
      const char* name;
      const char16_t* attribute;
      float* field;
      bool isGrip;  // a share of the wheel's load: neither negative nor beyond kMaxGrip
    } keys[] = {{"gripPeak", u"gripPeak", &grip.peakValue, true},
                {"slipThreshold", u"slipThreshold", &grip.slipThreshold, false},
                {"gripReduction", u"gripReduction", &grip.gripReduction, true}};
    for (const auto& key : keys) {
      const std::string text = Attribute(element, key.attribute);
      if (text.empty()) continue;
      const float value = std::strtof(text.c_str(), nullptr);
      const std::string field = std::string("\"") + elementName + "\" attribute \"" + key.name + "\"";
      if (BadNumber(value, field)) return true;
      // Both ends are allowed: 0 and 10 pass, while -0.1 and 10.5 fail. The slip threshold only
      // has to be finite.
      if (key.isGrip && !(value >= 0.0f && value <= kMaxGrip)) {
        // A grip of 1e30 times the load is a force no step can integrate: the bike's motion went NaN.
        m_badNumber = field + " " + text + " is outside 0 to " + std::to_string(static_cast<int>(kMaxGrip));
        return true;
      }
      *key.field = value;
    }
    return false;
  }

  // Turns a percentage into a fraction: 85 gives 0.85. Values out of range are limited instead of
  // refused, so 130 gives 1 and -5 gives 0.
  bool ReadPercentage(float& field, CZL_XmlElement* element, const char* path) {
    const float value = ElementNumber(element);
    // Has to come before the clamp, which would turn an infinity into a plausible 0 or 1 and let a
    // NaN through.
    if (BadNumber(value, std::string("\"") + path + "\"")) return true;
    field = std::clamp(value / 100.0f, 0.0f, 1.0f);
    return false;
  }

  // MaxGrip is accepted but its value is not read; another unknown element fails the record.
  bool ReadGrip(TyreProperties::GripProperties& grip, CZL_XmlElement* element) {
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      bool failed = false;
      if (IsNamed(child, "LongitudinalGrip")) failed = ReadCurve(grip.longitudinalGrip, child, "LongitudinalGrip");
      else if (IsNamed(child, "SideGrip")) failed = ReadCurve(grip.sideGrip, child, "SideGrip");
      else if (IsNamed(child, "ColdTyreGripPercentage"))
        failed = ReadPercentage(grip.coldTyreGripPercentage, child, "Grip/ColdTyreGripPercentage");
      else if (IsNamed(child, "WornOutTyreGripPercentage"))
        failed = ReadPercentage(grip.wornOutTyreGripPercentage, child, "Grip/WornOutTyreGripPercentage");
      else if (!IsNamed(child, "MaxGrip")) return true;
      if (failed) return true;
    }
    return false;
  }

  struct NamedField {
    const char* name;
    float* field;
  };

  // Reads child elements into the fields that a table names. An unknown element fails, a field
  // without an element keeps its value, and of repeated elements the last one counts. Values must
  // be finite but have no other limit.
  template <size_t N>
  bool ReadFields(CZL_XmlElement* element, const char* elementName, const NamedField (&fields)[N]) {
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const NamedField* match = nullptr;
      for (const NamedField& field : fields) {
        if (IsNamed(child, field.name)) match = &field;
      }
      if (match == nullptr) return true;
      const float value = ElementNumber(child);
      if (BadNumber(value, std::string("\"") + elementName + "/" + match->name + "\"")) return true;
      *match->field = value;
    }
    return false;
  }

  bool ReadHeating(TyreProperties::HeatingProperties& h, CZL_XmlElement* element) {
    const NamedField fields[] = {{"MaxHeating", &h.maxHeating},
                                 {"HeatingSpeed", &h.heatingSpeed},
                                 {"CoolingSpeed", &h.coolingSpeed},
                                 {"HeatingSpeedSkidding", &h.heatingSpeedSkidding},
                                 {"CoolingSpeedSkidding", &h.coolingSpeedSkidding}};
    return ReadFields(element, "Heating", fields);
  }

  // Attributes are read first and elements second, so an element wins over an attribute of the
  // same field.
  bool ReadDecay(TyreProperties::DecayProperties& d, CZL_XmlElement* element) {
    // The coefficients come as attributes named after the reflected fields, the first five also as
    // elements.
    XmlMetadataReader reader;
    reader.ReadElement(element, &d, TyreProperties::DecayProperties::GetMetadata());
    std::string error;
    // The metadata reader stores numbers without going through BadNumber, so the whole record is
    // checked here. The elements read afterwards are checked one by one in ReadFields.
    if (!CheckRecordNumbers(&d, TyreProperties::DecayProperties::GetMetadata(), error)) {
      // The record's property names are the attributes' ("\"fTemperature\" is not a finite number").
      m_badNumber = "\"Decay\" attribute " + error;
      return true;
    }
    const NamedField fields[] = {{"Linearity", &d.linearity},
                                 {"StartDistance", &d.startDistance},
                                 {"SkidDecayFraction", &d.skidDecayFraction},
                                 {"SkidDecayFactor", &d.skidDecayFactor},
                                 {"BurnOutDecayFactor", &d.burnOutDecayFactor}};
    return ReadFields(element, "Decay", fields);
  }

  bool ReadDirt(TyreProperties::DirtProperties& dirt, CZL_XmlElement* element) {
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      bool failed = false;
      if (IsNamed(child, "GripPercentage")) {
        failed = ReadPercentage(dirt.gripPercentage, child, "Dirt/GripPercentage");
      } else if (IsNamed(child, "DistanceToCover") || IsNamed(child, "DistanceToClean")) {
        // The flag chooses both the name in the message and the field that is written.
        const bool cover = IsNamed(child, "DistanceToCover");
        const float value = ElementNumber(child);
        failed = BadNumber(value, cover ? "\"Dirt/DistanceToCover\"" : "\"Dirt/DistanceToClean\"");
        if (!failed) (cover ? dirt.distanceToCover : dirt.distanceToClean) = value;
      } else {
        return true;
      }
      if (failed) return true;
    }
    return false;
  }

  TyresCatalog& m_catalog;
  std::string m_refusal;
  std::string m_badNumber;  // the field of the terrain record being read that failed it
};

class TyresCollectionReader : public XMLParser {
 public:
  explicit TyresCollectionReader(TyresCatalogCollection& collection) : m_collection(collection) {}

  // True means success, as in the reader above. A catalog whose own file fails does not fail the
  // collection; its failure is kept in the catalog. A wrong element or a missing attribute stops
  // the read, and the catalogs added before it stay.
  bool Parse(CZL_XmlElement* root) override {
    if (root == nullptr || !root->IsElement() || !IsNamed(root, "TyresCatalogCollection") || !HasChildElement(root)) {
      return false;
    }
    for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      if (!IsNamed(child, "TyresCatalog")) return false;
      const std::string id = GetAttribute(child, u"id");
      const std::string file = GetAttribute(child, u"file");
      if (id.empty() || file.empty()) return false;
      m_collection.AddCatalog(CObjectId(id.c_str()), file.c_str());
    }
    return true;
  }

 private:
  TyresCatalogCollection& m_collection;
};

}  // namespace

// Answers true on failure. Tyres already in the catalog are not cleared first, so reading a file
// that repeats one of their names fails at that tyre.
bool TyresCatalog::Read(const char* fileName) {
  TyresSpecificationReader reader(*this);
  const bool failed = !reader.ParseFile(XMLParser::PathText(fileName != nullptr ? fileName : ""));
  // The outcome is stored before the observers are called, so that they find it up to date.
  m_readFailed = failed;
  m_refusal = reader.GetRefusal();
  // Tyres read before a failure stay too: the wheels look theirs up again either way.
  NotifyObservers();
  return failed;
}

void TyresCatalog::NotifyObservers() {
  m_observers.Notify([](TyresCatalogObserver& observer) { observer.OnTyresCatalogChanged(); });
}

// Merges source into this catalog. A tyre of the same name is overwritten in place, so pointers to
// the tyre stay good while pointers to its records must be looked up again. Tyres that source
// lacks are kept.
void TyresCatalog::Take(const TyresCatalog& source) {
  for (const TyreEntry& entry : source.m_tyres) {
    if (TyreProperties* kept = FindTyre(entry.tyre->GetName())) {
      *kept = *entry.tyre;
    } else {
      AddTyre(*entry.tyre);
    }
  }
  NotifyObservers();
}

// The collection owns its catalogs. m_defaultCatalog points to one of them, so it needs no delete
// of its own.
TyresCatalogCollection::~TyresCatalogCollection() {
  for (TyresCatalog* catalog : m_tyresCatalogs) delete catalog;
}

// Answers true on failure. Catalogs read before the failure remain.
bool TyresCatalogCollection::Load(const char* fileName) {
  TyresCollectionReader reader(*this);
  return !reader.ParseFile(XMLParser::PathText(fileName != nullptr ? fileName : ""));
}

// A known id is refreshed in its existing object, so pointers to that catalog, the default among
// them, stay valid. A new id gets a new catalog.
void TyresCatalogCollection::AddCatalog(const CObjectId& id, const char* fileName) {
  if (TyresCatalog* kept = FindCatalog(id)) {
    // Reading into a separate catalog is needed because AddTyre refuses names that exist: reading
    // again into the kept one would fail at the first known tyre.
    TyresCatalog fresh;
    fresh.Read(fileName);  // as a new catalog would: what it read before a failure counts
    kept->m_filename = fileName;
    kept->m_readFailed = fresh.m_readFailed;
    kept->m_refusal = fresh.m_refusal;
    // Comes last because Take notifies the observers, which should see the new file name and
    // outcome as well.
    kept->Take(fresh);
    return;
  }
  auto* catalog = new TyresCatalog();
  catalog->m_filename = fileName;
  catalog->Read(fileName);  // a catalog that fails keeps what it read
  catalog->m_id = id;
  m_tyresCatalogs.push_back(catalog);
  // The first catalog added becomes the default and remains so until SelectDefault or ResetDefault
  // changes it.
  if (m_defaultCatalog == nullptr) m_defaultCatalog = catalog;
}

// Searches in the order of adding; null means the id is unknown.
TyresCatalog* TyresCatalogCollection::FindCatalog(const CObjectId& id) const {
  for (TyresCatalog* catalog : m_tyresCatalogs) {
    if (catalog->m_id == id) return catalog;
  }
  return nullptr;
}

// Answers true for an unknown id and leaves the current default in place.
bool TyresCatalogCollection::SelectDefault(const CObjectId& id) {
  TyresCatalog* catalog = FindCatalog(id);
  if (catalog == nullptr) return true;
  m_defaultCatalog = catalog;
  return false;
}

// Goes back to the catalog that was added first, or to null when there is none.
void TyresCatalogCollection::ResetDefault() {
  m_defaultCatalog = m_tyresCatalogs.empty() ? nullptr : m_tyresCatalogs.front();
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// A class of plain float fields, in order.
template <class C, size_t N>
KIV::Metadata::Class* FloatRecordClass(const char* name, const char* const (&names)[N], const float C::*(&fields)[N]) {
  // The statics exist once for each pair of C and N, so each record type gets its own class. The
  // names and fields of the first call are the ones that count.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<C> s_instancer;
  static KIV::Metadata::ActionContainer<C> s_actions;
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, name, nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[N];
  if (build.First()) {
    // offsetof needs a member's name, not a member pointer held in an array, so each offset is
    // measured as a distance within a real object.
    static const C s_probe{};
    for (size_t i = 0; i < N; ++i) {
      const size_t offset = size_t(reinterpret_cast<const char*>(&(s_probe.*fields[i])) -
                                   reinterpret_cast<const char*>(&s_probe));
      // names[i] and fields[i] must describe the same member. The compiler checks that both arrays
      // have N entries, but not that their order agrees.
      MakeProperty<GReal>(s_properties[i], names[i], offset, sizeof(float), false);
    }
    s_class.SetProperties(s_properties, int(N));
  }
  return &s_class;
}
}  // namespace

KIV::Metadata::Class* TyreProperties::GripProperties::Grip::GetMetadata() {
  // The arrays are static so that they and the names they hold outlive the call.
  static const char* const kNames[] = {"peakValue", "slipThreshold", "gripReduction"};
  static const float Grip::*kFields[] = {&Grip::peakValue, &Grip::slipThreshold, &Grip::gripReduction};
  return FloatRecordClass<Grip>("Physics::TyreProperties::GripProperties::Grip", kNames, kFields);
}

KIV::Metadata::Class* TyreProperties::GripProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<GripProperties> s_instancer;
  static KIV::Metadata::ActionContainer<GripProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(GripProperties), nullptr, 0, "Physics::TyreProperties::GripProperties",
                                      nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    using C = GripProperties;
    // The two curves are nested records of type Grip, which is why FloatRecordClass, made for
    // plain floats, is not used here.
    MakeProperty<Grip>(s_properties[0], "longitudinalGrip", PHYSICS_MEMBER(C, longitudinalGrip), false);
    MakeProperty<Grip>(s_properties[1], "sideGrip", PHYSICS_MEMBER(C, sideGrip), false);
    MakeProperty<GReal>(s_properties[2], "coldTyreGripPercentage", PHYSICS_MEMBER(C, coldTyreGripPercentage), false);
    MakeProperty<GReal>(s_properties[3], "wornOutTyreGripPercentage", PHYSICS_MEMBER(C, wornOutTyreGripPercentage),
                        false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* TyreProperties::HeatingProperties::GetMetadata() {
  using C = HeatingProperties;
  static const char* const kNames[] = {"maxHeating", "heatingSpeed", "coolingSpeed", "heatingSpeedSkidding",
                                       "coolingSpeedSkidding"};
  static const float C::*kFields[] = {&C::maxHeating, &C::heatingSpeed, &C::coolingSpeed, &C::heatingSpeedSkidding,
                                      &C::coolingSpeedSkidding};
  return FloatRecordClass<C>("Physics::TyreProperties::HeatingProperties", kNames, kFields);
}

KIV::Metadata::Class* TyreProperties::DecayProperties::GetMetadata() {
  using C = DecayProperties;
  // ReadDecay matches attributes of the file through these names, so renaming one changes the file
  // format. They also appear in its error messages.
  static const char* const kNames[] = {"linearity", "startDistance", "skidDecayFraction", "skidDecayFactor",
                                       "burnOutDecayFactor", "fK", "fB", "fC", "faD1", "faD2", "fSgom", "fKgom",
                                       "fKcont", "fKcons", "fPiFact", "fSpess", "fSpessLimit", "fSpessFactor",
                                       "fTempFactor", "fTemperature"};
  static const float C::*kFields[] = {&C::linearity, &C::startDistance, &C::skidDecayFraction, &C::skidDecayFactor,
                                      &C::burnOutDecayFactor, &C::fK, &C::fB, &C::fC, &C::faD1, &C::faD2, &C::fSgom,
                                      &C::fKgom, &C::fKcont, &C::fKcons, &C::fPiFact, &C::fSpess, &C::fSpessLimit,
                                      &C::fSpessFactor, &C::fTempFactor, &C::fTemperature};
  return FloatRecordClass<C>("Physics::TyreProperties::DecayProperties", kNames, kFields);
}

KIV::Metadata::Class* TyreProperties::DirtProperties::GetMetadata() {
  using C = DirtProperties;
  static const char* const kNames[] = {"gripPercentage", "distanceToCover", "distanceToClean"};
  static const float C::*kFields[] = {&C::gripPercentage, &C::distanceToCover, &C::distanceToClean};
  return FloatRecordClass<C>("Physics::TyreProperties::DirtProperties", kNames, kFields);
}

KIV::Metadata::Class* TyreProperties::TerrainSpecificProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<TerrainSpecificProperties> s_instancer;
  static KIV::Metadata::ActionContainer<TerrainSpecificProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(TerrainSpecificProperties), nullptr, 0,
                                      "Physics::TyreProperties::TerrainSpecificProperties", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  // Lists the two identifiers and then the four groups, in the order in which Lerp relies on the
  // groups.
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    using C = TerrainSpecificProperties;
    MakeProperty<CObjectId>(s_properties[0], "m_name", PHYSICS_MEMBER(C, m_name), false);
    MakeProperty<CObjectId>(s_properties[1], "m_condition", PHYSICS_MEMBER(C, m_condition), false);
    MakeProperty<GripProperties>(s_properties[2], "m_grip", PHYSICS_MEMBER(C, m_grip), false);
    MakeProperty<HeatingProperties>(s_properties[3], "m_heating", PHYSICS_MEMBER(C, m_heating), false);
    MakeProperty<DecayProperties>(s_properties[4], "m_decay", PHYSICS_MEMBER(C, m_decay), false);
    MakeProperty<DirtProperties>(s_properties[5], "m_dirt", PHYSICS_MEMBER(C, m_dirt), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

KIV::Metadata::Class* TyreProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<TyreProperties> s_instancer;
  static KIV::Metadata::ActionContainer<TyreProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(TyreProperties), nullptr, 0, "Physics::TyreProperties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "m_name", PHYSICS_MEMBER(TyreProperties, m_name), false);
    // Exposes the record inside each default entry and not the entry's key, which the record
    // carries itself as m_condition. The table by terrain has no property.
    MakeVectorFieldProperty<DefaultEntry, TerrainSpecificProperties, &DefaultEntry::properties>(
        s_properties[1], "m_defaultProperties", offsetof(TyreProperties, m_defaultProperties));
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* TyresCatalog::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<TyresCatalog> s_instancer;
  static KIV::Metadata::ActionContainer<TyresCatalog> s_actions;
  static KIV::Metadata::Class s_class(sizeof(TyresCatalog), nullptr, 0, "Physics::TyresCatalog", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "m_id", PHYSICS_MEMBER(TyresCatalog, m_id), false);
    MakeProperty<GString>(s_properties[1], "m_filename", PHYSICS_MEMBER(TyresCatalog, m_filename), false);
    // Each element is shown as the tyre that the entry points to; the sort key is left out, being
    // the tyre's name identifier.
    MakeVectorFieldProperty<TyreEntry, std::unique_ptr<TyreProperties>, &TyreEntry::tyre>(s_properties[2], "m_tyres",
                                                                        offsetof(TyresCatalog, m_tyres));
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* TyresCatalogCollection::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<TyresCatalogCollection> s_instancer;
  static KIV::Metadata::ActionContainer<TyresCatalogCollection> s_actions;
  static KIV::Metadata::Class s_class(sizeof(TyresCatalogCollection), nullptr, 0, "Physics::TyresCatalogCollection",
                                      nullptr, 0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // The elements are pointers to catalogs that the collection owns. The default catalog is not
    // described.
    MakeVectorProperty<TyresCatalog*>(s_properties[0], "m_tyresCatalogs",
                                      offsetof(TyresCatalogCollection, m_tyresCatalogs));
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
