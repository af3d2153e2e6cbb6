// The dirt model: the dirt properties file and its rejections, the materials each dirt type takes
// from the terrains, the rims' and treads' dirtying and cleaning, and the component's parts and
// replay state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/dirt/DirtProperties.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace dirt_tests {

// The same file under two spellings: MakeImage takes the forward-slash path to create it, and the
// store's Init opens it by the backslash path, so the two must change together.
constexpr const char* kFile = "Data/DirtProperties.xml";
constexpr const char* kPath = "Data\\DirtProperties.xml";

class DirtFileTest : public xmltest::XmlFolderTest {
 protected:
  // Writes the body under an XML declaration and returns what Init says of it. The check inside is
  // an EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
  // Without a source no terrain gives materials to the types.
  bool Read(DirtPropertiesStore& store, const std::string& body, const Physics::ResourceManager* source = nullptr) {
    EXPECT_TRUE(MakeImage(kFile, "<?xml version=\"1.0\"?>\n" + body));
    return store.Init(source, kPath);
  }
  // Speeds are written in km/h, so the default maximum of 36 is read as 10 m/s. The arguments are
  // strings so that a test can also put "nan", "inf" or a negative number into the attribute
  // unchanged.
  static std::string Type(const std::string& id, const std::string& minSpeed = "0", const std::string& maxSpeed = "36",
                          const std::string& toDirt = "2", const std::string& toClean = "4") {
    return "<DirtType id=\"" + id + "\" minSpeed=\"" + minSpeed + "\" maxSpeed=\"" + maxSpeed + "\" timeToMaxDirt=\"" +
           toDirt + "\" timeToMaxClean=\"" + toClean + "\"/>";
  }
};

TEST_F(DirtFileTest, TheFileGivesTypesInMetresPerSecondTheFordAndTheInfluencesAndTheTerrainsGiveTheMaterials) {
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  // Index and bit are read from the returned entries and not assumed, since the catalogue is a
  // shared instance that may already hold other materials.
  const CollisionLib::Material* mud = catalog->AddMaterial(CObjectId("DIRT_TEST_MUD"));
  const CollisionLib::Material* bog = catalog->AddMaterial(CObjectId("DIRT_TEST_BOG"));
  const CollisionLib::Material* rock = catalog->AddMaterial(CObjectId("DIRT_TEST_ROCK"));
  ASSERT_TRUE(mud != nullptr && bog != nullptr && rock != nullptr);
  Physics::ResourceManager terrains;
  // The terrain at a material's index names the dirt type that the material belongs to. Two
  // materials name "Mud", so its mask must join both bits.
  std::snprintf(terrains.GetTerrains()[mud->index].dirtType, Physics::Terrain::kDirtTypeLength, "%s", "Mud");
  std::snprintf(terrains.GetTerrains()[bog->index].dirtType, Physics::Terrain::kDirtTypeLength, "%s", "Mud");
  std::snprintf(terrains.GetTerrains()[rock->index].dirtType, Physics::Terrain::kDirtTypeLength, "%s", "Gravel");

  DirtPropertiesStore store;
  ASSERT_TRUE(Read(store,
                   "<DirtProperties>" + Type("Mud", "36", "72") + Type("Sand") +
                       "<Ford maxSpeed=\"18\" timeToMaxClean=\"3\" distanceToCleanWheelThread=\"5\"/>"
                       "<Influences><Part name=\"RimRearLeft\" influences=\" 0.5 ,2, abc,-1,nan,inf\"/></Influences>"
                       "</DirtProperties>",
                   &terrains));
  ASSERT_EQ(store.GetDirtTypeCount(), 2);
  const DirtTypeEntry* type = store.FindDirtType(CObjectId("Mud"));
  ASSERT_NE(type, nullptr);
  // 36 km/h / 3.6 = 10 m/s and 72 / 3.6 = 20; the ford's 18 becomes 5 in the same way. Times and
  // distances are taken over unconverted.
  EXPECT_FLOAT_EQ(type->minSpeed, 10.0f);
  EXPECT_FLOAT_EQ(type->maxSpeed, 20.0f);
  EXPECT_EQ(type->index, 0);
  EXPECT_EQ(type->bit, 1u);
  EXPECT_EQ(type->materialMask, mud->bit | bog->bit);
  EXPECT_EQ(type->materialCount, 2);
  EXPECT_EQ(store.FindDirtType(CObjectId("Sand"))->materialMask, 0u);  // "Gravel" is no type of the file
  EXPECT_FLOAT_EQ(store.fordMaxSpeed, 5.0f);
  EXPECT_FLOAT_EQ(store.fordTimeToClean, 3.0f);
  EXPECT_FLOAT_EQ(store.fordDistanceToClean, 5.0f);
  ASSERT_EQ(store.GetInfluences().size(), 1u);
  EXPECT_EQ(store.GetInfluences()[0].part, CObjectId("RimRearLeft"));
  // Each entry of the list keeps its place, whatever it holds: blanks around 0.5 are ignored, 2 is
  // cut to 1, and text, negatives, nan and inf all become 0. Infinity is not cut to 1 as 2 is.
  EXPECT_EQ(store.GetInfluences()[0].values, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}));

  // The eight parts in their order.
  ASSERT_EQ(store.GetPartCount(), 8);
  // A part's index is its place in kPartNames and its bit is that same position. The 1 is widened
  // to 64 bits before the shift so that it has the type of the mask.
  for (int i = 0; i < 8; ++i) {
    const DirtPartEntry* part = store.FindPart(CObjectId(DirtPropertiesStore::kPartNames[i]));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->index, i);
    EXPECT_EQ(part->bit, KIV::uint64{1} << i);
  }
  EXPECT_EQ(store.FindPart(CObjectId("TreadMiddle")), nullptr);
}

