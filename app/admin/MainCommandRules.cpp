#include "admin/MainCommandRules.h"

#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"

MainCommandRules::Commands MainCommandRules::offByLevel(int16_t level) {
  if (level == 2) return {};
  // Toolbar buttons 6, 3, 4 and 9 share op(0), co(3), co(4) and he(3).
  if (level == 1) return {{Op, 0}, {Ve, 1}};
  return {{Co, 3}, {Co, 4}, {He, 3}, {Op, 0}, {Ve, 1}};
}

MainCommandRules::Commands MainCommandRules::offByClock(const ClsListaRelojes& clock,
                                                        const ClsCfgFile& settings) {
  Commands off;
  // Dialling needs a number (toolbar button 5 is co(1)).
  if (basic::Trim(clock.m_Telefono).empty()) off.push_back({Co, 1});
  // Model 2 has its own reset and none of the card, siren or cache commands; button 11 is co(5).
  if (clock.m_Modelo != 2)
    off.push_back({Co, 6});
  else
    off.insert(off.end(), {{Co, 5}, {He, 0}, {He, 2}, {He, 4}});
  if (settings.MultiEmpresa < 1) off.push_back({He, 5});
  return off;
}

int MainCommandRules::cardSuspensionCaption(const ClsListaRelojes& clock) {
  return clock.m_TipoNumero == 2 ? 286 : 156;
}
