#pragma once
// Tyre types as data: per tyre, per terrain (material) and track condition, the grip curves, heating,
// wear and dirt coefficients. A catalog is one "TyresSpecification" file; the collection lists the
// catalogs and picks the default one. Wheels keep pointers to the records: each tyre lives in its own
// block, so adding tyres later leaves the ones already pointed to where they are.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV::Metadata {
class Class;
}

namespace Physics {

// The tyre conditions under which a tyre's properties are looked up.
namespace TyreConditionIds {
inline constexpr CObjectId kDry{"Dry"};
inline constexpr CObjectId kWet{"Wet"};
inline constexpr CObjectId kRubbered{"Rubbered"};
}  // namespace TyreConditionIds

class TyreProperties {
 public:
  struct GripProperties {
    struct Grip {
      float peakValue = 0.0f;
      float slipThreshold = 0.0f;
      float gripReduction = 0.0f;
      // Grip at slip s (the curve of physics/wheels/TyreForceModel.h).
      float Evaluate(float s) const;
      static KIV::Metadata::Class* GetMetadata();
    };
    Grip longitudinalGrip;
    Grip sideGrip;
    float coldTyreGripPercentage = 0.0f;     // fraction
    float wornOutTyreGripPercentage = 0.0f;  // fraction
    static KIV::Metadata::Class* GetMetadata();
  };
  struct HeatingProperties {
    float maxHeating = 0.0f;
    float heatingSpeed = 0.0f;
    float coolingSpeed = 0.0f;
    float heatingSpeedSkidding = 0.0f;
    float coolingSpeedSkidding = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct DecayProperties {
    float linearity = 0.0f;
    float startDistance = 0.0f;
    float skidDecayFraction = 0.0f;
    float skidDecayFactor = 0.0f;
    float burnOutDecayFactor = 0.0f;
    float fK = 45000.0f;
    float fB = 6.3f;
    float fC = 1.6f;
    float faD1 = -2.5e-05f;
    float faD2 = 1.36f;
    float fSgom = 80.0f;
    float fKgom = 1.7f;
    float fKcont = 6.3f;
    float fKcons = 6.968451e+10f;
    float fPiFact = 0.1f;
    float fSpess = 3.5f;
    float fSpessLimit = 2.0f;
    float fSpessFactor = 0.05f;
    float fTempFactor = 1.0f;
    float fTemperature = 60.0f;
    // Also the catalog reader's description of a "Decay" element's attributes.
    static KIV::Metadata::Class* GetMetadata();
  };
  struct DirtProperties {
    float gripPercentage = 0.0f;  // fraction
    float distanceToCover = 1.0f;
    float distanceToClean = 1.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct TerrainSpecificProperties {
    static constexpr int kFloatCount = 36;

    // True when the text gives the empty-name identifier.
    bool SetName(const char* text);
    bool SetCondition(const char* text);
    // Every float becomes a + (b - a) t (in double precision); the identifiers stay.
    void Lerp(float t, const TerrainSpecificProperties& a, const TerrainSpecificProperties& b);

    CObjectId m_name;
    CObjectId m_condition;
    GripProperties m_grip;
    HeatingProperties m_heating;
    DecayProperties m_decay;
    DirtProperties m_dirt;

    static KIV::Metadata::Class* GetMetadata();
  };

  // True on failure: the text hashes to the empty-name identifier.
  bool SetName(const char* text);
  const CObjectId& GetName() const { return m_name; }

  TerrainSpecificProperties* FindTerrainProperties(const CObjectId& terrain, const CObjectId& condition);
  TerrainSpecificProperties& GetOrInsertTerrainProperties(const CObjectId& terrain, const CObjectId& condition);
  TerrainSpecificProperties* FindDefaultProperties(const CObjectId& condition);
  TerrainSpecificProperties& GetOrInsertDefaultProperties(const CObjectId& condition);
  // Copies the terrain record (record.m_name, condition) over the condition's default; true, changing
  // nothing, when there is no such record.
  bool SetDefault(const TerrainSpecificProperties& record, const CObjectId& condition);

  int GetTerrainPropertiesCount() const { return static_cast<int>(m_terrainProperties.size()); }

  // Names the tables' layout: it changes whenever a record is added and whenever the object is
  // made, copied or assigned, and no two layouts anywhere share one (0 is none). A pointer the
  // finds handed out stays good, and the same search finds the same record, while it is unchanged.
  uint64_t GetTableStamp() const { return m_tableStamp.value; }

  // "Physics::TyreProperties": the name and the per-condition defaults (the terrain table is not
  // reflected).
  static KIV::Metadata::Class* GetMetadata();

