// Target providers: the frame a camera aims at, from the rider's matrices, levelled and smoothed; the
// provider records as camera files give them and the factory that makes the providers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/TargetProvider.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace targetprovider_tests {

using namespace cameralib;
using KIV::GMatrix;
using KIV::GVector3;

// Fills the rows in the order right, up, forward, position. The tests read the results by the same
// layout: m[2] is the forward axis and m[3] the position. The fourth column keeps its identity
// values.
GMatrix Frame(const GVector3& right, const GVector3& up, const GVector3& forward, const GVector3& position) {
  GMatrix m = GMatrix::IDENTITY;
  const GVector3 rows[4] = {right, up, forward, position};
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
  }
  return m;
}
GVector3 Row(const GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
float Length(const GVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A rider whose parts are frames of its own; part 4 stands for the body in the air.
struct Rider : CZL_BaseTarget {
  GMatrix parts[5] = {GMatrix::IDENTITY, GMatrix::IDENTITY, GMatrix::IDENTITY, GMatrix::IDENTITY,
                      GMatrix::IDENTITY};
  float speed = 0.0f;
  bool hasGround = false;
  GVector3 ground;
  // An index outside the five parts falls back to part 0, so the array is never read out of
  // bounds.
  const GMatrix& GetMatrix(int index) const override { return parts[index >= 0 && index < 5 ? index : 0]; }
  float GetSpeed() const override { return speed; }
  // The point is written even when there is no ground; the return value tells whether it counts.
  bool GetGroundPoint(GVector3& point) const override {
    point = ground;
    return hasGround;
  }
};

// Nose up by angle about the right axis (x): forward (0, sin, cos).
GMatrix Pitched(float angle, const GVector3& position) {
  // The tests recover the angle as atan2(m[2][1], m[2][2]), the vertical over the level part of
  // the forward axis.
  return Frame({1, 0, 0}, {0, std::cos(angle), -std::sin(angle)}, {0, std::sin(angle), std::cos(angle)}, position);
}

TEST(TargetProvider, TheDefaultRecordLevelsPitchWithoutSmoothingAndTakesTheFirstFrameAsItIs) {
  CZL_TargetProvider::SZL_Params params;
  EXPECT_TRUE(params.m_bSuppressPitch);
  EXPECT_EQ(params.m_fSuppressPitchFactor, 0.0f);
  EXPECT_FALSE(params.m_bSuppressRoll);
  EXPECT_EQ(params.m_fRotationErrorHalvingTime, 0.0f);

  Rider rider;
  rider.parts[0] = Pitched(0.5f, {1, 2, 3});
  CZL_TargetProvider provider;
  provider.SetParams(&params);
  SZL_CameraData context;
  context.m_fTimeStep = 1.0f / 60.0f;
  // An update without a target must not use up the first-update state, since the next one still
  // has to take the rider's frame without smoothing.
  provider.Update(context);
  EXPECT_TRUE(provider.IsFirstUpdate()) << "no target: nothing happens";
  context.m_pTarget = &rider;
  provider.Update(context);
  EXPECT_FALSE(provider.IsFirstUpdate());
  const GMatrix& m = provider.GetMatrix();
  // The rider's forward axis is about (0, 0.48, 0.88) at 0.5 rad. With a suppress factor of 0 no
  // pitch remains, leaving (0, 0, 1), and the up axis has to follow to stay at right angles.
  EXPECT_NEAR(m.m[2][1], 0.0f, 1e-6f) << "forward levelled";
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f) << "up upright again";
  // Levelling changes the axes and leaves the position alone.
  EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);

  // Behaviours read the provider's frame once the context holds it.
  context.m_pTargetProvider = &provider;
  GMatrix aim;
  GetCameraTargetMatrix(context, aim);
  EXPECT_EQ(aim.m[2][1], m.m[2][1]);
}

