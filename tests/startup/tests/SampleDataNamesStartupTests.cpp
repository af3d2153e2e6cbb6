// The sample data names only what its readers read: every element and attribute of the files the
// reflected reader fills is a member of the record it fills (its "ClassID" class included), and
// every physics parameter a set-up setting scales resolves in a vehicle's tuning record, and every
// name of the files read by hand (database tables, tunings, checkpoints, game constants, AI levels)
// is taken by its reader. A name that resolves to nothing is read by nobody and silently keeps a
// default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/AITuningRecords.h"
#include "challenges/PhantomTrajectory.h"
#include "db/DataBaseMng.h"
#include "db/cheats/Cheats.h"
#include "gamelib/UpdateScheduler.h"
#include "gclib/config/GraphicConfig.h"
#include "gclib/ZL_GameFileMng.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "gamelib/raceelements/WeatherRaceElement.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "kiv/meta/Class.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/pages/ResourceDictionary.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/drivetrain/TransmissionPart.h"
#include "physics/vehicle/VehicleElement.h"
#include "physics/wheels/Damper.h"
#include "replay/ReplaySettings.h"
#include "sound/game/AudioConfig.h"
#include "sound/game/DefaultVehicleConfig.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/RPMOscillator.h"
#include "sound/library/AudioManagerSettings.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ComponentsManager.h"
#include "vehicle/damage/DamageComponentSettings.h"
#include "vehicle/feedback/RumbleProperties.h"
#include "vehicle/physics/GameVehicleProperties.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/ZL_XmlText.h"

namespace sample_names_tests {

// Goes through a fixed 256-byte buffer. A null pointer, such as the value of an attribute the
// element does not have, gives an empty string.
std::string Narrow(const char16_t* text) {
  char out[256] = {};
  if (text != nullptr) ZLXmlText::Utf16ToLatin1(text, out, sizeof out);
  return out;
}

// The property of the class (or of a parent) of that name, or null.
const KIV::Metadata::Property* FindProperty(const KIV::Metadata::Class* cls, const std::string& name) {
  return cls != nullptr ? cls->GetProperty(name.c_str()) : nullptr;
}

// Walks an XML element and the class metadata of the record it fills side by side. It fills no
// record; it only looks each name up and gathers the failures in a public list. That list is never
// cleared, so one walker can serve several Walk calls and report them together.
class NameWalker {
 public:
  // Elements the reflected reader leaves to a hand-written one (names of the file's root's children),
  // and the type keys of records whose classes are not built yet (their elements are passed over).
  NameWalker(std::vector<std::string> handRead, std::vector<std::string> unbuilt)
      : m_handRead(std::move(handRead)), m_unbuilt(std::move(unbuilt)) {}

  // The path is the text put before each reported name, and the depth counts levels below the
  // element first handed in. From an empty path, an attribute "x" of a child "A" that does not
  // resolve is reported as "/A@x" followed by the class name in brackets.
  void Walk(CZL_XmlElement* element, const KIV::Metadata::Class* cls, const std::string& path, int depth) {
    // The depth limit bounds the recursion; elements nested more than 32 levels down are not
    // checked and nothing is reported for them.
    if (element == nullptr || cls == nullptr || depth > 32) return;
    std::string unknownKey;
    // This has to come before any lookup: a type key may select a derived class, whose own members
    // the declared class does not know.
    cls = Resolve(element, cls, unknownKey);
    // With no class for the key there is nothing to look the names up in, so the whole element is
    // left here, children included. It counts as one entry, or as none when the key is in the
    // unbuilt list.
    if (!unknownKey.empty()) {
      if (!Listed(m_unbuilt, unknownKey)) unresolved.push_back(path + " names the class \"" + unknownKey + "\"");
      return;
    }
    // The type key is asked of the topmost class of the family, so the climb is needed even when
    // Resolve returned a derived one.
    const KIV::Metadata::Class* root = cls;
    while (root->GetParent() != nullptr) root = root->GetParent();
    const char* typeKey = root->GetTypeKeyPropertyName();
    for (int i = 0; i < element->GetAttributeCount(); ++i) {
      const std::string name = Narrow(element->GetAttributeName(i));
      // The type key was already used by Resolve to choose the class, so it is not looked up as a
      // member. A family without a type key gives a null name here, hence the test before the
      // comparison.
      if (name == "MetadataOverride" || (typeKey != nullptr && name == typeKey)) continue;
      if (FindProperty(cls, name) == nullptr) unresolved.push_back(path + "@" + name + " (" + cls->GetName() + ")");
    }
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      // The sibling chain can also hold nodes that are not elements; these have no member to
      // match.
      if (!child->IsElement()) continue;
      const std::string name = Narrow(child->GetNameW());
      // Hand-read names are excused only directly under the starting element. The same name deeper
      // down is still looked up as a member.
      if (depth == 0 && IsHandRead(name)) continue;
      const KIV::Metadata::Property* property = FindProperty(cls, name);
      if (property == nullptr) {
        // An unresolved child is reported once and not entered, since without a property there is
        // no class to judge its content by.
        unresolved.push_back(path + "/" + name + " (" + cls->GetName() + ")");
        continue;
      }
      // Only a property that holds a class with members of its own is entered. For other
      // properties the name of the element is checked, but not the attributes or children inside
      // it.
      const KIV::Metadata::Class* held = property->GetClass();
      if (held != nullptr && held->GetTotalProperties() > 0) Walk(child, held, path + "/" + name, depth + 1);
    }
  }

