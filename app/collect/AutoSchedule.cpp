#include "collect/AutoSchedule.h"

#include "core/Messages.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>

namespace collect {

namespace {

int64_t minuteNumber(const basic::DateTime& t) {
  return basic::DaysFromCivil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute;
}

int64_t secondNumber(const basic::DateTime& t) { return minuteNumber(t) * 60 + t.second; }

// Floor division: minute lines run both ways from today's HORA:MINUTOS.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string twoDigits(int64_t v) { return basic::Format(v, "00"); }

}  // namespace

ScheduleNow ScheduleNow::current() {
  ScheduleNow now{basic::Now(), std::chrono::steady_clock::now()};
  const std::time_t seconds = std::time(nullptr);
  std::tm parts{};
  if (::localtime_r(&seconds, &parts)) now.utcOffset = parts.tm_gmtoff;
  return now;
}

basic::DateTime addMinutes(const basic::DateTime& t, int64_t minutes) {
  const int64_t total = minuteNumber(t) + minutes;
  int64_t days = total / 1440;
  int64_t rest = total % 1440;
  if (rest < 0) {
    rest += 1440;
    --days;
  }
  basic::DateTime r = basic::CivilFromDays(days);
  r.second = t.second;
  r.hour = static_cast<int>(rest / 60);
  r.minute = static_cast<int>(rest % 60);
  return r;
}

int compareDateTime(const basic::DateTime& a, const basic::DateTime& b) {
  const auto ka = std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second);
  const auto kb = std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
  return ka < kb ? -1 : kb < ka ? 1 : 0;
}

void AutoSchedule::load(const ScheduleSettings& settings, const ScheduleNow& now) {
  m_settings = settings;
  m_finished = false;
  if (settings.runMode != 2) {
    m_kind = Kind::Online;
    return;
  }
  if (settings.porPrograma != 1) {
    m_kind = Kind::Countdown;
    m_countdownDue = now.mono + std::chrono::seconds(30);
    return;
  }
  m_kind = Kind::Fixed;
  m_passStarted = false;
  basic::DateTime today = now.local;
  today.hour = 0;
  today.minute = 0;
  today.second = 0;
  const basic::DateTime base = addMinutes(today, int64_t{settings.hora} * 60 + settings.minutos);
  basic::DateTime loadMinute = now.local;
  loadMinute.second = 0;
  const int64_t behind = minuteNumber(loadMinute) - minuteNumber(base);
  // Without a repeat the line is one pass a day.
  const int64_t every = settings.frecAuto > 0 ? settings.frecAuto : 1440;
  const int64_t k = -floorDiv(-behind, every);  // the first line minute at or after the load
  setFixedDue(addMinutes(base, k * every), now);
}

void AutoSchedule::setFixedDue(const basic::DateTime& due, const ScheduleNow& now) {
  m_fixedDue = m_setDue = due;
  m_setWall = now.local;
  m_setMono = now.mono;
}

// The wall clock set back (NTP, an administrator correcting a clock that ran ahead, the end of
// summer time) by a day or more: the due time keeps its minute of the day and moves back by the
// whole days of the step, so the pass comes when the clock now shows that minute, not days
// later. A step of less than a day leaves it where it was: the same minute comes round again
// with no pass in between. The step is what the wall clock fell behind the monotonic clock
// since the due time was set, so a correction of a few seconds right after a pass moves
// nothing; a minute of slack keeps a step of exactly a day a day, whatever the second the
// clocks were read at.
void AutoSchedule::followWallClock(const ScheduleNow& now) {
  if (m_kind != Kind::Fixed || m_finished) return;
  const int64_t monoElapsed =
      std::chrono::duration_cast<std::chrono::seconds>(now.mono - m_setMono).count();
  const int64_t back = monoElapsed - (secondNumber(now.local) - secondNumber(m_setWall));
  const int64_t days = back + 60 >= 86400 ? (back + 60) / 86400 : 0;
  m_fixedDue = addMinutes(m_setDue, -days * 1440);
}

AutoSchedule::Tick AutoSchedule::tick(const ScheduleNow& now) {
  Tick t;
  if (m_finished) return t;
  followWallClock(now);
  switch (m_kind) {
    case Kind::Online:
      t.due = true;
      return t;
    case Kind::Countdown: {
      if (now.mono >= m_countdownDue) {
        t.due = true;
        return t;
      }
      const double left = std::chrono::duration<double>(m_countdownDue - now.mono).count();
      const std::string secs = twoDigits(static_cast<int64_t>(std::lround(left)));
      t.line = GetMsg(270) + " " + GetMsg(182) + ": " + secs + " " + GetMsg(283);
      t.minimizedCaption = secs + " " + GetMsg(283);
      return t;
    }
    case Kind::Fixed: {
      // The last pass's start is the floor on the monotonic clock: a wall clock set back
      // (a correction of seconds, the autumn's hour) shows the same minute again without
      // a second pass. The spring's hour forward is no step of the clock but of the local
      // time: the day it comes is an hour short, and its pass still comes at the first minute
      // the wall clock shows at or after the due one.
      const auto floor =
          m_lastPassMono + std::chrono::minutes(m_settings.frecAuto) -
          std::chrono::seconds(std::max<int64_t>(0, now.utcOffset - m_lastPassOffset));
      const bool tooSoon = m_passStarted && m_settings.frecAuto > 0 && now.mono < floor;
      if (compareDateTime(now.local, m_fixedDue) >= 0 && !tooSoon) {
        m_passStarted = true;
        m_lastPassMono = now.mono;
        m_lastPassOffset = now.utcOffset;
        t.due = true;
        return t;
      }
      t.line = GetMsg(270) + " " + GetMsg(182) + ": " + twoDigits(m_fixedDue.hour) + ":" +
               twoDigits(m_fixedDue.minute);
      t.minimizedCaption = twoDigits(m_settings.hora) + ":" + twoDigits(m_settings.minutos);
      return t;
    }
  }
  return t;
}

bool AutoSchedule::passDone(const ScheduleNow& now) {
  switch (m_kind) {
    case Kind::Online:
      return m_settings.frecOnline > 0;
    case Kind::Countdown:
      m_finished = true;
      return false;
    case Kind::Fixed: {
      followWallClock(now);
      const int64_t every = m_settings.frecAuto;
      if (every <= 0) {
        m_finished = true;
        return false;
      }
      // Repeats missed while the pass ran collapse into one; the phase stays on the line
      // HORA:MINUTOS + k * FRECAUTO.
      const int64_t behind = minuteNumber(now.local) - minuteNumber(m_fixedDue);
      const int64_t steps = behind < 0 ? 1 : behind / every + 1;
      setFixedDue(addMinutes(m_fixedDue, steps * every), now);
      return true;
    }
  }
  return false;
}

int AutoSchedule::timerIntervalMs() const {
  if (m_kind != Kind::Online) return 1000;
  if (m_settings.frecOnline <= 0) return 0;
  const int64_t ms = int64_t{m_settings.frecOnline} * 1000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

}  // namespace collect
