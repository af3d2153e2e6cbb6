// The model's reflected reading of a tuning file: what it refuses and what a refusal leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/TuningCheck.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleElement.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace tuning_file_tests {

using Physics::Vehicle;

class TuningFileTest : public xmltest::XmlFolderTest {
 protected:
  // Wraps the body in the given root, writes it under a fresh name and reads it into data. The
  // answer is true on success, the reverse of the terrain loaders.
  bool Read(Vehicle::DataProperties& data, const std::string& root, const std::string& body) {
    const std::string name = "Tuning" + std::to_string(m_files++) + ".xml";
    EXPECT_TRUE(MakeImage(name, "<?xml version=\"1.0\"?>\n<" + root + ">" + body + "</" + root + ">"));
    return Physics::ReadTuningFile(name.c_str(), &data, Vehicle::DataProperties::GetMetadata());
  }
  int m_files = 0;
};

TEST_F(TuningFileTest, ValuesNoVehicleCanHaveAreRefusedAndThePreviousTuningStays) {
  std::string many;
  // The identifiers all differ, so this file is refused for the number of its records and not for
  // a duplicate.
  for (int i = 0; i < 3000; ++i) many += "<VehicleElement ID=\"Extra" + std::to_string(i) + "\"/>";
  // Each entry has one thing wrong. The mass of 1e38 still fits in a float, so a check for finite
  // numbers alone would let it through.
  const struct {
    const char* what;
    std::string root;
    std::string body;
  } refused[] = {
      {"a mass that is not a number", "DataProperties", "<Vehicle fMass=\"nan\"/>"},
      {"an infinite torque", "DataProperties", "<Engine fMaxTorque=\"inf\"/>"},
      {"a mass beyond any vehicle", "DataProperties", "<Vehicle fMass=\"1e38\"/>"},
      {"a negative wheel mass", "DataProperties", "<Rear fMass=\"-3\"/>"},
      {"3000 extra element records", "DataProperties", many},
      {"one identifier twice under two classes", "DataProperties",
       "<VehicleElement ID=\"Rider\"/><VehicleElement ClassID=\"TyreDecay::Properties\" ID=\"Rider\"/>"},
      {"another root", "VehicleTuning", "<Vehicle fMass=\"70\"/>"},
  };
  Vehicle::DataProperties data;
  ASSERT_TRUE(Read(data, "DataProperties", "<Vehicle fMass=\"98\"/><Engine fMaxTorque=\"5\"/><VehicleElement ID=\"Rider\"/>"));
  ASSERT_FLOAT_EQ(data.m_vehicle.fMass, 98.0f);
  // All the files are read into the same data, so a value written before a refusal would show up
  // in the checks below.
  for (const auto& c : refused) {
    EXPECT_FALSE(Read(data, c.root, c.body)) << c.what;
    EXPECT_FLOAT_EQ(data.m_vehicle.fMass, 98.0f) << c.what;
    EXPECT_FLOAT_EQ(data.m_engine.fMaxTorque, 5.0f) << c.what;
    // The sound file gave no rear mass, so there is no exact value to compare; it is enough that
    // the -3 did not get in.
    EXPECT_GE(data.m_rear.fMass, 0.0f) << c.what;
    // The one record is the Rider of the sound file; no extra element has stayed behind.
    EXPECT_EQ(data.m_elements.Count(), 1) << c.what;
  }
  // The refusals leave the data usable: a sound file read after them is still applied.
  EXPECT_TRUE(Read(data, "dataproperties", "<Vehicle fMass=\"101\"/>")) << "the root's letter case is free";
  EXPECT_FLOAT_EQ(data.m_vehicle.fMass, 101.0f);
}

TEST(TuningCheck, TheRootOfACatalogueFileIsItsVehicle) {
  EXPECT_TRUE(Physics::TuningRootMatchesFile(u"MX250", "Data\\Physics\\Vehicles\\Standard\\MX250.xml"));
  // Letter case is ignored and both kinds of slash separate the folders.
  EXPECT_TRUE(Physics::TuningRootMatchesFile(u"mx250", "Data/Physics/Vehicles/Standard/MX250.xml"));
  // The whole name has to match: neither a shorter beginning of it, as here, nor a longer name, as
  // on the next line, is accepted.
  EXPECT_FALSE(Physics::TuningRootMatchesFile(u"MX25", "Data\\Physics\\Vehicles\\Standard\\MX250.xml"));
  EXPECT_FALSE(Physics::TuningRootMatchesFile(u"MX2500", "Data\\Physics\\Vehicles\\Standard\\MX250.xml"));
  EXPECT_FALSE(Physics::TuningRootMatchesFile(u"Tuning", "Data\\Physics\\Vehicles\\Standard\\MX250.xml"));
}

}  // namespace tuning_file_tests