  // One entry for each name or type key that failed, in document order, parents before their
  // children.
  std::vector<std::string> unresolved;

 private:
  // Compares whole names exactly, including upper and lower case.
  static bool Listed(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& entry : list) {
      if (entry == name) return true;
    }
    return false;
  }
  bool IsHandRead(const std::string& name) const { return Listed(m_handRead, name); }
  // The class the element's type key names, converted by the key's own handler as the reader does;
  // the declared one otherwise (unknown receives a key that names no class).
  static const KIV::Metadata::Class* Resolve(CZL_XmlElement* element, const KIV::Metadata::Class* cls,
                                             std::string& unknown) {
    const KIV::Metadata::Class* root = cls;
    while (root->GetParent() != nullptr) root = root->GetParent();
    const KIV::Metadata::Property* key = root->GetTypeKeyProperty();
    const char* typeKey = root->GetTypeKeyPropertyName();
    // A family without a usable type key cannot choose a class by element, so the declared class
    // stands.
    if (key == nullptr || key->GetTypeHandler() == nullptr || typeKey == nullptr) return cls;
    // Attributes are looked up by UTF-16 name while the metadata gives a narrow one, so the key's
    // name is widened first, into room for 64 units.
    char16_t wide[64] = {};
    ZLXmlText::Latin1ToUtf16(typeKey, wide, 64);
    const char16_t* value = element->GetAttributeW(wide);
    // An element without the type key attribute is a plain record of the declared class, not an
    // error; unknown stays empty.
    if (value == nullptr) return cls;
    const std::string text = Narrow(value);
    KIV::uint64 id = 0;
    // The handler writes through an untyped pointer, so the target must match the width of the
    // key. A 4-byte key goes into a 32-bit variable and is then widened without a sign: 0x80000001
    // becomes 0x0000000080000001. Other sizes are written into the 64-bit id, which starts at
    // zero.
    if (key->GetElementSize() == 4) {
      KIV::uint32 small = 0;
      key->GetTypeHandler()->FromString(&small, text.c_str(), key);
      id = small;
    } else {
      key->GetTypeHandler()->FromString(&id, text.c_str(), key);
    }
    // The search starts at the root, so it can find a class outside the declared one's branch; the
    // IsA test below decides whether that class may be used.
    const KIV::Metadata::Class* found = root->FindInFamily(id);
    if (found == nullptr) unknown = text;
    // A class that exists but does not derive from the declared one is not reported; the walk goes
    // on with the declared class. A key that names no class also returns the declared one, but
    // there the filled unknown text makes Walk stop.
    return found != nullptr && found->IsA(cls) ? found : cls;
  }

  std::vector<std::string> m_handRead;
  std::vector<std::string> m_unbuilt;
};

// Keeps each opened document until the end of the test, because the walkers and loops work on
// element pointers that belong to it.
class SampleDataNamesTest : public startuptest::GameImagesTest {
 protected:
  // The document's root element through the game's files, or null (the document is kept open).
  CZL_XmlElement* Open(const char* path) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* doc = xml->OpenDocument(path, true);
    if (doc == nullptr) return nullptr;
    // Listed before it is read, so TearDown closes the document even when the read fails and the
    // caller gets null.
    m_docs.push_back(doc);
    return xml->ReadOrWrite(doc, false) ? doc->GetRoot() : nullptr;
  }
  void TearDown() override {
    // The documents are closed first, while what the base fixture set up is still in place.
    // Element pointers from Open are invalid from here on.
    for (CZL_XmlDoc* doc : m_docs) CZL_XmlMng::GetInstance()->Close(doc);
    m_docs.clear();
    startuptest::GameImagesTest::TearDown();
  }
  std::vector<CZL_XmlDoc*> m_docs;
};