TEST_F(DirtFileTest, WithoutAFordTheDefaultsStayAndEveryMalformedFileFails) {
  DirtPropertiesStore plain;
  ASSERT_TRUE(Read(plain, "<DirtProperties>" + Type("Dust") + "</DirtProperties>"));
  // A maximum speed of 0 is thus an ordinary state of a store, not an error; the rims' water test
  // below runs with exactly this value.
  EXPECT_EQ(plain.fordMaxSpeed, 0.0f);
  EXPECT_EQ(plain.fordTimeToClean, 1.0f);
  EXPECT_FLOAT_EQ(plain.fordDistanceToClean, 2.5132742f);

  std::string many;
  // One more than the 64 types that AddDirtType accepts, so only the last of them makes the file
  // fail.
  for (int i = 0; i < 65; ++i) many += Type("T" + std::to_string(i));
  const std::string ford = "<Ford maxSpeed=\"10\" timeToMaxClean=\"1\" distanceToCleanWheelThread=\"1\"/>";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a 65th type", "<DirtProperties>" + many + "</DirtProperties>"},
      {"two fords", "<DirtProperties>" + ford + ford + "</DirtProperties>"},
      {"another root", "<Dirt>" + Type("Dust") + "</Dirt>"},
      {"no children", "<DirtProperties/>"},
      {"an unknown child", "<DirtProperties>" + Type("Dust") + "<Smoke/></DirtProperties>"},
      {"a type without id", "<DirtProperties><DirtType minSpeed=\"0\" maxSpeed=\"1\" timeToMaxDirt=\"1\" "
                            "timeToMaxClean=\"1\"/></DirtProperties>"},
      {"a type without a time", "<DirtProperties><DirtType id=\"A\" minSpeed=\"0\" maxSpeed=\"1\" "
                                "timeToMaxDirt=\"1\"/></DirtProperties>"},
      {"min above max", "<DirtProperties>" + Type("A", "40", "30") + "</DirtProperties>"},
      {"negative min", "<DirtProperties>" + Type("A", "-1", "30") + "</DirtProperties>"},
      {"no time to dirt", "<DirtProperties>" + Type("A", "0", "30", "0") + "</DirtProperties>"},
      {"a ford of time 0", "<DirtProperties><Ford maxSpeed=\"10\" timeToMaxClean=\"0\" "
                           "distanceToCleanWheelThread=\"1\"/></DirtProperties>"},
      {"a ford of negative distance", "<DirtProperties><Ford maxSpeed=\"10\" timeToMaxClean=\"1\" "
                                      "distanceToCleanWheelThread=\"-1\"/></DirtProperties>"},
      {"a part without influences", "<DirtProperties><Influences><Part name=\"RimRearLeft\"/></Influences>"
                                    "</DirtProperties>"},
      {"another element in the influences", "<DirtProperties><Influences><Rim name=\"A\" influences=\"1\"/>"
                                            "</Influences></DirtProperties>"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh store, so nothing read for one file can decide the result of the
    // next.
    DirtPropertiesStore store;
    EXPECT_FALSE(Read(store, c.body)) << c.what;
    // The count must stay within the limit even after a failed read; this matters for the file of
    // 65 types.
    EXPECT_LE(store.GetDirtTypeCount(), DirtPropertiesStore::kMaxDirtTypes) << c.what;
  }
  DirtPropertiesStore missing;
  // The part entries don't come from the file: a store whose file could not be opened still has
  // all eight.
  EXPECT_FALSE(missing.Init(nullptr, "Data\\NoSuchDirt.xml"));
  EXPECT_EQ(missing.GetPartCount(), 8);
}

