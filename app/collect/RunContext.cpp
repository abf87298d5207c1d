/*
 * Builds the collection's contexts from program state: a download context for one clock from a run
 * context, and a run context from the program objects, empty until start-up has created all four.
 */
#include "collect/RunContext.h"

#include "core/ClsListaRelojes.h"
#include "core/ProgramObjects.h"

namespace collect {

CollectContext downloadContext(const RunContext& run, ClockOps& clock) {
  // Slot 0 and an empty label, so this download keeps no pending-download record.
  return CollectContext{
      clock, run.cfg, run.clocks.m_TipoNumero, run.clocks.m_Modelo, run.dataFolder, run.converter,
      0,     {}};
}

std::optional<RunContext> programContext(ProgramObjects& owner, Converter& converter) {
  // One missing object is enough to give no context.
  if (!owner.settings() || !owner.clocks() || !owner.mirsol() || !owner.modem())
    return std::nullopt;
  return RunContext{*owner.settings(),  *owner.clocks(), *owner.mirsol(), *owner.modem(),
                    owner.dataFolder(), converter,       owner.liveness()};
}

}  // namespace collect