TEST_F(SampleDataNamesTest, EveryNameOfTheReflectedFilesIsAMemberOfTheRecordItFills) {
  if (IsSkipped() || HasFatalFailure()) return;
  // One row for each file: its path, the class its root element fills, the root children left to
  // hand-written readers, and the type keys to pass over. The last has a default, so rows may
  // leave it out; only the replay settings row gives it, and only the damage row names a hand-read
  // child.
  const struct {
    const char* path;
    const KIV::Metadata::Class* cls;
    std::vector<std::string> handRead;
    std::vector<std::string> unbuilt = {};
  } files[] = {
      {"Data/Physics/BoxSettings.xml", SettingsPropertiesCatalog::LoadedSettings::GetMetadata(), {}},
      {"Data/Physics/SkillSettings.xml", SettingsPropertiesCatalog::LoadedSettings::GetMetadata(), {}},
      {"Data/Physics/VehicleProperties.xml", Physics::VehiclePropertiesCatalog::VehiclePropertiesCollection::GetMetadata(), {}},
      {"Data/Physics/MaterialPhysics.xml", Physics::MaterialPhysicsArray::GetMetadata(), {}},
      {"Data/Physics/RagdollConfig.xml", btRagdollConfig::GetMetadata(), {}},
      {"Data/Physics/Rumble.xml", RumbleProperties::GetMetadata(), {}},
      {"Data/Race/RaceConfigs.xml", RaceConfSet::GetMetadata(), {}},
      {"Data/Race/Weather.xml", WeatherRaceElement::GlobalWeatherConfig::GetMetadata(), {}},
      {"Data/RaceSchedulerConfiguration.xml", UpdateScheduler::GetMetadata(), {}},
      // The game's recordables are not built yet: their records are read by nobody so far.
      {"Data/ReplaySettings.xml", Replay::ReplaySettings::GetMetadata(), {},
       {"BaseVehicleManagerReplay", "RaceStateReplay", "ControllerInputReplay", "RealismSettingsReplay"}},
      {"Data/CheatConfig.xml", CheatConfig::GetMetadata(), {}},
      {"Data/DamageComponentSettings.xml", DamageComponentSettings::GetMetadata(), {"DamageablePartList"}},
      {"Data/PhantomSplineConfiguration.xml", PhantomSplineConfiguration::GetMetadata(), {}},
      {"Data/Tracks/SampleTrack/SampleTrack_markers.xml", Markers::GetMetadata(), {}},
      {"Data/Race/Highlights/HighlightEvents.xml", HighlightsDetectorConfiguration::GetMetadata(), {}},
      {"Data/Race/Highlights/HighlightsDetector.xml", HighlightConfiguration::GetMetadata(), {}},
      {"Data/AI_Drivers.xml", DriverSkillList::GetMetadata(), {}},
      {"Data/AIParams.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/AIParams_MX1.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/AIParams_MX2.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/AIParams_Tarvex.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/Tracks/SampleTrack/AIParams.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/Tracks/SampleTrack/AIParams_MX2.xml", AI_Parameters::GetMetadata(), {}},
      {"Data/ComponentsConfiguration.xml", ComponentsManager::GetMetadata(), {}},
      {"Data/Graphic/Bikes/MX250/MX250_GraphicConfig.xml", GCLib::sGraphicConfig::GetMetadata(), {}},
      {"Data/Graphic/Bikes/MX250/MX250_BehaviourConfig.xml", GCLib::sGraphicBehaviourConfig::GetMetadata(), {}},
      {"Data/Graphic/Riders/MXRider/MXRider_GraphicConfig.xml", GCLib::sGraphicConfig::GetMetadata(), {}},
      {"Data/Graphic/Riders/MXRider/MXRider_BehaviourConfig.xml", GCLib::sGraphicBehaviourConfig::GetMetadata(), {}},
      {"Sfx/AudioManagerSettings.xml", CZL_AudioManagerSettings::GetMetadata(), {}},
      {"Sfx/AudioConfig.xml", soundLib::AudioConfig::GetMetadata(), {}},
      {"Data/Overprint3d/Overprints.xml", UI::PageManger::PageListCollection::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintPage.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintResources.xml", UI::ResourceDictionary::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintStandings.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintRevGauge.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintNameTags.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintIndicator.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintNearRider.xml", UI::Page::GetMetadata(), {}},
      {"Data/Overprint3d/OverprintRacingLine.xml", UI::Page::GetMetadata(), {}},
      {"Sfx/DefaultVehicleConfig.xml", DefaultVehicleConfig::GetMetadata(), {}},
      {"Sfx/EventSoundManagerSettings.xml", EventSoundManagerSettings::GetMetadata(), {}},
      {"Sfx/RPMOscillator.xml", RPMOscillatorConfig::GetMetadata(), {}},
      {"Sfx/AmbienceSongsTracksBinding.xml", AmbienceSongsTracksBinding::GetMetadata(), {}},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.path);
    CZL_XmlElement* root = Open(file.path);
    // A file that does not open ends the whole test, while unresolved names only mark a failure,
    // so the files after it are still checked.
    ASSERT_NE(root, nullptr) << "the sample file is shipped and reads";
    // A new walker for each file keeps the names of one file out of the message of the next.
    NameWalker walker(file.handRead, file.unbuilt);
    walker.Walk(root, file.cls, "", 0);
    std::string all;
    for (const std::string& name : walker.unresolved) all += "\n  " + name;
    EXPECT_TRUE(walker.unresolved.empty()) << "names no reader reads:" << all;
  }
}