// A rejected type or ford keeps its values stored, as the file gives them: the rejection names the
// element and its values, for the race load to refuse; a malformed file or a sound one names none.
TEST_F(DirtFileTest, ARejectedTypeOrFordNamesItselfAndItsValues) {
  const struct {
    const char* what;
    std::string body;
    const char* rejection;  // its start, "" for none
  } cases[] = {
      {"a NaN minimum speed", "<DirtProperties>" + Type("Mud", "nan") + "</DirtProperties>",
       "\"DirtType\" \"Mud\" gives minSpeed nan, maxSpeed 36, timeToMaxDirt 2, timeToMaxClean 4"},
      {"an infinite time to clean", "<DirtProperties>" + Type("Dust") + Type("Sand", "0", "36", "2", "inf") +
                                        "</DirtProperties>",
       "\"DirtType\" \"Sand\" gives minSpeed 0, maxSpeed 36, timeToMaxDirt 2, timeToMaxClean inf"},
      {"min above max", "<DirtProperties>" + Type("A", "40", "30") + "</DirtProperties>",
       "\"DirtType\" \"A\" gives minSpeed 40, maxSpeed 30"},
      {"a NaN ford distance", "<DirtProperties><Ford maxSpeed=\"10\" timeToMaxClean=\"1\" "
                              "distanceToCleanWheelThread=\"nan\"/></DirtProperties>",
       "\"Ford\" gives maxSpeed 10, timeToMaxClean 1, distanceToCleanWheelThread nan"},
      {"a malformed file", "<DirtProperties><Smoke/></DirtProperties>", ""},
      {"a sound file", "<DirtProperties>" + Type("Dust") + "</DirtProperties>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DirtPropertiesStore store;
    // Only the sound file is expected to load. An empty rejection alone doesn't mean success,
    // because the malformed file names none either, so its body is told apart by the "Smoke"
    // element.
    EXPECT_EQ(Read(store, c.body), c.rejection[0] == '\0' && c.body.find("Smoke") == std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It lets a case give just the beginning of the message, as "min above max" does.
    EXPECT_EQ(store.GetRejection().rfind(c.rejection, 0), 0u) << store.GetRejection();
    // An empty prefix matches every string, so the cases without a rejection need this exact
    // comparison as well.
    if (c.rejection[0] == '\0') {
      EXPECT_EQ(store.GetRejection(), "");
    }
  }
}

TEST(DirtStoreTest, AppendingGrowsTheBlockAndLookupsFindTheLastEntry) {
  DirtPropertiesStore store;
  for (int i = 0; i < 64; ++i) ASSERT_NE(store.AddDirtType(CObjectId(("T" + std::to_string(i)).c_str())), nullptr);
  // A full store refuses a new id by returning null, while the next line shows that an id already
  // held is still found in the full store.
  EXPECT_EQ(store.AddDirtType(CObjectId("T64")), nullptr);
  EXPECT_EQ(store.AddDirtType(CObjectId("T3")), &store.GetDirtType(3));  // an existing one is found
  // Appending copies past the limit of the file's reading; the later copy is found first.
  DirtTypeEntry copy = store.GetDirtType(5);
  copy.minSpeed = 7.0f;
  // Unlike AddDirtType, appending neither looks for an existing id nor stops at 64: afterwards the
  // store holds two entries for "T5", and a lookup must meet the later one, with minSpeed 7.
  ASSERT_TRUE(store.AppendDirtType(copy));
  EXPECT_EQ(store.GetDirtTypeCount(), 65);
  EXPECT_EQ(store.FindDirtType(CObjectId("T5"))->minSpeed, 7.0f);
  // The first entry must survive the growth of the block unchanged.
  EXPECT_EQ(store.GetDirtType(0).id, CObjectId("T0"));
}

// ---- the dirty parts

// A store of three dirt types, each with its own material bit; A and F come from the terrain.
struct DirtRig {
  DirtPropertiesStore store;
  Physics::Terrain terrains[3];
  Physics::Wheel wheel;

  // With these numbers a step of 0.5 s at full speed dirties a rim by 0.5 * 0.8 / (2 * 4) = 0.05
  // and cleans one by 0.5 * 0.8 / (2 * 8) = 0.025. The parts are given the addresses of the store
  // and the wheel, so the rig must outlive them, and a change to the rig shows at their next
  // update.
  DirtRig() {
    for (int i = 0; i < 3; ++i) {
      DirtTypeEntry* type = store.AddDirtType(CObjectId(("Type" + std::to_string(i)).c_str()));
      type->minSpeed = 2.0f;
      type->maxSpeed = 10.0f;
      type->timeToFullDirt = 4.0f;
      type->timeToFullClean = 8.0f;
      // The material index given to the store and the bit in the terrain must agree, here 10, 11
      // and 12, because a part finds its dirt type through the material of the terrain under its
      // wheel.
      store.AddMaterial(*type, static_cast<KIV::uint32>(10 + i));
      terrains[i].material.index = static_cast<KIV::uint32>(10 + i);
      terrains[i].material.bit = KIV::uint64{1} << (10 + i);
      terrains[i].maxDirtPercentage = 0.8f;
      terrains[i].timeToMaxDirtMultiplier = 2.0f;
    }
    store.fordMaxSpeed = 5.0f;
    store.fordTimeToClean = 2.0f;
    store.fordDistanceToClean = 4.0f;
    // This points into the rig itself, so the wheel of a copied rig would still refer to the
    // terrain of the first one.
    wheel.m_terrain = &terrains[0];
    wheel.m_bOnGround = true;
    // Makes the treads' speeds easy to follow: a rotation of 20 rad/s is 20 * 0.5 = 10 m/s.
    wheel.m_fRollingRadius = 0.5f;
    wheel.m_currentTerrainTyreProperties.m_dirt.distanceToCover = 20.0f;
    wheel.m_currentTerrainTyreProperties.m_dirt.distanceToClean = 40.0f;
  }
  void Levels(DirtyPart& part, float a, float b, float c) {
    part.SetLevel(0, a);
    part.SetLevel(1, b);
    part.SetLevel(2, c);
  }
};

TEST(DirtyPartTest, ARimGainsWithItsSpeedUpToTheMaterialsAmountAndCleansTheOtherTypes) {
  const float t = 0.5f;
  // The largest gain of one step: 0.5 * 0.8 / 8 = 0.05.
  const float full = t * 0.8f / (2.0f * 4.0f);  // t A / (F time to full dirt)
  struct Case {
    const char* what;
    float speed, before, after;
  };
  // The gain follows the square of the speed's place between minimum and maximum: at 6 m/s that is
  // (6 - 2) / (10 - 2) = 0.5, hence a quarter of the full 0.05. The terrain's 0.8 limits a gain,
  // so 0.79 + 0.05 stops at 0.8, but it never pulls down a level already above it: 0.9 stays.
  const Case cases[] = {
      {"at the minimum speed", 2.0f, 0.1f, 0.1f},
      {"half way", 6.0f, 0.1f, 0.1f + 0.25f * full},
      {"at the maximum", 10.0f, 0.1f, 0.1f + full},
      {"above the maximum", 30.0f, 0.1f, 0.1f + full},
      {"near the material's amount", 30.0f, 0.79f, 0.8f},
      {"already above the amount", 30.0f, 0.9f, 0.9f},
  };
  for (const Case& c : cases) {
    DirtRig rig;
    TimeAndSpeedDirtyPart rim(&rig.store, &rig.wheel);
    rig.wheel.m_sContact.m_speed = -c.speed;  // the size of the speed counts
    rig.Levels(rim, c.before, 0.5f, 0.5f);
    rim.Update(t);
    EXPECT_FLOAT_EQ(rim.GetLevel(0), c.after) << c.what;
  }

  // On the second type's material: the first is cleaned, the second dirtied, the third kept.
  DirtRig rig;
  TimeAndSpeedDirtyPart rim(&rig.store, &rig.wheel);
  // Only the terrain changes; the same rim must now pick the second type by the new material bit.
  rig.wheel.m_terrain = &rig.terrains[1];
  rig.wheel.m_sContact.m_speed = 10.0f;
  rig.Levels(rim, 0.5f, 0.2f, 0.5f);
  rim.Update(t);
  // Cleaning uses the terrain's amount and time factor like dirtying, but with the time to full
  // clean: 0.5 - 0.025 = 0.475. The third type is not cleaned in this step, whereas a tread cleans
  // both other types at once.
  EXPECT_FLOAT_EQ(rim.GetLevel(0), 0.5f - t * 0.8f / (2.0f * 8.0f));
  EXPECT_FLOAT_EQ(rim.GetLevel(1), 0.2f + full);
  EXPECT_FLOAT_EQ(rim.GetLevel(2), 0.5f);
  // Without a time to full clean the first type keeps its level.
  rig.store.GetDirtType(0).timeToFullClean = 0.0f;
  rim.Update(t);
  EXPECT_FLOAT_EQ(rim.GetLevel(0), 0.5f - t * 0.8f / (2.0f * 8.0f));
}

TEST(DirtyPartTest, DegenerateDataChangesNothingAndNeverGivesANonFiniteLevel) {
  const float t = 0.5f;
  struct Case {
    const char* what;
    float multiplier, toDirt, minSpeed, maxSpeed, speed, after;
  };
  const float full = t * 0.8f / (2.0f * 4.0f);
  // A time product that is zero, negative, infinite or no number must leave 0.1 untouched. The
  // largest time is finite, but its gain of about 1e-39 vanishes beside 0.1; its factor is 1
  // because doubling it would overflow. The tiny time gives a huge but finite gain, which the cap
  // cuts to 0.8. Equal speeds would make the speed share 0 / 0: reaching the speed counts as full,
  // anything below as none.
  const Case cases[] = {
      {"a time factor of 0", 0.0f, 4.0f, 2.0f, 10.0f, 10.0f, 0.1f},
      {"a time to full dirt of 0", 2.0f, 0.0f, 2.0f, 10.0f, 10.0f, 0.1f},
      {"a negative time to full dirt", 2.0f, -4.0f, 2.0f, 10.0f, 10.0f, 0.1f},
      {"an infinite time to full dirt", 2.0f, std::numeric_limits<float>::infinity(), 2.0f, 10.0f, 10.0f, 0.1f},
      {"a time to full dirt that is no number", 2.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 10.0f, 10.0f,
       0.1f},
      {"a time to full dirt of -0", 2.0f, -0.0f, 2.0f, 10.0f, 10.0f, 0.1f},
      {"the largest time to full dirt", 1.0f, std::numeric_limits<float>::max(), 2.0f, 10.0f, 10.0f, 0.1f},
      {"a tiny time to full dirt: the level reaches the terrain's cap", 1.0f, 0x1p-127f, 2.0f, 10.0f, 10.0f, 0.8f},
      {"equal speeds, at the minimum", 2.0f, 4.0f, 5.0f, 5.0f, 5.0f, 0.1f + full},
      {"equal speeds, below", 2.0f, 4.0f, 5.0f, 5.0f, 4.9f, 0.1f},
  };
  for (const Case& c : cases) {
    DirtRig rig;
    rig.terrains[0].timeToMaxDirtMultiplier = c.multiplier;
    rig.store.GetDirtType(0).timeToFullDirt = c.toDirt;
    rig.store.GetDirtType(0).minSpeed = c.minSpeed;
    rig.store.GetDirtType(0).maxSpeed = c.maxSpeed;
    rig.wheel.m_sContact.m_speed = c.speed;
    TimeAndSpeedDirtyPart rim(&rig.store, &rig.wheel);
    DistanceCoveredDirtyPart tread(&rig.store, &rig.wheel);
    rig.Levels(rim, 0.1f, 0.5f, 0.5f);
    rim.Update(t);
    EXPECT_FLOAT_EQ(rim.GetLevel(0), c.after) << c.what;
    // The other two types are checked too, since the update may touch their levels with the same
    // odd data.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(rim.GetLevel(i))) << c.what;
  }

  // Water with a ford of maximum speed 0: the cleaning share is the water level itself.
  DirtRig rig;
  rig.store.fordMaxSpeed = 0.0f;
  // Half immersed, the share is 0.5 and enters squared, so every type loses 0.25 * 0.5 / 2 =
  // 0.0625: 0.6 becomes 0.5375, 0.1 becomes 0.0375, and 0 stays at 0 instead of going negative.
  // The wheel still stands on the first type's material above its minimum speed, yet it gains no
  // dirt: water replaces dirtying.
  rig.wheel.m_sContact.m_waterImmersion = 0.5f;
  rig.wheel.m_sContact.m_speed = 3.0f;
  TimeAndSpeedDirtyPart rim(&rig.store, &rig.wheel);
  rig.Levels(rim, 0.6f, 0.1f, 0.0f);
  rim.Update(t);
  EXPECT_FLOAT_EQ(rim.GetLevel(0), 0.6f - 0.25f * t / 2.0f);
  EXPECT_FLOAT_EQ(rim.GetLevel(1), 0.1f - 0.25f * t / 2.0f);
  EXPECT_FLOAT_EQ(rim.GetLevel(2), 0.0f);
  // A tread in water with no distance to clean keeps its levels.
  rig.store.fordDistanceToClean = 0.0f;
  // The tread does turn, at 10 m/s, so it is the distance of 0 that stops the cleaning. That the
  // level stays at 0.6 also shows that the ground's material adds nothing while the wheel is in
  // water.
  rig.wheel.m_sData.fRotSpeed = 20.0f;
  DistanceCoveredDirtyPart tread(&rig.store, &rig.wheel);
  rig.Levels(tread, 0.6f, 0.1f, 0.0f);
  tread.Update(t);
  EXPECT_FLOAT_EQ(tread.GetLevel(0), 0.6f);
}

TEST(DirtyPartTest, ATreadDirtiesByDistanceOnItsMaterialCleansInWaterAndKeepsItsLevelsInTheAir) {
  const float t = 0.5f;
  DirtRig rig;
  rig.wheel.m_sData.fRotSpeed = -20.0f;  // 10 m/s at a rolling radius of 0.5
  DistanceCoveredDirtyPart tread(&rig.store, &rig.wheel);
  EXPECT_EQ(tread.FindDirtType(), &rig.store.GetDirtType(0));
  rig.Levels(tread, 0.2f, 0.5f, 0.01f);
  tread.Update(t);
  // The tread covers 10 * 0.5 = 5 m in the step, whichever way the wheel turns.
  const float d = 10.0f * t;
  // The distance is multiplied by the time step once more, so time counts twice: the gain is 5 *
  // 0.5 / 20 = 0.125 and the loss 5 * 0.5 / 40 = 0.0625. The third level, 0.01, is smaller than
  // that loss and must end at exactly 0.
  EXPECT_FLOAT_EQ(tread.GetLevel(0), 0.2f + d * t / 20.0f);
  EXPECT_FLOAT_EQ(tread.GetLevel(1), 0.5f - d * t / 40.0f);
  EXPECT_FLOAT_EQ(tread.GetLevel(2), 0.0f);

  // A material of no dirt type cleans every type.
  Physics::Terrain asphalt;
  // Bit 40 lies outside the rig's materials 10 to 12, so no type's mask contains it.
  asphalt.material.bit = KIV::uint64{1} << 40;
  rig.wheel.m_terrain = &asphalt;
  // The type is looked up from the wheel's present terrain at each call, so the part need not be
  // made anew when the ground changes.
  EXPECT_EQ(tread.FindDirtType(), nullptr);
  rig.Levels(tread, 0.2f, 0.5f, 0.3f);
  tread.Update(t);
  // The first type, dirtied before, is now cleaned like the rest: 0.2 - 0.0625 = 0.1375.
  EXPECT_FLOAT_EQ(tread.GetLevel(0), 0.2f - d * t / 40.0f);
  EXPECT_FLOAT_EQ(tread.GetLevel(2), 0.3f - d * t / 40.0f);

  rig.wheel.m_bOnGround = false;
  // The terrain is a dirty one again, so only the missing ground contact can keep the levels. They
  // are compared exactly because they must not be touched at all.
  rig.wheel.m_terrain = &rig.terrains[0];
  rig.Levels(tread, 0.2f, 0.5f, 0.3f);
  tread.Update(t);
  EXPECT_EQ(tread.GetLevel(0), 0.2f);
  EXPECT_EQ(tread.GetLevel(1), 0.5f);

  // The loss is 10 * 0.5 * 0.5 / 20 = 0.125 for each type. The immersion of 0.3 only switches the
  // cleaning on; unlike for a rim, it doesn't scale the amount.
  rig.wheel.m_sContact.m_waterImmersion = 0.3f;  // in water even in the air
  rig.store.fordDistanceToClean = 20.0f;
  tread.Update(t);
  EXPECT_FLOAT_EQ(tread.GetLevel(1), 0.5f - 10.0f * t * t / 20.0f);
  EXPECT_FLOAT_EQ(tread.GetLevel(0), 0.2f - 10.0f * t * t / 20.0f);
}

// ---- the component's slots

// A part that notes its name in the log at each update.
class LoggingPart : public DirtyPart {
 public:
  // Null store and wheel are fine here because the overridden Update uses neither.
  LoggingPart(std::vector<int>* log, int name) : DirtyPart(nullptr, nullptr), m_log(log), m_name(name) {}
  void Update(float) override { m_log->push_back(m_name); }

 private:
  // Not owned: the log must outlive the component that holds the part, as it does by being
  // declared first in the test.
  std::vector<int>* m_log;
  int m_name;
};

TEST(DirtSlotsTest, TheStepUpdatesThePartsHeldInSlotOrderAsTheyArePutReplacedAndTakenOut) {
  std::vector<int> log;
  DirtComponent dirt(nullptr);
  // Empties the log before each step and returns a copy of it, so a result holds the updates of
  // that step alone.
  auto step = [&] {
    log.clear();
    dirt.Update(0.1f);
    return log;
  };
  EXPECT_TRUE(step().empty());
  // The parts are put in as 63, 0, 7, so the expected 0, 7, 63 can come only from the slot order.
  // The component takes over each part it is given.
  dirt.SetPart(63, MemNew<LoggingPart>(&log, 63));
  dirt.SetPart(0, MemNew<LoggingPart>(&log, 0));
  dirt.SetPart(7, MemNew<LoggingPart>(&log, 7));
  EXPECT_EQ(step(), (std::vector<int>{0, 7, 63}));
  // The name 70 differs from the slot on purpose: it must appear at slot 7's turn, before 63, and
  // the replaced part must no longer be updated.
  dirt.SetPart(7, MemNew<LoggingPart>(&log, 70));
  dirt.SetPart(0, nullptr);
  dirt.SetPart(64, MemNew<LoggingPart>(&log, 64));  // no such slot: the part is deleted
  EXPECT_EQ(step(), (std::vector<int>{70, 63}));
  DirtPropertiesStore store;
  dirt.CreateParts(store);  // no vehicle: the earlier parts go and none is made
  EXPECT_TRUE(step().empty());
}

// ---- the component on a vehicle

constexpr const char* kCatalog = R"(<?xml version="1.0"?>
<VehiclePropertiesCollection>
  <vehicle numWheels="2" defaultVehicleTuningFile="DB" overridingVehicleTuningFile="">
    <physics id="DB" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="Box" size="0.5,0.7,1.8"/>
    </physics>
  </vehicle>
</VehiclePropertiesCollection>)";

class DirtComponentTest : public DirtFileTest {
 protected:
  void SetUp() override {
    // The base comes first because the files below are made with its MakeImage. The id "DB" ties
    // the pieces together: the physics entry, the tuning file's name and the component that the
    // tests create must all use it.
    DirtFileTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", kCatalog));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data\\Physics\\VehicleProperties.xml"));
    ASSERT_TRUE(MakeImage("Data/Physics/Vehicles/PlayerData/DB.xml",
                          "<?xml version=\"1.0\"?>\n<DB><Vehicle><fMass>100</fMass></Vehicle></DB>"));
  }
  void TearDown() override {
    // Both catalogues are shared instances, so they are emptied here; otherwise the data of one
    // test would still be there for the next.
    VehicleTuningCatalog::DestroyInstance();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    DirtFileTest::TearDown();
  }
};

