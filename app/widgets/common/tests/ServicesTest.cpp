// The services handle a window is handed: the owner's objects, the windows' state (with the main
// window and the pictures) while the owner holds them, none after.
#include "core/Globals.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/common/ClockWindowsState.h"
#include "widgets/common/MainWindowHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every member of this host does nothing; the test checks only that the handle gives back this
// very object.
class Host : public MainWindowHost {
 public:
  void setDialEnabled(bool) override {}
  bool dialEnabled() const override { return true; }
  void setDialPicture(int) override {}
  void setSelectorEnabled(bool) override {}
  void setMinimized(bool) override {}
  void reloadTexts() override {}
};

TEST(ServicesTest, GivesWhatTheOwnerHoldsUntilItsRelease) {
  apptest::TempDataFolder data;
  apptest::objects().createSettings();
  apptest::objects().createClockList();
  apptest::objects().createMirsol();
  apptest::objects().createModem();
  Host host;
  // The host goes into the owner's windows' state before the handle is taken, so both handles
  // below find it through widgets::hostOf.
  apptest::services().windows()->host = &host;
  const Services handed = apptest::services();
  // Default-built, then assigned, so the loop checks that assignment carries the same objects as
  // the copy does.
  Services assigned;
  assigned = handed;
  const std::vector<const Services*> handles = {&handed, &assigned};
  for (const Services* c : handles) {
    ASSERT_TRUE(c->forRun());
    EXPECT_EQ(c->forRun()->mirsol(), gMirsol);
    EXPECT_EQ(widgets::hostOf(*c), &host);
    EXPECT_EQ(c->cfg(), gCfgFile);
    EXPECT_EQ(widgets::imgToolOf(*c).size(), 12);
    EXPECT_EQ(widgets::imgOf(*c).size(), 14);
  }
  // Drawn once for the owner: every window shows the same pictures.
  EXPECT_EQ(widgets::imgOf(handed).front().cacheKey(), widgets::imgOf(assigned).front().cacheKey());

  // Once the owner's objects are reset, both handles must give nothing: no run, no windows' state,
  // no host, no settings, no pictures.
  apptest::resetProgramObjects();
  for (const Services* c : handles) {
    EXPECT_FALSE(c->forRun());
    EXPECT_EQ(c->windows(), nullptr);
    EXPECT_EQ(widgets::hostOf(*c), nullptr);
    EXPECT_EQ(c->cfg(), nullptr);
    EXPECT_TRUE(widgets::imgOf(*c).isEmpty());
  }
}

TEST(ServicesTest, AHandleHandedNothingGivesNothing) {
  apptest::TempDataFolder data;
  apptest::objects().createSettings();
  // The settings exist here, yet a default handle still gives no settings, so a handle never falls
  // back on the globals.
  const Services none;
  EXPECT_FALSE(none.forRun());
  EXPECT_EQ(none.windows(), nullptr);
  EXPECT_EQ(widgets::hostOf(none), nullptr);
  EXPECT_EQ(none.cfg(), nullptr);
  EXPECT_TRUE(widgets::imgToolOf(none).isEmpty());
}

}  // namespace