// Checks the values of the "id" attributes, which the walk over the reflected files cannot judge:
// to that walk "id" is just a member name, whatever text it holds.
TEST_F(SampleDataNamesTest, EverySetUpParameterResolvesInAVehiclesTuning) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The computer riders' bike: its elements (the input handler's joined brakes) are named too.
  GameVehicleProperties tuning;
  tuning.ResetToDefaults();
  // The query below runs on this object and not on the class alone, so the tuning has to be filled
  // before any id is resolved.
  ASSERT_TRUE(VehicleTuningCatalog::ReadFile("Data/Physics/Vehicles/Standard/MX250.xml", tuning));
  for (const char* path : {"Data/Physics/BoxSettings.xml", "Data/Physics/SkillSettings.xml"}) {
    SCOPED_TRACE(path);
    CZL_XmlElement* root = Open(path);
    ASSERT_NE(root, nullptr);
    int parameters = 0;
    // Settings groups, their settings, their parameters ("id" of each "PhysicsParameter").
    std::vector<CZL_XmlElement*> pending{root};
    // An explicit stack visits the whole tree, so a parameter is found at any depth. The visiting
    // order does not matter, as each id is checked by itself.
    while (!pending.empty()) {
      CZL_XmlElement* element = pending.back();
      pending.pop_back();
      for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        if (!child->IsElement()) continue;
        pending.push_back(child);
        if (Narrow(child->GetNameW()) != "PhysicsParameter") continue;
        ++parameters;
        const std::string id = Narrow(child->GetAttributeW(u"id"));
        KIV::MetadataQueryResult result;
        // Both parts are needed: the query has to succeed and also to yield something. A parameter
        // without an id is queried with an empty string.
        EXPECT_TRUE(KIV::MetadataQuery::GetData(GameVehicleProperties::GetMetadata(), &tuning, id.c_str(), result) &&
                    !result.IsEmpty())
            << "\"" << id << "\" names nothing of a vehicle's tuning";
      }
    }
    // Without this the test would pass on a file in which no "PhysicsParameter" was found, having
    // checked nothing.
    EXPECT_GT(parameters, 0);
  }
}

// The names a trace lists, one a line.
std::string Lines(const std::vector<std::string>& names) {
  // Each name is preceded by a line break and two spaces, so the list starts below the message it
  // is appended to; an empty list adds nothing.
  std::string all;
  for (const std::string& name : names) all += "\n  " + name;
  return all;
}

TEST_F(SampleDataNamesTest, EveryNameOfTheDatabaseTablesIsTakenByItsRecordReader) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The trace is not passed to the readers: it records what is read while it exists, so it has to
  // be created before the database is opened.
  CZL_XmlReadTrace trace;
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::LoadDataContents();
  DB::Load();
  DB::DestroyDataBase();
  // Guards the next check, since an empty list of untaken names proves nothing if the tables were
  // not read.
  EXPECT_GT(trace.files.size(), 80u) << "the sample tables were read";
  EXPECT_TRUE(trace.untaken.empty()) << "names no table reader reads:" << Lines(trace.untaken);
}