TEST_F(DirtComponentTest, ABikeHasATreadAndARimPerWheelAndItsStateIsAppliedOnlyWhole) {
  DirtPropertiesStore store;
  ASSERT_TRUE(Read(store, "<DirtProperties>" + Type("Mud") + Type("Sand") + "</DirtProperties>"));
  CZL_PhysicsComponent physics(CObjectId("DB"), false);
  physics.LoadTuning(false);
  ASSERT_EQ(physics.GetNumWheels(), 2u);
  DirtComponent dirt(&physics);
  dirt.CreateParts(store);
  // Two wheels with a tread and a rim each. A rim's slot is 4 plus the slot of its wheel's tread,
  // so slot 5 belongs to wheel 1.
  EXPECT_EQ(dirt.CountParts(), 4);
  // Treads 0 and 1, rims 4 and 5; the wheels of the right side do not exist.
  EXPECT_NE(dynamic_cast<DistanceCoveredDirtyPart*>(dirt.GetPart(0)), nullptr);
  EXPECT_NE(dynamic_cast<DistanceCoveredDirtyPart*>(dirt.GetPart(1)), nullptr);
  EXPECT_NE(dynamic_cast<TimeAndSpeedDirtyPart*>(dirt.GetPart(4)), nullptr);
  EXPECT_EQ(dirt.GetPart(5)->GetWheel(), physics.GetWheel(1));
  EXPECT_EQ(dirt.GetPart(2), nullptr);
  EXPECT_EQ(dirt.FindPart(store, CObjectId("RimRearLeft")), dirt.GetPart(5));

  // Two different levels at different parts and types, so that a state read back in the wrong
  // order would show.
  dirt.GetPart(1)->SetLevel(0, 0.25f);
  dirt.GetPart(5)->SetLevel(1, 0.75f);
  KIV::uint8 buffer[256] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof buffer);
  dirt.WriteState(out);
  ASSERT_FALSE(out.HasFailed());
  // The position counts bits.
  const KIV::uint32 bytes = out.GetPosition() / 8;
  EXPECT_EQ(bytes, 4u * 2u * 4u);  // four parts, two types, 32 bits each

  dirt.Clean();
  EXPECT_EQ(dirt.GetPart(1)->GetLevel(0), 0.0f);
  // A marker: the saved state holds 0 here. If the short stream were applied up to where it ends,
  // this 0.5 would be overwritten.
  dirt.GetPart(0)->SetLevel(0, 0.5f);
  // A stream one level short leaves everything as it is.
  NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(buffer, bytes - 4);
  dirt.ReadState(shortStream);
  EXPECT_EQ(dirt.GetPart(0)->GetLevel(0), 0.5f);
  EXPECT_EQ(dirt.GetPart(5)->GetLevel(1), 0.0f);

  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, bytes);
  dirt.ReadState(in);
  EXPECT_EQ(dirt.GetPart(0)->GetLevel(0), 0.0f);
  EXPECT_EQ(dirt.GetPart(1)->GetLevel(0), 0.25f);
  EXPECT_EQ(dirt.GetPart(5)->GetLevel(1), 0.75f);

  // A level that is not a number is refused with the rest of the record.
  dirt.GetPart(1)->SetLevel(0, std::numeric_limits<float>::quiet_NaN());
  NET::BitStream bad;
  bad.SetBuffer(buffer, sizeof buffer);
  dirt.WriteState(bad);
  dirt.GetPart(1)->SetLevel(0, 0.1f);
  dirt.GetPart(0)->SetLevel(0, 0.2f);
  NET::BitStream back = NET::BitStream::BitStreamOnBuffer(buffer, bad.GetPosition() / 8);
  dirt.ReadState(back);
  EXPECT_EQ(dirt.GetPart(1)->GetLevel(0), 0.1f);
  EXPECT_EQ(dirt.GetPart(0)->GetLevel(0), 0.2f);
}