TEST(TargetProvider, BlendsTwoPartsHalfwayAndSmoothsTheRotationByItsHalvingTime) {
  CZL_TargetProvider::SZL_Params params;
  // Levelling is on by default and would flatten the very pitch that this test measures.
  params.m_bSuppressPitch = false;
  params.m_uiTargetIndex = 1;
  params.m_uiSecondIndex = 2;
  // Halfway between (0, 0, 0) and (2, 4, 6) lies (1, 2, 3), and halfway between pitches of 0 and 1
  // rad lies 0.5 rad.
  params.m_fFactor = 0.5f;
  Rider rider;
  rider.parts[1] = Pitched(0.0f, {0, 0, 0});
  rider.parts[2] = Pitched(1.0f, {2, 4, 6});
  CZL_TargetProvider provider;
  provider.SetParams(&params);
  SZL_CameraData context;
  context.m_pTarget = &rider;
  context.m_fTimeStep = 1.0f / 60.0f;
  provider.Update(context);
  const GMatrix& m = provider.GetMatrix();
  EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
  EXPECT_NEAR(std::atan2(m.m[2][1], m.m[2][2]), 0.5f, 2e-3f) << "rotation halfway";

  // Smoothed: the first frame is the target's; then each step closes 1 - 0.5^(dt / h) of the angle.
  CZL_TargetProvider::SZL_Params smooth;
  smooth.m_bSuppressPitch = false;
  smooth.m_fRotationErrorHalvingTime = 0.5f;
  CZL_TargetProvider smoothed;
  smoothed.SetParams(&smooth);
  rider.parts[0] = Pitched(0.0f, {0, 0, 0});
  // The first update sets the starting rotation, so the smoothing seen below is measured from a
  // pitch of 0.
  smoothed.Update(context);
  EXPECT_NEAR(smoothed.GetMatrix().m[2][1], 0.0f, 1e-6f);
  rider.parts[0] = Pitched(0.8f, {0, 0, 5});
  smoothed.Update(context);
  // The exponent is the step over the halving time, here 1/30, so one frame closes about 2.3 % of
  // the angle: 0.8 rad gives about 0.018. Thirty such frames, half a second, would leave half of
  // the error.
  const float k = 1.0f - std::pow(0.5f, (1.0f / 60.0f) / 0.5f);
  EXPECT_NEAR(std::atan2(smoothed.GetMatrix().m[2][1], smoothed.GetMatrix().m[2][2]), 0.8f * k, 2e-3f);
  EXPECT_FLOAT_EQ(smoothed.GetMatrix().m[3][2], 5.0f) << "the position is not smoothed";
}

