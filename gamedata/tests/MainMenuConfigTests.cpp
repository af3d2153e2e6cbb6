// The profile root: what construction publishes and fills on the sample database, the changed-options
// flag around loads and saves, and the after-load steps on a profile read from XML.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/DataBaseMng.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "db/records/RiderRecords.h"
#include "db/save/ObjectIdSerializer.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "savesystem/stream/Serializer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace GameData;

// Gives an entry's text as a string that can be compared. GetText may return null, from which a
// string must not be built, so null becomes an empty string; a missing text and an empty one look
// the same to the checks.
std::u16string ConfigLiteral(const TextLib::TextEntry& entry) {
  const char16_t* text = entry.GetText(nullptr);
  return text != nullptr ? std::u16string(text) : std::u16string();
}

class MainMenuConfigTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    // The sample database is copied to a path relative to the working directory instead of being
    // opened in place, so a test can rewrite one of its files without touching the sample.
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
  }
  // Kept apart from SetUp so that a test can edit the copied files first, as the long-name test
  // does. A failed ASSERT in here leaves only this helper, not the test that called it.
  void LoadDatabase() {
    // Set before the database is read, because the sample keeps values such as a rider's name as
    // element text and not only as attributes.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
  // Reads the text into the configuration as the profile load does, then runs "OnPostLoad".
  void LoadProfile(MainMenuConfig& config, const std::string& text) {
    // The counter gives each profile its own file, Profile0.xml and then Profile1.xml, so a test
    // that loads twice does not write over the first.
    CZL_XmlDoc* doc = Build("Data/Profile" + std::to_string(m_profiles++) + ".xml", text, false);
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    // The reader fills the existing configuration in place and returns that same object on
    // success.
    ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &config, MainMenuConfig::GetMetadata()), &config);
    const KIV::Metadata::Action* action = MainMenuConfig::GetMetadata()->GetAction("OnPostLoad");
    ASSERT_NE(action, nullptr);
    // Reading alone does not run the after-load step. It is looked up by name in the metadata and
    // invoked here, and the derived names, images and vehicle are checked only after it.
    EXPECT_TRUE(action->Invoke(&config));
  }
  int m_profiles = 0;
};