TEST_F(DirtComponentTest, APartInAnySlotIsWrittenReadAndCleanedInSlotOrderUntilItsSlotIsEmptied) {
  DirtPropertiesStore store;
  ASSERT_TRUE(Read(store, "<DirtProperties>" + Type("Mud") + "</DirtProperties>"));
  CZL_PhysicsComponent physics(CObjectId("DB"), false);
  physics.LoadTuning(false);
  DirtComponent dirt(&physics);
  dirt.CreateParts(store);  // slots 0, 1, 4 and 5
  const int last = DirtComponent::kSlotCount - 1;
  // The highest slot is filled before slot 7, so the order of the record can't follow from the
  // order of insertion.
  dirt.SetPart(last, MemNew<TimeAndSpeedDirtyPart>(&store, physics.GetWheel(0)));
  dirt.SetPart(7, MemNew<DistanceCoveredDirtyPart>(&store, physics.GetWheel(1)));
  ASSERT_EQ(dirt.CountParts(), 6);
  const int slots[] = {0, 1, 4, 5, 7, last};
  // Multiples of 0.125 are exact in binary, which allows the vectors below to be compared with ==.
  // The last slot gets 6 * 0.125 = 0.75.
  for (int i = 0; i < 6; ++i) dirt.GetPart(slots[i])->SetLevel(0, 0.125f * float(i + 1));

  // One level per part, in slot order.
  auto levelsWritten = [&dirt](std::vector<float>& levels) {
    KIV::uint8 buffer[64] = {};
    NET::BitStream out;
    out.SetBuffer(buffer, sizeof buffer);
    dirt.WriteState(out);
    levels.clear();
    NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, out.GetPosition() / 8);
    while (in.GetRemainingBits() >= 32) levels.push_back(in.ReadFloat());
  };
  std::vector<float> levels;
  levelsWritten(levels);
  EXPECT_EQ(levels, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f}));

  // The last slot is read back and cleaned with the others.
  KIV::uint8 saved[64] = {};
  NET::BitStream out;
  out.SetBuffer(saved, sizeof saved);
  dirt.WriteState(out);
  dirt.Clean();
  EXPECT_EQ(dirt.GetPart(last)->GetLevel(0), 0.0f);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(saved, out.GetPosition() / 8);
  dirt.ReadState(in);
  EXPECT_EQ(dirt.GetPart(last)->GetLevel(0), 0.75f);
  EXPECT_EQ(dirt.GetPart(7)->GetLevel(0), 0.625f);

  // Emptied, the last slot is no longer written; the part below it still is.
  dirt.SetPart(last, nullptr);
  levelsWritten(levels);
  EXPECT_EQ(levels, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f}));
  dirt.SetPart(7, nullptr);
  levelsWritten(levels);
  // Slots 0, 1, 4 and 5 remain, the ones CreateParts filled.
  EXPECT_EQ(levels.size(), 4u);
  // Made again, the parts are the four of the wheels with fresh levels.
  dirt.SetPart(last, MemNew<TimeAndSpeedDirtyPart>(&store, physics.GetWheel(0)));
  dirt.CreateParts(store);
  EXPECT_EQ(dirt.CountParts(), 4);
  levelsWritten(levels);
  EXPECT_EQ(levels, (std::vector<float>(4, 0.0f)));
}