TEST(TargetProviderZe, LeanAtSpeedShiftsTheFrameSidewaysWithinItsLimitAndAJumpFollowsTheAirPart) {
  struct Case {
    float speed;
    float expectedShift;
  } cases[] = {{10.0f, 1.0f}, {20.0f, 1.5f}, {0.0f, 0.0f}};
  // The shift grows with speed up to a limit: 10 gives 1 and 20 gives 1.5 instead of 2. Standing
  // still gives none, however far the bike leans.
  for (const Case& c : cases) {
    CZL_TargetProviderZe::SZL_Params params;
    params.m_bSuppressPitch = false;
    params.m_fCorneringHalvingTime = 0.0f;  // undamped: the shift itself shows
    // A provider carries its shift and first-update state between frames, so each case needs a new
    // one.
    CZL_TargetProviderZe provider;
    provider.SetParams(&params);
    Rider rider;
    rider.speed = c.speed;
    // A lean of 30 degrees, which makes the right axis about (0.87, -0.5, 0).
    const float lean = std::asin(0.5f);  // right axis' vertical component -0.5
    rider.parts[0] = Frame({std::cos(lean), -0.5f, 0}, {0.5f, std::cos(lean), 0}, {0, 0, 1}, {0, 0, 0});
    SZL_CameraData context;
    context.m_pTarget = &rider;
    context.m_fTimeStep = 1.0f / 60.0f;
    provider.Update(context);
    // The shift runs along the level part of the right axis, hence the factor cos(lean): about
    // 0.87 at speed 10 and 1.30 at speed 20. Its length equals the x offset checked next, so it
    // has no vertical part.
    EXPECT_NEAR(Length(provider.GetShift()), c.expectedShift * std::cos(lean), 1e-4f) << c.speed;
    EXPECT_NEAR(provider.GetMatrix().m[3][0], c.expectedShift * std::cos(lean), 1e-4f);
    EXPECT_NEAR(provider.GetMatrix().m[2][1], 0.0f, 1e-6f) << "the heading is levelled";
  }

  // In the air (1 m over the ground) the ground factor falls with its 0.1 s halving time.
  CZL_TargetProviderZe::SZL_Params params;
  CZL_TargetProviderZe provider;
  provider.SetParams(&params);
  Rider rider;
  rider.hasGround = true;
  // Part 0 stands at height 0, so the ground lies 1 m below it and the rider counts as airborne.
  rider.ground = {0, -1, 0};
  rider.parts[0] = Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
  rider.parts[4] = Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 3, 0});
  SZL_CameraData context;
  context.m_pTarget = &rider;
  context.m_fTimeStep = 1.0f / 60.0f;
  // Sixty frames are one second, ten halvings of 0.1 s, which brings a factor of 1 down to about
  // 0.001. The blended height then comes within a few millimetres of part 4's 3 m.
  for (int i = 0; i < 60; ++i) provider.Update(context);
  EXPECT_LT(provider.GetGroundFactor(), 0.01f);
  EXPECT_NEAR(provider.GetMatrix().m[3][1], 3.0f, 0.05f) << "follows part 4";
}

// Providers from the factory are released with MemDelete, so a unique_ptr must not fall back on
// its default delete.
struct EngineDelete {
  void operator()(CZL_TargetProvider* provider) const { MemDelete(provider); }
};
using ProviderPtr = std::unique_ptr<CZL_TargetProvider, EngineDelete>;

// A registered object with a matrix and a real, for the matrix provider's queries.
struct Tracked {
  GMatrix Frame = GMatrix::IDENTITY;
  GReal Speed = 0.0f;
  // The names given here are what a query puts after the slash, as in
  // "ProviderTests.Tracked/Frame", and the offsets lead from the registered object to the field.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<Tracked, 2, kNotCreatable>({"targetprovider_tests::Tracked", nullptr, 0, nullptr},
                                                    [](ClassProperties& p) {
                                                      p.Add<GMatrix>("Frame", offsetof(Tracked, Frame), sizeof(GMatrix));
                                                      p.Add<GReal>("Speed", offsetof(Tracked, Speed), sizeof(GReal));
                                                    });
  }
};

TEST(MatrixTargetProvider, FollowsTheQueriedMatrixAndOnlyAMatrixElseActsLikeThePlainProvider) {
  Tracked tracked;
  tracked.Frame.m[3][0] = 42.0f;
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("ProviderTests.Tracked", &tracked, Tracked::GetMetadata()));
  Rider rider;
  rider.parts[0].m[3][0] = 7.0f;
  SZL_CameraData context;
  context.m_pTarget = &rider;

  // The tracked matrix has x = 42 and the rider x = 7, so the resulting x tells which source was
  // used. An unknown entry, a property of another type or a malformed query falls back to the
  // rider.
  struct Case {
    const char* query;
    float expectedX;
  } cases[] = {
      {"ProviderTests.Tracked/Frame", 42.0f},
      {"", 7.0f},
      {"ProviderTests.Nothing/Frame", 7.0f},
      {"ProviderTests.Tracked/Speed", 7.0f},  // a real is not a matrix
      {"[[[", 7.0f},
  };
  for (const Case& c : cases) {
    CZL_MatrixTargetProvider::SZL_Params params;
    params.Query = c.query;
    CZL_MatrixTargetProvider provider;
    provider.SetParams(&params);
    provider.Activate(context);
    provider.Update(context);
    EXPECT_FLOAT_EQ(provider.GetMatrix().m[3][0], c.expectedX) << c.query;
  }
  // The entry refers to a local object, so it has to leave the registry before that object goes
  // out of scope.
  EXPECT_TRUE(KIV::MetadataRegistry::RemoveEntry("ProviderTests.Tracked"));
}