// Covers six files, three vehicles in each of two folders. Each is checked twice: by the trace
// while the tuning reader runs, then by a walk over the parts that fill reflected records.
TEST_F(SampleDataNamesTest, EveryNameOfTheVehicleTuningsIsAKeyOfTheTuningReader) {
  if (IsSkipped() || HasFatalFailure()) return;
  for (const char* folder : {"Standard", "PlayerData"}) {
    for (const char* vehicle : {"MX250", "BUGGY", "STRADA600"}) {
      const std::string path = std::string("Data/Physics/Vehicles/") + folder + "/" + vehicle + ".xml";
      SCOPED_TRACE(path);
      GameVehicleProperties tuning;
      tuning.ResetToDefaults();
      // Made anew for each vehicle, so exactly one file is expected in it. Its lists are checked
      // before Open reads the same document again below.
      CZL_XmlReadTrace trace;
      EXPECT_TRUE(VehicleTuningCatalog::ReadFile(path.c_str(), tuning));
      EXPECT_EQ(trace.files.size(), 1u);
      EXPECT_TRUE(trace.untaken.empty()) << "names no tuning key:" << Lines(trace.untaken);
      // The parts handed to the reflected reader: their names are members of their records.
      CZL_XmlElement* root = Open(path.c_str());
      ASSERT_NE(root, nullptr);
      // No exceptions are given here, so every type key that names no class is reported. The one
      // walker gathers the names of all parts of this vehicle.
      NameWalker walker({}, {});
      for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        if (!child->IsElement()) continue;
        const std::string name = Narrow(child->GetNameW());
        if (name == "VehicleElement") {
          // Each part starts again at depth 0 with its own class, and the path passed in keeps its
          // place in the file readable in the report.
          walker.Walk(child, Physics::VehicleElement::Properties::GetMetadata(), "/" + name, 0);
        }
        // Dampers and transmissions are looked for under every child of the root, whatever its
        // name. Parts with other names are not walked here; the trace above covers the tuning
        // reader's own keys.
        for (CZL_XmlElement* part = child->GetFirstChild(); part != nullptr; part = part->GetNext()) {
          if (!part->IsElement()) continue;
          const std::string partName = Narrow(part->GetNameW());
          const std::string at = "/" + name + "/" + partName;
          if (partName == "Damper") walker.Walk(part, Physics::Damper::Properties::GetMetadata(), at, 0);
          if (partName == "NewTransmission") walker.Walk(part, Physics::TransmissionPart::Properties::GetMetadata(), at, 0);
        }
      }
      EXPECT_TRUE(walker.unresolved.empty()) << "names no reader reads:" << Lines(walker.unresolved);
    }
  }
}

// Three independent blocks, each with its own trace, so that the files and names of one reader are
// not counted for another.
TEST_F(SampleDataNamesTest, EveryNameOfTheCheckpointsGameFilesAndAILevelsIsTakenByItsReader) {
  if (IsSkipped() || HasFatalFailure()) return;
  {
    SCOPED_TRACE("checkpoints");
    CZL_XmlElement* root = Open("Data/Tracks/SampleTrack/SampleTrack_checkpoints.xml");
    ASSERT_NE(root, nullptr);
    CZL_XmlReadTrace trace;
    Checkpoints checkpoints;
    checkpoints.Load(root);
    // Checkpoints are loaded from an element that is already open, not from a path, so the trace
    // is told which tree to compare. This has to follow Load, as before it no name has been taken.
    trace.Check(root);
    // Shows that the load produced something: the sample track is expected to give one segment.
    EXPECT_EQ(checkpoints.Segments.Count(), 1);
    EXPECT_TRUE(trace.untaken.empty()) << "names no checkpoint reader reads:" << Lines(trace.untaken);
  }
  {
    SCOPED_TRACE("game files");
    CZL_XmlReadTrace trace;
    CZL_GameFileMng files;
    EXPECT_TRUE(files.LoadGameFiles());
    // The single LoadGameFiles call is expected to read two files; a different count would mean
    // the check below covers other files than intended.
    EXPECT_EQ(trace.files.size(), 2u);
    EXPECT_TRUE(trace.untaken.empty()) << "names no game file reader reads:" << Lines(trace.untaken);
  }
  {
    SCOPED_TRACE("AI levels");
    CZL_XmlReadTrace trace;
    AIConfig::Instance()->LoadDifficulties("Data\\AI_Difficulties.xml");
    // LoadDifficulties' outcome is not tested directly; this count is what shows that the file was
    // read before its names are judged.
    EXPECT_EQ(trace.files.size(), 1u);
    EXPECT_TRUE(trace.untaken.empty()) << "names no AI level reader reads:" << Lines(trace.untaken);
  }
}

}  // namespace sample_names_tests