TEST_F(MainMenuConfigTest, ConstructionPublishesAndFillsTheProfile) {
  LoadDatabase();
  const KIV::Metadata::Class* cls = MainMenuConfig::GetMetadata();
  {
    // The configuration lives in an inner block so that the checks after the block can see what
    // its destruction takes back.
    MainMenuConfig config(nullptr);
    const auto* root = KIV::MetadataRegistry::GetEntry("Save.MainMenuConfig");
    const auto* options = KIV::MetadataRegistry::GetEntry("UI.Options");
    const auto* profile = KIV::MetadataRegistry::GetEntry("MyZE");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(options, nullptr);
    ASSERT_NE(profile, nullptr);
    // The registry holds the address of the live object, not a copy, so an entry is good only
    // while the configuration exists.
    EXPECT_EQ(root->m_pObject, &config);
    EXPECT_EQ(root->m_pClass, cls);
    EXPECT_EQ(options->m_pObject, &config.GetOptions());
    EXPECT_EQ(options->m_pClass, Options::GetMetadata());
    EXPECT_EQ(profile->m_pObject, &config.GetMyZEProfileData());

    const DB::DefaultRaceOptionsContextList* defaults = DB::GetDefaultOptions();
    ASSERT_NE(defaults, nullptr);
    // If the sample's value equalled the one a plain Options starts with, the loop below would
    // pass even when no defaults had been applied.
    ASSERT_NE(defaults->m_Video.m_HudAlpha, Options().GetHudAlpha(0)) << "the sample defaults must differ";
    for (int player : {0, 1}) EXPECT_EQ(config.GetOptions().GetHudAlpha(player), defaults->m_Video.m_HudAlpha) << player;
    EXPECT_EQ(config.GetDynamicPresetAddon().GetCount(), 10);
    EXPECT_EQ(config.GetDynamicPhotoAfxPresetAddon().Addons.Count(), 0);
    EXPECT_EQ(config.GetVoiceOverData().Items.Count(), VoiceOverData::kItemCount);
    EXPECT_FALSE(config.IsFirstTimeDone());
    EXPECT_FALSE(config.HasChangedOptions());
    // ASSERT stops at the first byte that is not zero instead of reporting a failure for each one.
    for (KIV::uint8 b : config.SafeBuffer) ASSERT_EQ(b, 0);

    // The custom rider from the custom-rider defaults, found before any database rider.
    const DynamicPilot& pilot = config.GetMyZEProfileData().CustomPilot;
    EXPECT_EQ(pilot.GetTeamId(), CObjectId("TEAM_KESTREL"));
    // The vehicle follows from the team. The next check rules out the case where both lookups
    // found nothing and two empty ids compared equal.
    EXPECT_EQ(pilot.GetVehicleId(), GetTeamVehicleId(CObjectId("TEAM_KESTREL")));
    EXPECT_FALSE(pilot.GetVehicleId().IsEmpty());
    EXPECT_EQ(pilot.GetNationId(), CObjectId("NAT_ALDORIA"));
    EXPECT_EQ(pilot.GetNumber(), 7);
    EXPECT_EQ(pilot.Height, 175);
    EXPECT_EQ(pilot.Age, 20);
    EXPECT_EQ(pilot.Color, CObjectId("COL_RED"));
    EXPECT_EQ(pilot.Font, CObjectId("CustomFont001"));
    EXPECT_EQ(std::u16string(pilot.NickName), u"The Rookie");
    EXPECT_EQ(ConfigLiteral(pilot.GetCompleteName()), u"Alex Rider");
    EXPECT_EQ(ConfigLiteral(pilot.GetShortName()), u"A. Rider");
    // The lookup returns the address of the rider inside this configuration. Destruction must
    // therefore take him out of the lookups, or they would keep a dangling pointer; the count
    // after the block checks that.
    EXPECT_EQ(FindPilot(CObjectId("CUSTOM_PILOT")), &pilot);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Save.MainMenuConfig"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("UI.Options"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("MyZE"), nullptr);
  EXPECT_EQ(GetDynamicPilotArrayCount(), 0) << "the custom riders left the lookups";
}

TEST_F(MainMenuConfigTest, LongDefaultNamesKeepSixtyThreeCharacters) {
  // 80 characters are more than the name field holds: 63 are kept, and index 63 takes the
  // terminator.
  const std::string longName(80, 'x');
  {
    std::ifstream in("Data/DB/MyZE/DB_MyRQDefaults.xml");
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("<Name>Alex</Name>");
    // Without this check, a sample that had changed its wording would leave the file unedited and
    // the test would say nothing about long names.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen("<Name>Alex</Name>"), "<Name>" + longName + "</Name>");
    // The file is rewritten from the text already read. The stream closes at the end of this
    // block, which writes everything out before LoadDatabase opens the file.
    std::ofstream out("Data/DB/MyZE/DB_MyRQDefaults.xml", std::ios::trunc);
    out << text;
  }
  LoadDatabase();
  MainMenuConfig config(nullptr);
  const DynamicPilot& pilot = config.GetMyZEProfileData().CustomPilot;
  EXPECT_EQ(std::u16string(pilot.Name), std::u16string(63, u'x'));
  EXPECT_EQ(pilot.Name[63], u'\0');
  EXPECT_EQ(std::u16string(pilot.Surname), u"Rider") << "the next field is untouched";
}

TEST_F(MainMenuConfigTest, ChangedOptionsUntilTheNextSaveOrLoad) {
  LoadDatabase();
  MainMenuConfig config(nullptr);
  const KIV::Metadata::ActionContainerBase* actions = MainMenuConfig::GetMetadata()->GetActionContainer();
  ASSERT_NE(actions, nullptr);
  // The actions are checked by position as well as by name, so adding or reordering one fails
  // here.
  ASSERT_EQ(actions->GetActionCount(), 3);
  EXPECT_STREQ(actions->GetActionAt(0)->GetName(), "OnPostLoad");
  EXPECT_STREQ(actions->GetActionAt(1)->GetName(), "OnPostSave");
  EXPECT_STREQ(actions->GetActionAt(2)->GetName(), "OnPreSave");

  config.GetRaceOptions().SetTyreWear(!config.GetRaceOptions().TyreWear);
  EXPECT_FALSE(config.HasChangedOptions()) << "tyre wear is not tracked";
  config.GetRaceOptions().SetAiDifficulty(config.GetRaceOptions().AiDifficulty);
  EXPECT_FALSE(config.HasChangedOptions()) << "the same value";
  // The setter compares with the value held: the call above changed nothing and left the flag
  // down, while one step more raises it.
  config.GetRaceOptions().SetAiDifficulty(config.GetRaceOptions().AiDifficulty + 1);
  EXPECT_TRUE(config.HasChangedOptions());
  EXPECT_TRUE(actions->FindAction("OnPreSave")->Invoke(&config));
  EXPECT_TRUE(config.HasChangedOptions()) << "nothing happens before a save";
  // The step is called directly to see its answer. False does not mean failure here, since the
  // flag is cleared all the same.
  EXPECT_FALSE(config.OnPostSave()) << "the save step answers false";
  EXPECT_FALSE(config.HasChangedOptions());

  // Adding 5 to the current value makes sure that it differs, so the flag is up again before the
  // load step is tried.
  config.GetOptions().SetHudAlpha(config.GetOptions().GetHudAlpha(0) + 5, 0);
  EXPECT_TRUE(config.HasChangedOptions());
  // No XML is read here: the after-load action is enough to clear the flag.
  EXPECT_TRUE(actions->FindAction("OnPostLoad")->Invoke(&config));
  EXPECT_FALSE(config.HasChangedOptions());
}

TEST_F(MainMenuConfigTest, AfterALoadTheProfileIsWorkedOutAgain) {
  LoadDatabase();
  MainMenuConfig config(nullptr);
  // Set before the load to values that can be recognised afterwards, since the load must leave
  // this record alone.
  config.GetVoiceOverData().m_CutSceneVoiceOverData.PlayerRacePosition = 4;
  config.GetVoiceOverData().m_CutSceneVoiceOverData.TeamObjectiveReached = true;
  // This reference and the one to the first player are used again after the load, so the load has
  // to fill these same objects and not replace them.
  Options::PlayerOptions& second = *config.GetOptions().GetPlayerOptions(1);
  // The filter is copied as raw bytes and later compared with memcmp, so a change in any part of
  // it shows without naming its fields.
  std::vector<KIV::uint8> secondFilter(sizeof(second.m_InputFilter));
  std::memcpy(secondFilter.data(), &second.m_InputFilter, secondFilter.size());
  Options::PlayerOptions& first = *config.GetOptions().GetPlayerOptions(0);
  std::vector<KIV::uint8> firstFilter(sizeof(first.m_InputFilter));
  std::memcpy(firstFilter.data(), &first.m_InputFilter, firstFilter.size());

  // The text gives each step something to work out: two players with different deadzones, a named,
  // an empty and an unnamed preset slot, and a rider with another team, font and number than the
  // defaults.
  LoadProfile(config,
              "<MainMenuConfig FirstTimeDone=\"1\">"
              "<Options><PlayerOptions><WheelOptions AccDeadzone=\"60\" SteeringDeadzone=\"70\"/></PlayerOptions>"
              "<PlayerOptions><WheelOptions AccDeadzone=\"80\" SteeringDeadzone=\"90\"/></PlayerOptions></Options>"
              "<DynamicPresetAddon><Addons><Data Key=\"CUSTOM_PRESET_00\" Name=\"Mud line\" Empty=\"0\"/></Addons>"
              "<Addons><Data Key=\"CUSTOM_PRESET_01\" Empty=\"1\"/></Addons>"
              "<Addons><Data Key=\"TempPreset\" Empty=\"0\"/></Addons></DynamicPresetAddon>"
              "<MyZEProfileData><CustomPilot TeamKey=\"TEAM_VORTA\" Font=\"CustomFont002\" RaceNumber=\"12\""
              " Name=\"Mia\" Surname=\"Stone\" NickName=\"Stoney\" ShortName=\"M. Stone\"/></MyZEProfileData>"
              "<VoiceOverData><Items Id=\"VO_WELCOME\" Count=\"6\"/></VoiceOverData>"
              "</MainMenuConfig>");

  EXPECT_TRUE(config.IsFirstTimeDone());
  const DynamicPilot& pilot = config.GetMyZEProfileData().CustomPilot;
  EXPECT_EQ(pilot.GetTeamId(), CObjectId("TEAM_VORTA"));
  // The text names only the team. The vehicle has to be looked up again from it, and the next
  // check makes sure that it is not the one left over from the default team.
  EXPECT_EQ(pilot.GetVehicleId(), GetTeamVehicleId(CObjectId("TEAM_VORTA")));
  EXPECT_NE(pilot.GetVehicleId(), GetTeamVehicleId(CObjectId("TEAM_KESTREL")));
  // The complete name is not in the text either: it is joined from Name and Surname, Mia and
  // Stone.
  EXPECT_EQ(ConfigLiteral(pilot.GetCompleteName()), u"Mia Stone");
  EXPECT_EQ(ConfigLiteral(pilot.GetNickNameText()), u"Stoney");
  EXPECT_EQ(ConfigLiteral(pilot.GetShortName()), u"M. Stone");
  // The bike image comes from the team's database record, and the number image below is a path
  // built from the font and the race number 12.
  EXPECT_STREQ(pilot.GetRidersBikeSmallImage().c_str(), DB::FindTeam(CObjectId("TEAM_VORTA"))->m_BikeSmall.c_str());
  KIV::TString<char> number;
  DB::FormatRiderFontImagePath(number, CObjectId("CustomFont002"), 12);
  EXPECT_STREQ(pilot.GetNumberImage().c_str(), number.c_str());

  // Every slot's display name is worked out again.
  ASSERT_EQ(config.GetDynamicPresetAddon().GetCount(), 3);
  EXPECT_EQ(std::u16string(config.GetDynamicPresetAddon().GetAt(0)->Data.Name), u"Mud line");
  // The display name depends on the slot: slot 0 has a name of its own, slot 1 is marked empty and
  // shows EMPTY_SLOT, and slot 2 is filled but unnamed and shows CAR_PRESET_CUSTOM.
  EXPECT_EQ(config.GetDynamicPresetAddon().GetAt(1)->GetName().GetKey(), CObjectId("EMPTY_SLOT"));
  EXPECT_EQ(config.GetDynamicPresetAddon().GetAt(2)->GetName().GetKey(), CObjectId("CAR_PRESET_CUSTOM"));

  // Player 0's wheel settings reach its input filter; player 1's wait for one of its values to be set.
  EXPECT_NE(std::memcmp(firstFilter.data(), &first.m_InputFilter, firstFilter.size()), 0);
  EXPECT_EQ(std::memcmp(secondFilter.data(), &second.m_InputFilter, secondFilter.size()), 0);
  // 80 is the value the text already gave player 1, so the setter must pass the settings on to the
  // filter even when the value itself does not change.
  config.GetOptions().SetAccDeadzone(80, 1);
  EXPECT_NE(std::memcmp(secondFilter.data(), &second.m_InputFilter, secondFilter.size()), 0);

  // The voice-over counts come back; the cut-scene record is not part of the profile.
  ASSERT_NE(config.GetVoiceOverData().FindItem(CObjectId("VO_WELCOME")), nullptr);
  EXPECT_EQ(config.GetVoiceOverData().FindItem(CObjectId("VO_WELCOME"))->Count, 6);
  EXPECT_EQ(config.GetVoiceOverData().m_CutSceneVoiceOverData.PlayerRacePosition, 4);
  EXPECT_TRUE(config.GetVoiceOverData().m_CutSceneVoiceOverData.TeamObjectiveReached);
  // The flag stays down after the setter call above too, which gave the deadzone the value it
  // already had.
  EXPECT_FALSE(config.HasChangedOptions());
}

// A saved rider whose font the database does not list (a font key of an older database) takes the
// default font, whose faces his suit is written in; a listed font is kept.
TEST_F(MainMenuConfigTest, ASavedFontTheDatabaseDoesNotListGivesWayToTheDefaultFont) {
  LoadDatabase();
  // Each pair holds the font in the save and the font expected after loading. The second pair
  // shows that the fallback does not replace a font the database lists.
  for (const auto& [saved, kept] : {std::pair<const char*, const char*>{"FONT_BLOCK", "CustomFont001"},
                                    {"CustomFont002", "CustomFont002"}}) {
    // A new configuration for each round, so that the font of the first cannot carry over into the
    // second.
    MainMenuConfig config(nullptr);
    LoadProfile(config, std::string("<MainMenuConfig FirstTimeDone=\"1\"><MyZEProfileData><CustomPilot TeamKey=\"TEAM_VORTA\" "
                                    "Font=\"") + saved + "\" RaceNumber=\"12\"/></MyZEProfileData></MainMenuConfig>");
    const DynamicPilot& pilot = config.GetMyZEProfileData().CustomPilot;
    EXPECT_EQ(pilot.Font, CObjectId(kept)) << saved;
    KIV::TString<char> number;
    // The path is built from the font that was kept, so the replacement has to happen before the
    // rider's number image is worked out.
    DB::FormatRiderFontImagePath(number, CObjectId(kept), 12);
    EXPECT_STREQ(pilot.GetNumberImage().c_str(), number.c_str()) << saved;
    // Two empty paths would also compare equal, so this makes sure that there is an image at all.
    EXPECT_NE(pilot.GetNumberImage().c_str()[0], '\0') << saved;
  }
}

// Moves every plain value of the object's saved tree away from what it holds, growing empty arrays
// by one element first, so that a member the save skips cannot read back equal by chance.
class ProfileWalker {
 public:
  // The three passes share one Walk. Perturbing works on the first object and takes no second,
  // shaping resizes arrays in the second, and comparing writes to neither.
  enum Mode { kPerturb, kShape, kCompare };

  // Changes every leaf of object; returns how many were changed.
  int Perturb(const KIV::Metadata::Class* cls, void* object) {
    // The counter is more than the result: Change derives each new value from it, so starting at 0
    // makes a run repeatable.
    m_changed = 0;
    Walk(cls, object, nullptr, "", kPerturb);
    return m_changed;
  }
  // Gives every array of b the element count it has in a, as the live profile has before a load.
  void Shape(const KIV::Metadata::Class* cls, void* a, void* b) { Walk(cls, a, b, "", kShape); }
  // Paths of the leaves of a and b (same class) that differ.
  std::vector<std::string> Differences(const KIV::Metadata::Class* cls, void* a, void* b) {
    m_differences.clear();
    Walk(cls, a, b, "", kCompare);
    return m_differences;
  }

 private:
  // An identifier can show up as the property's type handler or as its class, and both must count.
  // Otherwise Walk would descend into it as a nested record instead of treating it as one value.
  static bool IsObjectId(const KIV::Metadata::Property& property) {
    const auto* id = KIV::Metadata::MetadataTypeHandler<CObjectId>::Instance();
    return property.GetTypeHandler() == id || property.GetClass() == id;
  }
  // Bytes of a plain leaf this walker handles, 0 for what it leaves alone (texts, strings, pointers).
  static size_t LeafSize(const KIV::Metadata::Property& property) {
    if (property.IsIndirect()) return 0;
    switch (property.GetXmlType()) {
      case KIV::Metadata::kXmlInt:
      case KIV::Metadata::kXmlReal:
      case KIV::Metadata::kXmlEnum:
      case KIV::Metadata::kXmlHash:
      case KIV::Metadata::kXmlTime:
      case KIV::Metadata::kXmlDate:
      case KIV::Metadata::kXmlSpeed:
      case KIV::Metadata::kXmlAngle:
        return 4;
      case KIV::Metadata::kXmlBool:
      case KIV::Metadata::kXmlInt8:
        return 1;
      case KIV::Metadata::kXmlInt16:
        return 2;
      case KIV::Metadata::kXmlUInt64:
        return 8;
      case KIV::Metadata::kXmlStruct:
        // Among structs only identifiers are leaves. Others are walked through their class, and 0
        // makes the walker pass over what it cannot change.
        return IsObjectId(property) ? sizeof(CObjectId) : 0;
      default:
        return 0;
    }
  }
  void Change(const KIV::Metadata::Property& property, void* element) {
    // Counted first, so the number is at least 1. The eighth change, for example, adds 0.5 + 8 % 7
    // = 1.5 to a float, 1 + 8 % 3 = 3 to a byte and 1 + 8 % 5 = 4 to a 32-bit integer.
    ++m_changed;
    const KIV::Metadata::XmlType type = property.GetXmlType();
    // The order of the branches matters: bools are also one byte and the real types also four, so
    // they must be caught before the branches that go by size alone. A bool is flipped because
    // adding to its byte could leave something that is neither true nor false.
    if (type == KIV::Metadata::kXmlBool) {
      *static_cast<bool*>(element) = !*static_cast<bool*>(element);
    } else if (type == KIV::Metadata::kXmlReal || type == KIV::Metadata::kXmlTime || type == KIV::Metadata::kXmlDate ||
               type == KIV::Metadata::kXmlSpeed || type == KIV::Metadata::kXmlAngle) {
      *static_cast<float*>(element) += 0.5f + static_cast<float>(m_changed % 7);
    } else if (IsObjectId(property)) {
      CObjectId& id = *static_cast<CObjectId*>(element);
      // The running number gives each identifier a name of its own, so two that were swapped on
      // the way back would also be noticed.
      id = CObjectId(("SAVED_ID_" + std::to_string(m_changed)).c_str());
    } else if (LeafSize(property) == 1) {
      *static_cast<KIV::uint8*>(element) += static_cast<KIV::uint8>(1 + m_changed % 3);
    } else if (LeafSize(property) == 2) {
      *static_cast<KIV::int16*>(element) += static_cast<KIV::int16>(1 + m_changed % 5);
    } else if (LeafSize(property) == 4) {
      *static_cast<KIV::int32*>(element) += 1 + m_changed % 5;
    } else {
      *static_cast<KIV::uint64*>(element) += 1 + static_cast<KIV::uint64>(m_changed);
    }
  }
  void Walk(const KIV::Metadata::Class* cls, void* a, void* b, const std::string& path, Mode mode) {
    const bool perturb = mode == kPerturb;
    // Goes up through the parent classes with the same object, so inherited members are covered
    // too.
    for (; cls != nullptr; cls = cls->GetParent()) {
      for (int i = 0; i < cls->GetPropertyCount(); ++i) {
        const KIV::Metadata::Property& property = *cls->GetPropertyAt(i);
        // A computed value (a getter) is not stored in the record: nothing to change or to save.
        if (property.GetAccessor() == nullptr || property.GetAccessor()->IsReadOnly()) continue;
        const std::string name = path + "/" + property.GetName();
        if (perturb && property.GetCount(a) == 0) property.Resize(a, 1);
        // Read after the resize, so that an element just added is visited as well.
        const int count = property.GetCount(a);
        if (mode == kShape && property.GetCount(b) != count) property.Resize(b, count);
        // Arrays of different length are reported once and then skipped, because indexing both by
        // the first one's count could run past the end of the second. An entry made while shaping
        // does no harm: Differences clears the list before it compares.
        if (!perturb && property.GetCount(b) != count) {
          m_differences.push_back(name + " (count)");
          continue;
        }
        for (int e = 0; e < count; ++e) {
          void* x = property.GetDataPtr(a, e);
          void* y = perturb ? nullptr : property.GetDataPtr(b, e);
          // Elements without storage are skipped. While perturbing there is no second object, so
          // only the first pointer is tested.
          if (x == nullptr || (!perturb && y == nullptr)) continue;
          // Builds the path a failure shows, with an index even for single members, such as
          // /MyZEProfileData[0]/CustomPilot[0].
          const std::string at = name + "[" + std::to_string(e) + "]";
          if (property.GetClass() != nullptr && !IsObjectId(property)) {
            // Only records embedded in the object are entered; objects behind a pointer are left
            // alone.
            if (!property.IsIndirect()) Walk(property.GetClass(), x, y, at, mode);
            continue;
          }
          const size_t size = LeafSize(property);
          // Shaping is concerned with counts only, so it stops here before any value is read or
          // written.
          if (size == 0 || mode == kShape) continue;
          if (perturb) {
            Change(property, x);
          } else if (std::memcmp(x, y, size) != 0) {
            m_differences.push_back(at);
          }
        }
      }
    }
  }

  int m_changed = 0;
  std::vector<std::string> m_differences;
};

TEST_F(MainMenuConfigTest, AProfileSavedWithEveryFieldChangedReadsBackWhole) {
  LoadDatabase();
  const KIV::Metadata::Class* cls = MainMenuConfig::GetMetadata();
  MainMenuConfig saved(nullptr);
  // The fields a player notices first, named so that a failure reads plainly.
  saved.SetFirstTimeDone(true);
  // Perturb moves these values once more, which is why the checks after the load compare with
  // saved and not with the numbers written here.
  saved.GetRaceOptions().SetAiDifficulty(saved.GetRaceOptions().AiDifficulty + 2);
  saved.GetRaceOptions().RewindsCount = 3;
  saved.GetPlayerChoice().TrackId = CObjectId("TRACK_SAVED");
  // The first and the last byte are marked, so a buffer cut short at either end would show.
  saved.SafeBuffer[0] = 0x5a;
  saved.SafeBuffer[MainMenuConfig::kSafeBufferSize - 1] = 0xa5;
  saved.GetMyZEProfileData().Credits = 4321;
  ProfileWalker walker;
  // The buffer's bytes can account for kSafeBufferSize changes at most. Asking for over 100 more
  // shows that the walker really reached the other members; one that skipped them would make the
  // final comparison pass too easily.
  EXPECT_GT(walker.Perturb(cls, &saved), MainMenuConfig::kSafeBufferSize + 100);

  // The registry as the database's start-up leaves it: identifiers have their own serializer.
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context;
  // The context keeps only a pointer, so the registry has to outlive it and must have its
  // serializers before the size is worked out.
  context.registry = &registry;
  // The size is calculated first and the buffer made exactly that long. Serialize and Deserialize
  // both answer 0 on success.
  const KIV::int32 size = context.CalculateSize(cls, &saved);
  ASSERT_GT(size, MainMenuConfig::kSafeBufferSize);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(cls, &saved, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);

  MainMenuConfig loaded(nullptr);
  // Must come before Deserialize: where Perturb grew an empty array to one element, a fresh
  // profile still has none, so the counts are brought into line first.
  walker.Shape(cls, &saved, &loaded);
  ASSERT_EQ(context.Deserialize(cls, &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);
  EXPECT_EQ(loaded.IsFirstTimeDone(), saved.IsFirstTimeDone());
  EXPECT_EQ(loaded.GetRaceOptions().AiDifficulty, saved.GetRaceOptions().AiDifficulty);
  EXPECT_EQ(loaded.GetRaceOptions().RewindsCount, saved.GetRaceOptions().RewindsCount);
  EXPECT_EQ(loaded.GetPlayerChoice().TrackId, saved.GetPlayerChoice().TrackId);
  EXPECT_EQ(loaded.GetMyZEProfileData().Credits, saved.GetMyZEProfileData().Credits);
  EXPECT_EQ(std::memcmp(loaded.SafeBuffer, saved.SafeBuffer, sizeof(saved.SafeBuffer)), 0);
  // Covers the members not named above, comparing each leaf byte for byte, so floats must come
  // back exactly.
  const std::vector<std::string> lost = walker.Differences(cls, &saved, &loaded);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(lost.empty()) << lost.size() << " members read back changed, first " << lost.front();
}

TEST(MainMenuConfigMetadataTest, SavedMembersInTheirOrder) {
  const KIV::Metadata::Class* cls = MainMenuConfig::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "GameData::MainMenuConfig");
  // Names and order are compared together, so a member added, removed or moved fails here. Neither
  // a database nor a configuration object is needed.
  const std::vector<std::string> expected = {
      "SafeBuffer",         "Options",    "RaceOptions",  "RaceOptionsContextSettings", "PlayerChoice",
      "DynamicPresetAddon", "DynamicPhotoAfxPresetAddon", "UIPlayerSelections", "GameStats", "ZEPHStats",
      "RecordsStats",       "CustomData", "OLCustomData", "FirstTimeDone", "MyZEProfileData", "VoiceOverData"};
  std::vector<std::string> names;
  for (int i = 0; i < cls->GetPropertyCount(); ++i) names.push_back(cls->GetPropertyAt(i)->GetName());
  EXPECT_EQ(names, expected);
  // Called without an object, GetCount gives the fixed length of the array as declared.
  EXPECT_EQ(cls->GetPropertyAt(0)->GetCount(), MainMenuConfig::kSafeBufferSize);
  // Without an instancer the metadata cannot create a configuration, so a reader has to be handed
  // an existing one, as LoadProfile does.
  EXPECT_EQ(cls->GetInstancer(), nullptr) << "made by the main menu only";
}

}  // namespace