TEST(TargetProviderFactory, MakesTheProviderOfEachRecordAndHandsTheRoleBackWhenDestroyed) {
  // The program's instance is the game's factory, made before the first frame.
  CZL_TargetProviderFactory* program = CZL_TargetProviderFactory::Instance();
  ASSERT_NE(dynamic_cast<CZL_GameCameraTargetFactory*>(program), nullptr);
  {
    // Constructing a factory makes it the current instance, and its destructor puts the previous
    // one back. The enclosing block ends its life before the last check.
    CZL_TargetProviderFactory factory;
    EXPECT_EQ(CZL_TargetProviderFactory::Instance(), &factory);
    CZL_TargetProvider::SZL_Params plain;
    CZL_TargetProviderZe::SZL_Params ze;
    ze.m_fGroundToAirHalvingTime = 0.4f;
    CZL_MatrixTargetProvider::SZL_Params matrix;
    // The pointers are declared after the factory, so the providers are destroyed before it.
    ProviderPtr a(factory.Create(&plain));
    ProviderPtr b(factory.Create(&ze));
    ProviderPtr c(factory.Create(&matrix));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetParams(), &plain);
    // The static type is the base class for all three providers; the casts show that the record
    // chose the derived one.
    ASSERT_NE(dynamic_cast<CZL_TargetProviderZe*>(b.get()), nullptr);
    EXPECT_EQ(b->GetParams(), &ze);
    ASSERT_NE(dynamic_cast<CZL_MatrixTargetProvider*>(c.get()), nullptr);
    EXPECT_EQ(factory.Create(nullptr), nullptr);
    struct OtherRecord : CZL_TargetProvider::SZL_Params {
      // The factory chooses by the class identifier and not by the C++ type. This record derives
      // from a valid provider record but reports a behaviour's identifier, so nothing is made for
      // it.
      const CObjectId& GetClassID() const override { return GetCameraTypeId(ECameraType::CamBehaviour); }
    } other;
    EXPECT_EQ(factory.Create(&other), nullptr);
  }
  EXPECT_EQ(CZL_TargetProviderFactory::Instance(), program);
}

