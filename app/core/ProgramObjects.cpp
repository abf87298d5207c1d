/*
 * Keeps one owner's objects and values reachable through the program-wide names. Each object lives
 * in a unique_ptr whose raw name bind sets and drop clears. The values live in one Values block
 * that the OwnedValue names point into. release frees the objects before the values and replaces
 * the liveness token first, so services handles see the objects as gone. The destructor also
 * expires the lifetime token and unbinds the values for good.
 */
#include "core/ProgramObjects.h"

#include "core/ClsAuditoria.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaEmpresas.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsTarjetas.h"
#include "core/ClsUsers.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/QtTranslations.h"
#include "core/Release.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>

#include <cstdio>
#include <cstdlib>

// The owner alive now; the constructor aborts when one already is, and the destructor clears it.
ProgramObjects* ProgramObjects::s_live = nullptr;

namespace {

// Frees the object and clears its name first, so nothing reaches a half-destroyed object.
template <typename T>
void drop(std::unique_ptr<T>& owned, T*& name) {
  name = nullptr;
  owned.reset();
}

// Replaces whatever the owner held with a default-made object and points the program-wide name at
// it; the old object is freed first, so two never coexist.
template <typename T>
T& bind(std::unique_ptr<T>& owned, T*& name) {
  drop(owned, name);
  owned = std::make_unique<T>();
  name = owned.get();
  return *owned;
}

}  // namespace

// The values as a new owner has them.
struct ProgramObjects::Values {
  ClsTarjetas cards;
  ClsListaEmpresas companies;
  SplitFields splitFields;
  std::string versionText;
  std::string dataFolder;
  std::string sharedText;
  int16_t runMode = 0;
  EditorHooks editorHooks;
  InstalledQtTranslators qtTranslators;  // taken off the application when freed
};

ProgramObjects::ProgramObjects() {
  if (s_live) {
    // Two owners would free the same objects twice.
    std::fputs("velta: a second owner of the program-wide objects\n", stderr);
    std::abort();
  }
  s_live = this;
  // Values are made and bound before any object exists, so gDataFolder and the other names work
  // from the first create call.
  m_values = std::make_unique<Values>();
  bindValues();
}

ProgramObjects::~ProgramObjects() {
  // Expiring the lifetime token first tells windows handed the owner that it is going, before
  // anything is freed.
  m_life.reset();
  release();
  // release left a fresh Values bound; taking it away here leaves every value name null once the
  // owner ends.
  unbindValues();
  m_values.reset();
  s_live = nullptr;
}

void ProgramObjects::bindValues() {
  gCardTable.m_value = &m_values->cards;
  gCompanyTable.m_value = &m_values->companies;
  gSplitFields.m_value = &m_values->splitFields;
  gVersionText.m_value = &m_values->versionText;
  gDataFolder.m_value = &m_values->dataFolder;
  gSharedText.m_value = &m_values->sharedText;
  gRunMode.m_value = &m_values->runMode;
}

void ProgramObjects::unbindValues() {
  gCardTable.m_value = nullptr;
  gCompanyTable.m_value = nullptr;
  gSplitFields.m_value = nullptr;
  gVersionText.m_value = nullptr;
  gDataFolder.m_value = nullptr;
  gSharedText.m_value = nullptr;
  gRunMode.m_value = nullptr;
}

const std::string& ProgramObjects::dataFolder() const { return m_values->dataFolder; }
int16_t& ProgramObjects::runMode() { return m_values->runMode; }

EditorHooks& ProgramObjects::editorHooks() { return m_values->editorHooks; }
InstalledQtTranslators& ProgramObjects::qtTranslators() { return m_values->qtTranslators; }

ClsCfgFile& ProgramObjects::createSettings() {
  useMessageLanguage(nullptr);  // never the field of settings about to go
  ClsCfgFile& cfg = bind(m_cfgFile, gCfgFile);
  useMessageLanguage(&cfg.LENGUAJE);
  return cfg;
}
clocklink::ClsMirsol& ProgramObjects::createMirsol() { return bind(m_mirsol, gMirsol); }
clocklink::ClsModem& ProgramObjects::createModem() { return bind(m_modem, gModem); }
ClsListaRelojes& ProgramObjects::createClockList() {
  ClsListaRelojes& clocks = bind(m_listaRelojes, gListaRelojes);
  // The clock list and the users are handed the hooks inside Values; release frees both stores
  // before Values, so the hooks outlive every store that uses them.
  clocks.useEditors(&editorHooks());
  return clocks;
}

ClsUsers& ProgramObjects::createUsers() {
  ClsUsers& users = bind(m_users, gUsers);
  users.useEditors(&editorHooks());
  return users;
}

ClsAuditoria& ProgramObjects::createAuditLog() {
  ClsAuditoria& audit = bind(m_auditoria, gAuditoria);
  // The audit log takes gUsers as it is now, so the users are made first; createStartupObjects
  // keeps that order.
  audit.users = gUsers;
  return audit;
}

ProgramObjects::StartupLoads ProgramObjects::createStartupObjects() {
  // Needs the settings made, since gCfgFile is read below, and a data folder ending in its
  // separator, since file names are appended to it directly.
  clocklink::ClsMirsol& mirsol = createMirsol();
  ClsListaRelojes& clocks = createClockList();
  createModem();
  ClsUsers& users = createUsers();
  createAuditLog().Iniciar(*gDataFolder + "VELTA.AUD");
  mirsol.SetTimeOut(gCfgFile->TimeOut);
  clocks.Iniciar(*gDataFolder + "velta002.dat");
  StoreLoad clocksLoad = clocks.CargarRelojes();
  users.Iniciar(*gDataFolder + "VELTA.DAT");
  // The users' load runs here, after the clock list's load, and the two results come back as a
  // pair.
  return {std::move(clocksLoad), users.CargarUsers()};
}

void ProgramObjects::release() {
  // Before anything goes: what a context named is gone from here on.
  m_alive = std::make_shared<const int>(0);
  drop(m_mirsol, gMirsol);
  drop(m_listaRelojes, gListaRelojes);
  drop(m_modem, gModem);
  // Clears the message language only when it points into these settings; a language set from
  // elsewhere stays.
  if (m_cfgFile && messageLanguage() == &m_cfgFile->LENGUAJE) useMessageLanguage(nullptr);
  drop(m_cfgFile, gCfgFile);
  drop(m_users, gUsers);
  // The audit log still holds the users just freed; clearing its pointer keeps it from naming them
  // in its last moment.
  if (m_auditoria) m_auditoria->users = nullptr;
  drop(m_auditoria, gAuditoria);
  // The values last, so nothing above finds them gone while it is freed.
  unbindValues();
  m_values.reset();
  // A fresh Values resets the editor hooks and frees the installed translators, whose destructor
  // takes them off the application.
  m_values = std::make_unique<Values>();
  bindValues();
}
