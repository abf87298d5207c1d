// The automatic run's schedule: countdown, fixed time with its repeats, on-line period, and
// the waiting line the window shows.
#include "collect/AutoSchedule.h"

#include "core/ClsCfgFile.h"
#include "core/Globals.h"
#include "testsupport/AppTestSupport.h"

#include <gtest/gtest.h>

using collect::AutoSchedule;
using collect::ScheduleNow;
using collect::ScheduleSettings;
using std::chrono::seconds;

namespace {

basic::DateTime at(int day, int h, int m, int s = 0) { return {2024, 1, day, h, m, s}; }

ScheduleNow now(const basic::DateTime& t, int64_t monoSeconds) {
  return {t, std::chrono::steady_clock::time_point(seconds(monoSeconds))};
}

int64_t secondsOf(const basic::DateTime& t) {
  return (basic::DaysFromCivil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute) * 60 +
         t.second;
}

// A wall clock nobody steps: the monotonic clock keeps pace with it.
ScheduleNow steady(const basic::DateTime& t) { return now(t, secondsOf(t)); }

class AutoScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override { apptest::objects().createSettings(); }
  apptest::TempDataFolder folder;
};

ScheduleSettings fixedAt(int h, int m, int every) {
  ScheduleSettings s;
  s.porPrograma = 1;
  s.hora = static_cast<int16_t>(h);
  s.minutos = static_cast<int16_t>(m);
  s.frecAuto = every;
  return s;
}

}  // namespace

TEST_F(AutoScheduleTest, CountdownPassesThirtySecondsAfterLoadEvenAcrossMidnight) {
  for (const auto& start : {at(5, 10, 0, 0), at(5, 23, 59, 45)}) {
    AutoSchedule s;
    s.load({}, now(start, 1000));
    const auto waiting = s.tick(now(start, 1001));
    EXPECT_FALSE(waiting.due);
    EXPECT_EQ(waiting.line, "> Inicio de Proceso Automático: 29 Segs.");
    EXPECT_EQ(waiting.minimizedCaption, "29 Segs.");
    // The wall clock has passed midnight by then; the monotonic instant decides.
    EXPECT_FALSE(s.tick(now(at(6, 0, 0, 14), 1029)).due);
    EXPECT_TRUE(s.tick(now(at(6, 0, 0, 15), 1030)).due);
    EXPECT_FALSE(s.passDone(now(at(6, 0, 1), 1090))) << "one pass only";
    EXPECT_FALSE(s.tick(now(at(6, 0, 2), 1200)).due);
  }
}