std::string Fixture(const char* name) {
  std::ifstream in(std::string(CAMERALIB_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProviderRecordFile : public xmltest::XmlFolderTest {};

TEST_F(ProviderRecordFile, EachEntryBecomesTheRecordItsClassIdentifierNamesAndThenItsProvider) {
  CZL_XmlDoc* doc = Parse("Data/Cameras/Providers.xml", Fixture("TargetProviders.xml"));
  ASSERT_NE(doc, nullptr);
  // While this local factory lives it is also the current instance, so the call through Instance()
  // further down goes to it.
  CZL_TargetProviderFactory factory;
  std::vector<CZL_TargetProvider::SZL_Params*> records;
  for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
    // Comments and text between the entries are siblings too and give no record.
    if (!e->IsElement()) continue;
    XmlMetadataReader reader;
    // With no object passed in, the reader creates one. The metadata names the base record, while
    // the entry's own class identifier decides which derived record results.
    records.push_back(static_cast<CZL_TargetProvider::SZL_Params*>(
        reader.ReadElement(e, nullptr, CZL_TargetProvider::SZL_Params::GetMetadata())));
  }
  // This has to stop the test on failure, since the checks below index the records directly.
  ASSERT_EQ(records.size(), 3u);
  for (auto* r : records) ASSERT_NE(r, nullptr);
  EXPECT_EQ(records[0]->GetClassID(), GetCameraTypeId(ECameraType::TargetProvider));
  EXPECT_FLOAT_EQ(records[0]->m_fRotationErrorHalvingTime, 0.25f);
  // The identifier is asserted before the static cast below, which is valid just for a record of
  // that type.
  ASSERT_EQ(records[1]->GetClassID(), GetCameraTypeId(ECameraType::TargetProviderZe));
  const auto* ze = static_cast<CZL_TargetProviderZe::SZL_Params*>(records[1]);
  EXPECT_FLOAT_EQ(ze->m_fShiftDelta, 1.0f);
  EXPECT_FLOAT_EQ(ze->m_fHeightThreshold, 0.3f);
  EXPECT_TRUE(ze->m_bSuppressRoll);
  EXPECT_TRUE(ze->m_bSuppressPitch);
  ASSERT_EQ(records[2]->GetClassID(), GetCameraTypeId(ECameraType::MatrixTargetProvider));
  EXPECT_STREQ(static_cast<CZL_MatrixTargetProvider::SZL_Params*>(records[2])->Query.c_str(),
               "ProviderTests.Tracked/Frame");

  ProviderPtr zeProvider(CZL_TargetProviderFactory::Instance()->Create(records[1]));
  EXPECT_NE(dynamic_cast<CZL_TargetProviderZe*>(zeProvider.get()), nullptr);

  const KIV::Metadata::Class* root = CZL_TargetProvider::SZL_Params::GetMetadata();
  EXPECT_STREQ(root->GetName(), "TargetProvider");
  EXPECT_EQ(root->GetTypeKey(), 0u);
  // The reader created the records through reflection, so they are destroyed through the
  // instancer. The root class's one serves the derived records as well.
  for (auto* r : records) root->GetInstancer()->Destroy(r);
}

}  // namespace targetprovider_tests

namespace targetprovider_tests {

// A bike standing on its tail: the forward axis is vertical, so levelling it leaves nothing to keep.
TEST(TargetProvider, ABikeOnItsTailStaysUnlevelledInsteadOfTurningIntoNaN) {
  Rider rider;
  // Each part gets the same frame, so the result does not depend on which part a provider reads.
  // Removing the vertical component of the forward axis (0, 1, 0) leaves a zero vector, and
  // normalising that would divide 0 by 0.
  for (GMatrix& part : rider.parts) part = Frame({1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, 1, 2});
  // The bike has speed but a level right axis, so there is no lean and no sideways shift: x has to
  // stay at 3.
  rider.speed = 10.0f;
  SZL_CameraData context;
  context.m_pTarget = &rider;
  context.m_fTimeStep = 1.0f / 60.0f;
  CZL_TargetProvider::SZL_Params plainRecord;  // pitch levelled
  CZL_TargetProvider plain;
  plain.SetParams(&plainRecord);
  plain.Update(context);
  CZL_TargetProviderZe::SZL_Params zeRecord;
  CZL_TargetProviderZe ze;
  ze.SetParams(&zeRecord);
  // The first update takes the frame as it is; the further ones also run the steps that depend on
  // the previous frame.
  for (int i = 0; i < 3; ++i) ze.Update(context);
  // The casts give both pointers one type, which the braced list needs for its element type.
  for (const CZL_TargetProvider* provider : {static_cast<const CZL_TargetProvider*>(&plain),
                                             static_cast<const CZL_TargetProvider*>(&ze)}) {
    const GMatrix& m = provider->GetMatrix();
    // Row 3 is included, because a NaN axis could also spoil the position through the shift.
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(m.m[r][c])) << r << "," << c;
    }
    EXPECT_NEAR(Row(m, 2).y, 1.0f, 1e-5f) << "the frame stays as the bike stands";
    EXPECT_NEAR(m.m[3][0], 3.0f, 1e-4f);
  }
}

}  // namespace targetprovider_tests