// The state is the parts' blocks in slot order whatever the room: at every capacity of the buffer,
// from a position off a byte, the bytes (the whole buffer's), position, length and failure are those
// of each part writing its own block in turn. With seventeen types the four parts' levels
// are more than the component gathers into one block; with one type a part in every slot fills
// the gathered block to its last word.
TEST_F(DirtComponentTest, TheStateIsWhatThePartsWriteInTurnAtAnyRoom) {
  // Two types make 4 * 2 = 8 levels, seventeen make 68 and seven make 28; one type with all 64
  // slots filled makes 64.
  for (const int types : {2, 17, 1, 7}) {
    std::string xml = "<DirtProperties>";
    for (int t = 0; t < types; ++t) xml += Type("T" + std::to_string(t));
    DirtPropertiesStore store;
    ASSERT_TRUE(Read(store, xml + "</DirtProperties>"));
    CZL_PhysicsComponent physics(CObjectId("DB"), false);
    physics.LoadTuning(false);
    DirtComponent dirt(&physics);
    dirt.CreateParts(store);
    std::vector<int> slots = {0, 1, 4, 5};
    if (types == 1) {
      slots.clear();
      for (int slot = 0; slot < DirtComponent::kSlotCount; ++slot) {
        // A null wheel is enough because these parts are only written, never updated.
        if (dirt.GetPart(slot) == nullptr) dirt.SetPart(slot, MemNew<TimeAndSpeedDirtyPart>(&store, nullptr));
        slots.push_back(slot);
      }
    }
    const int parts = static_cast<int>(slots.size());
    for (int i = 0; i < parts; ++i) {
      // Every level gets its own value, so a swapped part or type changes the bytes. With two
      // types, part 1 starts at 0.01 * (1 + 2) = 0.03.
      for (int t = 0; t < types; ++t) dirt.GetPart(slots[i])->SetLevel(t, 0.01f * float(1 + i * types + t));
    }
    struct Written {
      std::vector<KIV::uint8> bytes;
      KIV::uint32 position, length;
      bool failed;
      bool operator==(const Written&) const = default;
    };
    const auto write = [](NET::BitStream& stream, const std::function<void(NET::BitStream&)>& record) {
      // Three bits first, so that each level after them straddles byte borders.
      stream.WriteUIntBits(5, 3);
      record(stream);
      Written w{std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength()),
                stream.GetPosition(), stream.GetLength(), stream.HasFailed()};
      return w;
    };
    const auto onBuffer = [&write](KIV::uint32 capacity, const std::function<void(NET::BitStream&)>& record) {
      // One byte more than the stream is told of, filled with a pattern: a write past the capacity
      // shows in it, and the buffer has an address even at capacity 0.
      std::vector<KIV::uint8> buffer(capacity + 1, 0xA5);
      NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(buffer.data(), capacity);
      Written w = write(stream, record);
      w.bytes = buffer;  // the whole buffer: nothing may land past what the writes stored
      return w;
    };
    const auto component = [&dirt](NET::BitStream& stream) { dirt.WriteState(stream); };
    // The reference: each part writes its own block straight to the stream, with no gathering by
    // the component.
    const auto inTurn = [&dirt, &slots](NET::BitStream& stream) {
      for (int slot : slots) dirt.GetPart(slot)->WriteState(stream);
    };
    // 3 bits and n levels of 32 bits round up to 4n + 1 bytes; two types with four parts need 33.
    const KIV::uint32 whole = 1 + KIV::uint32(parts) * KIV::uint32(types) * 4u;
    // Every smaller capacity makes the room run out at another byte, also in the middle of a
    // level, and the last one leaves a byte to spare.
    for (KIV::uint32 capacity = 0; capacity <= whole + 1; ++capacity) {
      const Written got = onBuffer(capacity, component);
      EXPECT_TRUE(got == onBuffer(capacity, inTurn)) << types << " types, " << capacity << " bytes";
    }
    // The comparison alone would also hold if both ways failed, so the exact size must be shown to
    // be enough.
    EXPECT_FALSE(onBuffer(whole, component).failed) << types;
  }
}

}  // namespace dirt_tests
