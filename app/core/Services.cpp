/*
 * Builds a services handle from a snapshot of the owner's objects and its liveness token. The
 * snapshot's objects count as present only while that token holds.
 */
#include "core/Services.h"

#include "core/ProgramObjects.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>

Services::Objects Services::objectsOf(ProgramObjects& owner, Converter* converter,
                                      ClockWindowsState* windows) {
  // The pointers are copied as they are now, so an object the owner makes later is not seen by
  // this handle.
  return Objects{owner.settings(), owner.clocks(),    owner.mirsol(),         owner.modem(),
                 owner.users(),    owner.auditLog(),  &owner.qtTranslators(), converter,
                 windows,          owner.dataFolder()};
}

Services Services::of(ProgramObjects& owner, Converter* converter, ClockWindowsState* windows) {
  return Services(objectsOf(owner, converter, windows), owner.liveness());
}

// Only these five are checked; the users and the audit log may be null.
bool Services::runs() const { return cfg() && clocks() && mirsol() && modem() && converter(); }

const std::string& Services::dataFolder() const {
  static const std::string none;
  // After release, an empty string in place of the old folder.
  return live() ? m_objects.dataFolder : none;
}

void Services::setCancel(int16_t value) const {
  // Does nothing when any of the five is missing; otherwise the clock and modem objects both get
  // the same value.
  if (!runs()) return;
  // Setting a flag cannot fail.
  (void)m_objects.mirsol->SetCancel(value);
  (void)m_objects.modem->SetCancel(value);
}