TEST_F(AutoScheduleTest, FixedTimeDueDatesAndRepeats) {
  struct Case {
    const char* what;
    ScheduleSettings settings;
    basic::DateTime load;
    basic::DateTime firstDue;
    basic::DateTime passEnds;  // when the first pass returns
    bool again;
    basic::DateTime nextDue;
  };
  const Case cases[] = {
      {"23:30 + 60 gives 00:30", fixedAt(23, 30, 60), at(5, 23, 0), at(5, 23, 30), at(5, 23, 31),
       true, at(6, 0, 30)},
      {"08:00 loaded at 10:00 is tomorrow",
       fixedAt(8, 0, 0),
       at(5, 10, 0),
       at(6, 8, 0),
       at(6, 8, 1),
       false,
       {}},
      {"the load minute itself counts",
       fixedAt(10, 0, 0),
       at(5, 10, 0, 40),
       at(5, 10, 0),
       at(5, 10, 1),
       false,
       {}},
      {"a pass longer than its interval collapses the repeats, phase kept", fixedAt(9, 0, 15),
       at(5, 8, 50), at(5, 9, 0), at(5, 9, 47), true, at(5, 10, 0)},
      {"1440 repeats daily", fixedAt(7, 0, 1440), at(5, 6, 0), at(5, 7, 0), at(5, 7, 2), true,
       at(6, 7, 0)},
      {"2880 repeats every other day", fixedAt(7, 0, 2880), at(5, 6, 0), at(5, 7, 0), at(5, 7, 2),
       true, at(7, 7, 0)},
      {"a negative count is one pass",
       fixedAt(7, 0, -5),
       at(5, 6, 0),
       at(5, 7, 0),
       at(5, 7, 2),
       false,
       {}},
      {"month end",
       fixedAt(23, 50, 20),
       at(31, 23, 40),
       at(31, 23, 50),
       at(31, 23, 51),
       true,
       {2024, 2, 1, 0, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoSchedule s;
    s.load(c.settings, steady(c.load));
    EXPECT_EQ(collect::compareDateTime(s.fixedDue(), c.firstDue), 0);
    EXPECT_FALSE(s.tick(steady(collect::addMinutes(c.firstDue, -1))).due);
    EXPECT_TRUE(s.tick(steady(c.firstDue)).due);
    EXPECT_EQ(s.passDone(steady(c.passEnds)), c.again);
    if (c.again) {
      EXPECT_EQ(collect::compareDateTime(s.fixedDue(), c.nextDue), 0);
      EXPECT_FALSE(s.tick(steady(c.passEnds)).due);
      EXPECT_TRUE(s.tick(steady(c.nextDue)).due);
    } else {
      EXPECT_FALSE(s.tick(steady(collect::addMinutes(c.passEnds, 3000))).due);
    }
  }
}

TEST_F(AutoScheduleTest, AStalledTickOverTheMinuteStillFiresOnce) {
  AutoSchedule s;
  s.load(fixedAt(12, 0, 0), now(at(5, 11, 0), 0));
  EXPECT_FALSE(s.tick(now(at(5, 11, 59, 59), 1)).due);
  const auto late = now(at(5, 12, 1, 30), 2);  // the machine was busy through 12:00
  EXPECT_TRUE(s.tick(late).due);
  EXPECT_FALSE(s.passDone(late));
  EXPECT_FALSE(s.tick(now(at(5, 12, 2), 3)).due);
}

// `t` moved by `delta` seconds on the calendar.
basic::DateTime plusSeconds(const basic::DateTime& t, int64_t delta) {
  const int64_t total =
      (basic::DaysFromCivil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute) * 60 +
      t.second + delta;
  const int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  const int64_t rest = total - days * 86400;
  basic::DateTime r = basic::CivilFromDays(days);
  r.hour = static_cast<int>(rest / 3600);
  r.minute = static_cast<int>(rest / 60 % 60);
  r.second = static_cast<int>(rest % 60);
  return r;
}

// The wall clock set back (NTP, an administrator, the end of summer time) after a pass: the
// next pass comes when the clock now shows the due minute of the day, on the day it now shows;
// a step under a day lets the same minute come round again with no pass in between, and no
// pass starts sooner than one repeat after the last one started (on the monotonic clock).
TEST_F(AutoScheduleTest, AWallClockSetBackFindsTheDueMinuteOnTheDayItNowShows) {
  constexpr int64_t kHour = 3600;
  constexpr int64_t kDay = 24 * kHour;
  struct Case {
    const char* what;
    ScheduleSettings settings;
    basic::DateTime pass;     // the pass before the step, due at this minute
    basic::DateTime stepAt;   // the old clock's reading when it is set back
    int64_t back;             // seconds
    basic::DateTime nextDue;  // on the clock as it now reads
  };
  const Case cases[] = {
      {"every 2 min, 24 h back", fixedAt(10, 3, 2), at(10, 10, 3), at(10, 10, 3, 30), kDay,
       at(9, 10, 5)},
      {"every 2 min, 1 h back", fixedAt(10, 3, 2), at(10, 10, 3), at(10, 10, 3, 30), kHour,
       at(10, 10, 5)},
      {"every 2 min, 25 h back", fixedAt(10, 3, 2), at(10, 10, 3), at(10, 10, 3, 30), kDay + kHour,
       at(9, 10, 5)},
      {"every 2 min, a week back", fixedAt(10, 3, 2), at(10, 10, 3), at(10, 10, 3, 30), 7 * kDay,
       at(3, 10, 5)},
      {"every 2 min, 24 h back over midnight", fixedAt(23, 58, 2), at(10, 23, 58),
       at(10, 23, 59, 30), kDay, at(10, 0, 0)},
      {"daily, 24 h back just after the pass", fixedAt(7, 0, 1440), at(10, 7, 0), at(10, 7, 0, 30),
       kDay, at(10, 7, 0)},
      {"daily, 1 h back after the pass: 07:00 does not come again that day", fixedAt(7, 0, 1440),
       at(10, 7, 0), at(10, 7, 30), kHour, at(11, 7, 0)},
      {"daily, 30 s back right after the pass", fixedAt(10, 3, 1440), at(10, 10, 3),
       at(10, 10, 3, 20), 30, at(11, 10, 3)},
      {"daily, the autumn change an hour back after the 02:30 pass",
       fixedAt(2, 30, 1440),
       {2027, 10, 31, 2, 30, 0},
       {2027, 10, 31, 3, 0, 0},
       kHour,
       {2027, 11, 1, 2, 30, 0}},
      {"every other day, 60 s back after the pass", fixedAt(7, 0, 2880), at(10, 7, 0),
       at(10, 7, 0, 30), 60, at(12, 7, 0)},
      {"daily, 1 h back before the pass", fixedAt(7, 0, 1440), at(10, 7, 0), at(11, 6, 30), kHour,
       at(11, 7, 0)},
      {"every other day, a day back", fixedAt(7, 0, 2880), at(10, 7, 0), at(10, 8, 0), kDay,
       at(11, 7, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoSchedule s;
    // The monotonic clock counts the seconds that really passed, from the load.
    const auto realSince = [&c](const basic::DateTime& t) {
      return secondsOf(t) - secondsOf(c.pass) + 1800;
    };
    s.load(c.settings, now(collect::addMinutes(c.pass, -30), 0));
    ASSERT_TRUE(s.tick(now(c.pass, realSince(c.pass))).due);
    ASSERT_TRUE(s.passDone(now(plusSeconds(c.pass, 10), realSince(c.pass) + 10)));
    const basic::DateTime stepped = plusSeconds(c.stepAt, -c.back);
    const int64_t monoAtStep = realSince(c.stepAt);
    // Every tick until the due minute finds nothing due, however the clock reads meanwhile.
    const int64_t wait = secondsOf(c.nextDue) - secondsOf(stepped);
    ASSERT_GT(wait, 0);
    for (int64_t t = 0; t < wait; t += 20)
      ASSERT_FALSE(s.tick(now(plusSeconds(stepped, t), monoAtStep + t)).due)
          << t << " s after the step";
    ASSERT_FALSE(s.tick(now(plusSeconds(stepped, wait - 1), monoAtStep + wait - 1)).due);
    EXPECT_TRUE(s.tick(now(c.nextDue, monoAtStep + wait)).due);
    EXPECT_EQ(collect::compareDateTime(s.fixedDue(), c.nextDue), 0);
  }
}

// A wall clock that only runs slow or fast by seconds still cannot bring a pass sooner than one
// repeat after the last began: the monotonic clock is the floor.
TEST_F(AutoScheduleTest, NoPassSoonerThanOneRepeatAfterTheLastBegan) {
  AutoSchedule s;
  s.load(fixedAt(10, 3, 5), now(at(10, 10, 0), 0));
  ASSERT_TRUE(s.tick(now(at(10, 10, 3), 180)).due);
  ASSERT_TRUE(s.passDone(now(at(10, 10, 3, 5), 185)));
  // The clock was set 20 s ahead meanwhile: 10:08 shows 20 s before the repeat is up.
  EXPECT_FALSE(s.tick(now(at(10, 10, 8), 460)).due);
  EXPECT_FALSE(s.tick(now(at(10, 10, 8, 19), 479)).due);
  EXPECT_TRUE(s.tick(now(at(10, 10, 8, 20), 480)).due);
}

// The summer-time changes (Europe/Madrid, 2027) with a daily pass at 02:30: in March the wall
// clock jumps from 02:00 to 03:00, so the day's pass comes at 03:00, 23.5 h after the last one;
// in October 02:30 comes twice, and only the first has a pass.
TEST_F(AutoScheduleTest, TheSummerTimeChangesGiveOnePassADayAtTheirFirstMinute) {
  constexpr int64_t kWinter = 3600, kSummer = 7200;
  const auto madrid = [](basic::DateTime t, int64_t utcSeconds, int64_t offset) {
    return ScheduleNow{t, std::chrono::steady_clock::time_point(seconds(utcSeconds)), offset};
  };
  // UTC seconds counted from 2027-03-27 01:30 UTC (02:30 CET).
  AutoSchedule march;
  march.load(fixedAt(2, 30, 1440), madrid({2027, 3, 27, 2, 0, 0}, -1800, kWinter));
  ASSERT_TRUE(march.tick(madrid({2027, 3, 27, 2, 30, 0}, 0, kWinter)).due);
  ASSERT_TRUE(march.passDone(madrid({2027, 3, 27, 2, 31, 0}, 60, kWinter)));
  EXPECT_FALSE(march.tick(madrid({2027, 3, 28, 1, 59, 59}, 23 * 3600 + 1799, kWinter)).due);
  EXPECT_TRUE(march.tick(madrid({2027, 3, 28, 3, 0, 0}, 23 * 3600 + 1800, kSummer)).due);

  // UTC seconds counted from 2027-10-31 00:30 UTC (02:30 CEST).
  AutoSchedule october;
  october.load(fixedAt(2, 30, 1440), madrid({2027, 10, 31, 2, 0, 0}, -1800, kSummer));
  ASSERT_TRUE(october.tick(madrid({2027, 10, 31, 2, 30, 0}, 0, kSummer)).due);
  ASSERT_TRUE(october.passDone(madrid({2027, 10, 31, 2, 31, 0}, 60, kSummer)));
  for (int64_t t = 3600; t < 3600 + 1800; t += 60)  // 02:30 to 02:59 CET
    EXPECT_FALSE(
        october
            .tick(madrid({2027, 10, 31, 2, static_cast<int>(30 + (t - 3600) / 60), 0}, t, kWinter))
            .due);
  EXPECT_TRUE(october.tick(madrid({2027, 11, 1, 2, 30, 0}, 25 * 3600, kWinter)).due);
}

// A start with a repeat set takes the next minute of the line HORA:MINUTOS + k x FRECAUTO,
// k of either sign, as a restarted service must; without a repeat, the next HORA:MINUTOS.
TEST_F(AutoScheduleTest, AStartTakesTheNextMinuteOfTheRepeatLine) {
  struct Case {
    const char* what;
    ScheduleSettings settings;
    basic::DateTime load;
    basic::DateTime firstDue;
  };
  const Case cases[] = {
      {"22:57 every 3, restarted at 23:08", fixedAt(22, 57, 3), at(5, 23, 8, 30), at(5, 23, 9)},
      {"22:57 every 3, started at 07:58", fixedAt(22, 57, 3), at(5, 7, 58), at(5, 8, 0)},
      {"on the line itself", fixedAt(22, 57, 3), at(5, 8, 0, 50), at(5, 8, 0)},
      {"across midnight", fixedAt(22, 57, 60), at(5, 23, 58), at(6, 0, 57)},
      {"every 7 from 00:05, the line does not fold at midnight", fixedAt(0, 5, 7), at(5, 23, 59),
       at(6, 0, 0)},
      {"no repeat: the next HORA:MINUTOS", fixedAt(22, 57, 0), at(5, 23, 8), at(6, 22, 57)},
      {"daily: tomorrow", fixedAt(22, 57, 1440), at(5, 23, 8), at(6, 22, 57)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoSchedule s;
    s.load(c.settings, steady(c.load));
    EXPECT_EQ(collect::compareDateTime(s.fixedDue(), c.firstDue), 0)
        << s.fixedDue().day << " " << s.fixedDue().hour << ":" << s.fixedDue().minute;
    EXPECT_TRUE(s.tick(steady(c.firstDue)).due);
  }
}

TEST_F(AutoScheduleTest, FixedWaitingLineShowsTheDueTimeAndCaptionTheSetting) {
  AutoSchedule s;
  s.load(fixedAt(23, 30, 60), steady(at(5, 22, 0)));
  ASSERT_TRUE(s.tick(steady(at(5, 23, 30))).due);
  s.passDone(steady(at(5, 23, 31)));
  const auto t = s.tick(steady(at(5, 23, 40)));
  EXPECT_EQ(t.line, "> Inicio de Proceso Automático: 00:30");
  EXPECT_EQ(t.minimizedCaption, "23:30");
}

TEST_F(AutoScheduleTest, OnlinePeriod) {
  for (int every : {0, 5, -3}) {
    ScheduleSettings set;
    set.runMode = 1;
    set.frecOnline = every;
    AutoSchedule s;
    s.load(set, now(at(5, 10, 0), 0));
    EXPECT_EQ(s.kind(), AutoSchedule::Kind::Online);
    EXPECT_EQ(s.timerIntervalMs(), every > 0 ? every * 1000 : 0) << "0 or less: no timer";
    EXPECT_TRUE(s.tick(now(at(5, 10, 0), 1)).due);
    EXPECT_EQ(s.passDone(now(at(5, 10, 1), 2)), every > 0);
  }
}
