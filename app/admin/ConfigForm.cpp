/*
 * Converts between the settings object and the widget-free configuration form. fromSettings fills
 * a ConfigForm from ClsCfgFile, check returns the first out-of-range field with its message, icon
 * and control, and apply writes the form back, so the dialog must run check before apply. The
 * clock and user lists are built from the stores' non-deleted slots, and each row keeps its slot
 * so the list commands act on the store slot rather than the row position. The SAP form follows
 * the same read, check, apply path, with sapPort as the port parser that checkSap and applySap
 * share.
 */
#include "admin/ConfigForm.h"

#include "admin/FUsrModel.h"
#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsUsers.h"
#include "core/Messages.h"
#include "core/Reporter.h"
#include "core/StoreRows.h"
#include "core/UserRules.h"

#include <clocklink/ClsModem.h>

namespace config {

// The form keeps only an index into this array while the settings keep the stored text, so a
// stored text that no entry matches leaves the combo unselected.
const std::array<DateFormat, 8> kDateFormats = {{{"dd/mm/YY", "dd\\/mm\\/YY"},
                                                 {"dd/mm/YYYY", "dd\\/mm\\/YYYY"},
                                                 {"mm/dd/YY", "mm\\/dd\\/YY"},
                                                 {"mm/dd/YYYY", "mm\\/dd\\/YYYY"},
                                                 {"YY/mm/dd", "YY\\/mm\\/dd"},
                                                 {"YYYY/mm/dd", "YYYY\\/mm\\/dd"},
                                                 {"YYmmdd", "YYmmdd"},
                                                 {"YYYYmmdd", "YYYYmmdd"}}};

// The index times 1000 is what LENGUAJE holds, so reordering this list changes what saved settings
// mean.
const std::array<const char*, 3> kLanguages = {"ESPAÑOL", "ENGLISH", "PORTUGUÊS"};

// One entry per ClockRow cell, in the order clockRows fills the cells.
const std::array<ClockColumn, 13> kClockColumns = {{{267, 3},
                                                    {274, 2},
                                                    {204, 4},
                                                    {242, 2},
                                                    {271, 2},
                                                    {301, 3},
                                                    {289, 6},
                                                    {172, 2},
                                                    {167, 6},
                                                    {219, 2},
                                                    {183, 4},
                                                    {254, 2},
                                                    {163, 2}}};

namespace {

// Seven day flags, Sunday first, then the close flag, all set; used when AUTODIAS does not have
// exactly 8 characters.
constexpr const char* kAllDays = "11111111";

// Text that does not convert to a 16-bit integer becomes 0; apply relies on check having already
// refused out-of-range text.
int16_t integerOf(const std::string& text) {
  return basic::ToInteger(basic::Val(text)).value_or(0);
}

int32_t longOf(const std::string& text) { return basic::ToLong(basic::Val(text)).value_or(0); }

// Bounds are inclusive: with 0 and 23, "23" passes and "24" fails.
bool outside(const std::string& text, double low, double high) {
  const double v = basic::Val(text);
  return v < low || v > high;
}

// Comparison key for modem names, trimmed and upper-cased, so " usb modem" matches "USB MODEM".
std::string same(const std::string& s) { return basic::UCase(basic::Trim(s)); }

}  // namespace

// Unchecking leaves modoVirtual as it was; only checking forces it off, as modoVirtualEnabled
// turns false.
void ConfigForm::setModoLegajo(bool on) {
  modoLegajo = on;
  if (on) modoVirtual = false;
}

// A count of 2 yields three names, for indices 0, 1 and 2.
std::optional<std::vector<std::string>> modemNamesOf(clocklink::ClsModem& modem) {
  const int16_t n = modem.xGetModemCount();
  if (n < 0) return std::nullopt;
  std::vector<std::string> names;
  for (int16_t i = 0; i <= n; ++i) names.push_back(modem.xGetModemName(i));
  return names;
}

void normaliseAutoDias(ClsCfgFile& cfg) {
  if (cfg.AutoDias.size() != 8) cfg.AutoDias = kAllDays;
}

// A stored date format or modem driver that matches no entry leaves fofe or modem at -1, so check
// stops on CmbFofe and apply writes an empty driver.
ConfigForm fromSettings(const ClsCfgFile& cfg, std::vector<std::string> modemNames) {
  ConfigForm f;
  const std::string fecha = basic::Trim(cfg.formatoFecha);
  for (size_t i = 0; i < kDateFormats.size(); ++i) {
    if (basic::Trim(kDateFormats[i].stored) == fecha) {
      f.fofe = static_cast<int>(i);
      break;
    }
  }
  f.modemNames = std::move(modemNames);
  for (size_t i = 0; i < f.modemNames.size(); ++i) {
    if (same(f.modemNames[i]) == same(cfg.ModemDriver)) {
      f.modem = static_cast<int>(i);
      break;
    }
  }
  f.autoRun = cfg.Auto != 0;
  f.porPrograma = cfg.PorPrograma != 0;
  f.modoVirtual = cfg.ModoVirtual != 0;
  f.convertir = cfg.Convertir != 0;
  f.duplicados = cfg.EliminarDuplicados != 0;
  f.hora = {basic::Format(cfg.Hora, "00"), basic::Format(cfg.Minutos, "00")};
  // FrecAuto is a minute count split into hours and minutes: 90 shows as "01" and "30".
  f.frecAuto = {basic::Format(cfg.FrecAuto / 60, "00"), basic::Format(cfg.FrecAuto % 60, "00")};
  f.frecOnline = basic::Format(cfg.FrecOnline, "00");
  f.maxConsole = basic::Format(cfg.MaxConsole, "0000");
  // A malformed AUTODIAS is read as every day plus close without changing cfg; normaliseAutoDias
  // is what writes that default back.
  const std::string days = cfg.AutoDias.size() == 8 ? cfg.AutoDias : kAllDays;
  for (size_t i = 0; i < 7; ++i) f.semana[i] = days[i] == '1';
  f.cerrar = days[7] == '1';
  f.timeOut = basic::Format(cfg.TimeOut, "00");
  f.timeOutModem = basic::Format(cfg.TimeOutModem, "00000");
  f.digi = {basic::Format(cfg.LongTarjeta, "00"), basic::Format(cfg.LongTouch, "00")};
  f.backup = cfg.Backup != 0;
  f.multiEmpresa = cfg.MultiEmpresa != 0;
  f.setModoLegajo(cfg.ModoLegajo != 0);
  // A language the list does not offer shows the first one, so OK never stores an index
  // that names no language.
  const int lang = basic::ToInteger(cfg.LENGUAJE / 1000.0).value_or(0);
  f.lenguaje = lang >= 0 && lang < static_cast<int>(kLanguages.size()) ? lang : 0;
  return f;
}

std::optional<CheckFailure> check(const ConfigForm& f) {
  using namespace msgbox;
  // Checks run in tab order and stop at the first failure, so the returned control is the one to
  // focus; a time of 25:70 reports only TxtHora0.
  if (f.fofe < 0 || f.fofe >= static_cast<int>(kDateFormats.size()))
    return CheckFailure{326, Exclamation, "CmbFofe"};
  if (outside(f.hora[0], 0, 23)) return CheckFailure{327, Critical, "TxtHora0"};
  if (outside(f.hora[1], 0, 59)) return CheckFailure{327, Critical, "TxtHora1"};
  if (outside(f.digi[0], 1, 20)) return CheckFailure{333, Critical, "Digi0"};
  if (outside(f.digi[1], 1, 20)) return CheckFailure{333, Critical, "Digi1"};
  if (outside(f.timeOut, 1, 60)) return CheckFailure{361, Critical, "TimeOut"};
  if (outside(f.timeOutModem, 1, 32000)) return CheckFailure{362, Critical, "TXTTimeOutModem"};
  if (outside(f.frecAuto[0], 0, 23)) return CheckFailure{327, Critical, "TxtFrecAuto0"};
  if (outside(f.frecAuto[1], 0, 59)) return CheckFailure{327, Critical, "TxtFrecAuto1"};
  if (outside(f.frecOnline, 1, 60)) return CheckFailure{379, Critical, "TxtFrecOnline"};
  // The numeric test comes before the range so that text which is not a number is refused whatever
  // value Val gives it.
  if (!basic::IsNumeric(f.maxConsole) || outside(f.maxConsole, 1, 9999))
    return CheckFailure{412, Critical, "MaxConsole"};
  return std::nullopt;
}

void apply(const ConfigForm& f, ClsCfgFile& cfg) {
  // Fields are assigned in the dialog's save order, and the version is set to 2 whatever the file
  // held.
  cfg.Version = 2;
  // No selection, or an index past the list, writes an empty driver name.
  cfg.ModemDriver = f.modem >= 0 && f.modem < static_cast<int>(f.modemNames.size())
                        ? basic::Trim(f.modemNames[f.modem])
                        : std::string();
  // An invalid index leaves the stored date format unchanged.
  if (f.fofe >= 0 && f.fofe < static_cast<int>(kDateFormats.size()))
    cfg.formatoFecha = kDateFormats[f.fofe].stored;
  cfg.PorPrograma = f.porPrograma;
  cfg.Auto = f.autoRun;
  cfg.Hora = integerOf(f.hora[0]);
  cfg.Minutos = integerOf(f.hora[1]);
  cfg.EliminarDuplicados = f.duplicados;
  cfg.LongTarjeta = integerOf(f.digi[0]);
  cfg.LongTouch = integerOf(f.digi[1]);
  cfg.TimeOut = integerOf(f.timeOut);
  cfg.TimeOutModem = integerOf(f.timeOutModem);
  // The inverse of fromSettings: index 2 is stored as 2000.
  cfg.LENGUAJE = static_cast<int16_t>(f.lenguaje * 1000);
  cfg.Backup = f.backup;
  cfg.MultiEmpresa = f.multiEmpresa;
  cfg.ModoVirtual = f.modoVirtual;
  cfg.ModoLegajo = f.modoLegajo;
  cfg.Convertir = f.convertir;
  cfg.FrecOnline = longOf(f.frecOnline);
  // Rounded once, after the sum: 0.5 h and 0.5 min are 30.5 minutes, stored as 30.
  cfg.FrecAuto =
      basic::ToLong(basic::Val(f.frecAuto[0]) * 60 + basic::Val(f.frecAuto[1])).value_or(0);
  cfg.MaxConsole = integerOf(f.maxConsole);
  // Seven day characters then the close flag give the 8-character mask that fromSettings and
  // normaliseAutoDias accept.
  std::string mask;
  for (bool day : f.semana) mask += day ? '1' : '0';
  mask += f.cerrar ? '1' : '0';
  cfg.AutoDias = mask;
}

// ---------------------------------------------------------------------------------------

std::vector<ClockRow> clockRows(ClsListaRelojes& clocks) {
  using storefile::trimBlanks;
  // Flag cells show X only for the value 1; any other value shows a blank.
  auto mark = [](int16_t v) { return std::string(v == 1 ? "X" : " "); };
  std::vector<ClockRow> rows;
  // Rows carry the store slot, not their position, because deleted slots are skipped and the list
  // commands act on slots.
  for (int slot = 1; slot <= ClsListaRelojes::kSlots; ++slot) {
    if (clocks.Deleted(static_cast<int16_t>(slot))) continue;
    // Read from the slot itself: the current clock belongs to the main window.
    const ClockRecord& r = *clocks.slot(slot);
    const std::string archivo = trimBlanks(r.M_Archivo);
    // Cells follow kClockColumns; the file cell gets ".MIR" appended when m_ArchivoFecha is
    // nonzero, and each of the two choice cells shows one of two messages.
    rows.push_back({slot,
                    {basic::Format(r.m_Prg, "000"), trimBlanks(r.M_Numero), trimBlanks(r.m_Descrip),
                     clocks.GetModelo(r.m_Modelo), trimBlanks(r.m_Puerto),
                     trimBlanks(r.m_Velocidad), trimBlanks(r.m_Telefono), mark(r.M_Borrar),
                     r.m_ArchivoFecha != 0 ? archivo + ".MIR" : archivo, mark(r.m_FHora),
                     GetMsg(r.M_Comunicacion == 1 ? 246 : 285),
                     GetMsg(r.m_TipoNumero == 2 ? 296 : 288), mark(r.M_Activo)}});
  }
  return rows;
}

// Same slot walk as clockRows, with the trimmed name as the only cell.
std::vector<UserRow> userRows(ClsUsers& users) {
  std::vector<UserRow> rows;
  for (int slot = 1; slot <= ClsUsers::kSlots; ++slot) {
    if (users.Deleted(static_cast<int16_t>(slot))) continue;
    rows.push_back({slot, storefile::trimBlanks(users.slot(slot)->Name)});
  }
  return rows;
}

namespace {

// Any answer other than Yes counts as a refusal.
bool confirmed(Reporter& reporter) {
  return reporter.ask(194, msgbox::YesNo | msgbox::Question) == msgbox::Yes;
}

// Slot 0 stands for no selected row and is refused here, as is anything past 100.
bool validSlot(int slot) { return slot >= 1 && slot <= 100; }

// Both stores hand the selected slot to their editor the same way; no selection, no editor.
template <typename Store>
bool edit(Store& store, int slot, QWidget* over) {
  return validSlot(slot) && store.Modificar(static_cast<int16_t>(slot), over);
}

// An empty list shows the message and stops the deletion; a non-empty one returns false without a
// box.
bool nothingToDelete(int rows, Reporter& reporter) {
  if (rows >= 1) return false;
  reporter.inform(336, msgbox::Exclamation);
  return true;
}

}  // namespace

// Slot 0 goes to the store's editor here, unlike modify, which needs a selected slot; the editor's
// result is the refill flag.
bool newClock(ClsListaRelojes& clocks, QWidget* over) { return clocks.Modificar(0, over); }

bool modifyClock(ClsListaRelojes& clocks, int slot, QWidget* over) {
  return edit(clocks, slot, over);
}

bool deleteClock(ClsListaRelojes& clocks, int rows, int slot, Reporter& reporter) {
  // The empty-list message comes first; an unselected row then stops silently, before the
  // confirmation box is shown.
  if (nothingToDelete(rows, reporter) || !validSlot(slot) || !confirmed(reporter)) return false;
  clocks.Borrar(static_cast<int16_t>(slot));
  return true;
}

bool newUser(ClsUsers& users, QWidget* over) { return users.Modificar(0, over); }

bool modifyUser(ClsUsers& users, int slot, QWidget* over) { return edit(users, slot, over); }

bool deleteUser(ClsUsers& users, int rows, int slot, Reporter& reporter) {
  if (nothingToDelete(rows, reporter)) return false;
  // The last user stays, silently; the last administrator stays with a reason, or nobody
  // could open this dialog again.
  if (rows == 1 || !validSlot(slot)) return false;
  // Checked before confirmation, so the operator is never asked to confirm a deletion that is then
  // refused.
  if (!leavesAnAdministrator(users, slot, -1)) {
    refuseLastAdministrator(reporter, users, slot);
    return false;
  }
  if (!confirmed(reporter)) return false;
  users.Borrar(static_cast<int16_t>(slot));
  return true;
}

// ---------------------------------------------------------------------------------------

SapForm sapFromSettings(const ClsCfgFile& cfg) {
  SapForm s;
  s.enabled = cfg.SAPEnabled != 0;
  s.password = cfg.SAPPassword;
  s.path = cfg.SAPpath;
  s.url = cfg.SAPUrl;
  s.user = cfg.SAPUsername;
  // Ports above 32767 are kept in the 16-bit setting as their bit pattern.
  s.remotePort = basic::Str(static_cast<uint16_t>(cfg.SAPRemotePort));
  s.proxy = cfg.SAPProxy;
  s.binary = cfg.SAPTransferBinary != 0;
  s.passive = cfg.SAPModoPasivo != 0;
  return s;
}

// Text is trimmed and rounded to a whole number; a value that does not convert or falls outside
// 0..65535 gives nullopt.
std::optional<uint16_t> sapPort(const std::string& text) {
  const std::optional<int32_t> port = basic::ToLong(basic::Val(basic::Trim(text)));
  if (!port || *port < 0 || *port > 65535) return std::nullopt;
  return static_cast<uint16_t>(*port);
}

std::optional<CheckFailure> checkSap(const SapForm& form) {
  if (!sapPort(form.remotePort)) return CheckFailure{344, msgbox::Critical, "txtRemotePort"};
  return std::nullopt;
}

void applySap(const SapForm& s, ClsCfgFile& cfg) {
  cfg.SAPEnabled = s.enabled;
  cfg.SAPPassword = s.password;
  cfg.SAPpath = s.path;
  cfg.SAPUrl = s.url;
  cfg.SAPUsername = s.user;
  // The reverse of sapFromSettings: port 65535 is stored as the int16 bit pattern -1 and read back
  // as 65535; an invalid port stores 0.
  cfg.SAPRemotePort = static_cast<int16_t>(sapPort(s.remotePort).value_or(0));
  cfg.SAPProxy = s.proxy;
  cfg.SAPTransferBinary = s.binary;
  cfg.SAPModoPasivo = s.passive;
}

}  // namespace config
