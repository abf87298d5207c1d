// The main window's enabling rules by user level, by the current clock's record and by the
// settings.
#include "admin/MainCommandRules.h"

#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using M = MainCommandRules;

// Sorts by menu, then index, and renders each command as a menu tag plus its index. For example,
// menu 1 index 4 and menu 0 index 0 give "op0 co4", and no commands give "". The expectations then
// compare as one string in whatever order the rules return them.
std::string names(M::Commands commands) {
  std::sort(commands.begin(), commands.end(), [](const M::Command& a, const M::Command& b) {
    return std::pair{a.menu, a.index} < std::pair{b.menu, b.index};
  });
  static const char* const kMenus[] = {"op", "co", "he", "ve", "ay"};
  std::string text;
  for (const M::Command& c : commands)
    text += (text.empty() ? "" : " ") + std::string(kMenus[c.menu]) + std::to_string(c.index);
  return text;
}

// Level 2 turns nothing off and level 1 turns off op0 and ve1. Levels 0, -1 and 3 all get the same
// widest set.
TEST(MainCommandRulesTest, ByUserLevel) {
  for (const auto& [level, off] :
       {std::pair{int16_t{2}, ""}, std::pair{int16_t{1}, "op0 ve1"},
        std::pair{int16_t{0}, "op0 co3 co4 he3 ve1"}, std::pair{int16_t{-1}, "op0 co3 co4 he3 ve1"},
        std::pair{int16_t{3}, "op0 co3 co4 he3 ve1"}})
    EXPECT_EQ(names(M::offByLevel(level)), off) << level;
}

// In these cases a blank or all-space phone adds co1. Model 2 swaps co6 for co5, he0, he2 and he4.
// MULTIEMPRESA 0 or -1 adds he5, while 1 and 3 do not.
TEST(MainCommandRulesTest, ByClockRecordAndSettings) {
  struct Case {
    const char* phone;
    int16_t model;
    int16_t multiEmpresa;
    const char* off;
  };
  for (const Case& c : {
           Case{"", 0, 0, "co1 co6 he5"},
           Case{"   ", 6, 1, "co1 co6"},
           Case{"5551234", 0, 1, "co6"},
           Case{"5551234", 2, 1, "co5 he0 he2 he4"},
           Case{"", 2, 0, "co1 co5 he0 he2 he4 he5"},
           Case{"5551234", 1, 3, "co6"},
           Case{"5551234", 1, -1, "co6 he5"},
       }) {
    ClsListaRelojes clock;
    clock.m_Telefono = c.phone;
    clock.m_Modelo = c.model;
    ClsCfgFile settings;
    settings.MultiEmpresa = c.multiEmpresa;
    EXPECT_EQ(names(M::offByClock(clock, settings)), c.off)
        << "'" << c.phone << "' model " << c.model << " MULTIEMPRESA " << c.multiEmpresa;
  }
}

// Kind 2 gives message 286, and kinds 1 and 0 give 156.
TEST(MainCommandRulesTest, CardSuspensionCaptionByCardKind) {
  for (const auto& [kind, message] :
       {std::pair{int16_t{2}, 286}, std::pair{int16_t{1}, 156}, std::pair{int16_t{0}, 156}}) {
    ClsListaRelojes clock;
    clock.m_TipoNumero = kind;
    EXPECT_EQ(M::cardSuspensionCaption(clock), message) << kind;
  }
}

}  // namespace