 private:
  struct TerrainEntry {
    uint64_t terrain;
    uint64_t condition;
    TerrainSpecificProperties properties;
  };
  struct DefaultEntry {
    uint64_t condition;
    TerrainSpecificProperties properties;
  };

  // A fresh value from one counter for every object, copy and assignment.
  struct TableStamp {
    TableStamp() = default;
    TableStamp(const TableStamp&) : value(Next()) {}
    TableStamp& operator=(const TableStamp&) {
      value = Next();
      return *this;
    }
    static uint64_t Next();
    uint64_t value = Next();
  };

  std::vector<TerrainEntry> m_terrainProperties;  // sorted by (terrain, condition)
  std::vector<DefaultEntry> m_defaultProperties;  // sorted by condition
  CObjectId m_name;
  TableStamp m_tableStamp;
};

class TyresCatalog {
 public:
  TyresCatalog() = default;
  TyresCatalog(const TyresCatalog&) = delete;
  TyresCatalog& operator=(const TyresCatalog&) = delete;

  // Reads a "TyresSpecification" file; true on failure. Tyres read before a failure stay. The
  // observers hear of every read, failed or not, on the reading thread: reads are for between races,
  // on the simulation thread.
  bool Read(const char* fileName);

  TyreProperties* FindTyre(const CObjectId& id);
  // The tyre of the smallest identifier, or null.
  TyreProperties* GetFirstTyre();
  // True on failure: a tyre of that name is there already. The tyres added before stay where they are.
  bool AddTyre(const TyreProperties& tyre);
  int GetTyreCount() const { return static_cast<int>(m_tyres.size()); }

  const CObjectId& GetId() const { return m_id; }
  const char* GetFileName() const { return m_filename.c_str(); }
  // The last read of its file failed: some of its tyres are missing or incomplete.
  bool HasReadFailed() const { return m_readFailed; }
  // The value that failed the last read, when a value did, named as the file has it ("tyre \"MX_FRONT\",
  // terrain \"DIRT\" (DRY): \"SideGrip\" attribute \"gripPeak\" is not a finite number"); "" otherwise.
  const std::string& GetRefusal() const { return m_refusal; }
  PublisherHelper<TyresCatalogObserver>& GetObservers() { return m_observers; }

  // "Physics::TyresCatalog": "m_id", "m_filename", "m_tyres" (read-only: the tables stay sorted).
  static KIV::Metadata::Class* GetMetadata();

 private:
  friend class TyresCatalogCollection;
  // The source's tyres replace this catalog's of their names in place (their blocks stay, their
  // table stamps change) or join it; tyres the source lacks stay, as wheels may point at them. The
  // observers hear of it.
  void Take(const TyresCatalog& source);
  void NotifyObservers();

  // Each tyre has its own block: wheels keep pointers to it while later tyres are added.
  struct TyreEntry {
    uint64_t id;
    std::unique_ptr<TyreProperties> tyre;
  };

  CObjectId m_id;
  KIV::TString<char> m_filename;
  std::vector<TyreEntry> m_tyres;  // sorted by id
  bool m_readFailed = false;
  std::string m_refusal;
  PublisherHelper<TyresCatalogObserver> m_observers;
};

class TyresCatalogCollection {
 public:
  TyresCatalogCollection() = default;
  TyresCatalogCollection(const TyresCatalogCollection&) = delete;
  TyresCatalogCollection& operator=(const TyresCatalogCollection&) = delete;
  ~TyresCatalogCollection();

  // "Physics::TyresCatalogCollection": the catalogs, "m_tyresCatalogs" (read-only).
  static KIV::Metadata::Class* GetMetadata();

  // Reads the collection file and each catalog it lists; true on failure. A catalog whose own file
  // fails keeps what it read and does not fail the collection.
  bool Load(const char* fileName);
  // A catalog of an id already listed reads the file again in its place (see TyresCatalog::Take).
  void AddCatalog(const CObjectId& id, const char* fileName);
  TyresCatalog* FindCatalog(const CObjectId& id) const;
  // True, changing nothing, when no catalog has the id.
  bool SelectDefault(const CObjectId& id);
  void ResetDefault();
  TyresCatalog* GetDefaultCatalog() const { return m_defaultCatalog; }
  int GetCatalogCount() const { return static_cast<int>(m_tyresCatalogs.size()); }
  TyresCatalog* GetCatalog(int index) const { return m_tyresCatalogs[static_cast<size_t>(index)]; }

 private:
  std::vector<TyresCatalog*> m_tyresCatalogs;  // owned, in the order of the file
  TyresCatalog* m_defaultCatalog = nullptr;
};

}  // namespace Physics
