#include "init/StationInit.h"

#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsUsers.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "core/StoreRows.h"

#include <basekit/atomicfile.h>
#include <basekit/codepage.h>
#include <basekit/plainfile.h>

#include <cmath>

namespace {

constexpr size_t kNameWidth = 20;  // the user file's name field
constexpr int16_t kAdministrator = 2;

}  // namespace

StationInit::StationInit(std::string folder) : m_folder(std::move(folder)) {
  // "/srv/data/" and "/srv/data" are the same folder; "/" stays itself.
  while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
  m_slashed = m_folder.empty() || m_folder.back() == '/' ? m_folder : m_folder + "/";
  m_cfg = std::make_unique<ClsCfgFile>();
  ClsCfgFile& cfg = *m_cfg;
  useMessageLanguage(&cfg.LENGUAJE);
  cfg.Init(m_slashed + "VELTA.INI");
  cfg.rshFile = m_slashed + "RSH.CFG";
  // The settings of a folder that holds them (the file layer refuses a link or a FIFO there,
  // which checkFolder names); the start-up values otherwise.
  basekit::NameEntry there;
  if (basekit::entryAt(m_folder, there) && there.kind == basekit::EntryKind::Folder) cfg.LoadCfg();
  if (cfg.LENGUAJE != 1000 && cfg.LENGUAJE != 2000) cfg.LENGUAJE = 0;
  m_lenguaje = cfg.LENGUAJE;
}

StationInit::~StationInit() {
  if (messageLanguage() == &m_cfg->LENGUAJE) useMessageLanguage(nullptr);
}

std::string StationInit::refusedName(const basekit::FileError& failure) const {
  return GetExtraMsgIn(ExtraMsg::InitNameRefused, m_lenguaje,
                       {failure.path, fileReasonIn(failure, m_lenguaje)});
}

std::string StationInit::checkFolder() {
  if (m_folder.empty()) return GetExtraMsgIn(ExtraMsg::InitUsage, m_lenguaje);
  using basekit::EntryKind;
  basekit::NameEntry folder;
  basekit::FileError failure;
  if (!basekit::entryAt(m_folder, folder, &failure)) return refusedName(failure);
  if (folder.kind == EntryKind::Absent) {
    m_folderExists = false;
    return {};
  }
  // A station's files are never reached through a link the administrator did not mean.
  if (folder.kind == EntryKind::SymbolicLink)
    return GetExtraMsgIn(ExtraMsg::InitFolderLink, m_lenguaje, {m_folder});
  if (folder.kind != EntryKind::Folder)
    return GetExtraMsgIn(ExtraMsg::InitNotFolder, m_lenguaje, {m_folder});
  m_folderExists = true;

  if (std::string why = checkUserFile(); !why.empty()) return why;
  basekit::NameEntry ini;
  if (!basekit::entryAt(m_slashed + "VELTA.INI", ini, &failure)) return refusedName(failure);
  if (ini.kind == EntryKind::Absent) {
    m_keepSettings = false;
    return {};
  }
  // The program would refuse to save settings it may not write in place (a second name too).
  if (ini.writeRefusal.failed()) return refusedName(ini.writeRefusal);
  // Settings the program could not read would stop its start: say so now.
  if (m_cfg->settingsRefused())
    return GetExtraMsgIn(ExtraMsg::InitFailed, m_lenguaje, {m_folder, m_cfg->loadError()});
  m_keepSettings = true;
  return {};
}

std::string StationInit::checkUserFile() const {
  const std::string users = m_slashed + "VELTA.DAT";
  basekit::NameEntry dat;
  basekit::FileError failure;
  if (!basekit::entryAt(users, dat, &failure)) return refusedName(failure);
  if (dat.kind == basekit::EntryKind::Absent) return {};
  // An existing user file, even an empty one, is the administrator's to look at: its users
  // are never replaced from here.
  if (dat.kind == basekit::EntryKind::PlainFile)
    return GetExtraMsgIn(ExtraMsg::InitHasUsers, m_lenguaje, {users});
  return refusedName(dat.writeRefusal);
}

namespace {
// `name` with its control characters written out (\n, \t, \r, \xNN), so the refusal shows
// what was given on one line; "" when it holds none: C0 controls, DEL, and the C1 controls
// written in UTF-8.
std::string shownControls(const std::string& name) {
  std::string shown;
  bool any = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool c1 = c == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (c >= 0x20 && c != 0x7F && !c1) {
      shown += name[i];
      continue;
    }
    any = true;
    const unsigned code = c1 ? static_cast<unsigned char>(name[++i]) : c;
    if (code == '\n')
      shown += "\\n";
    else if (code == '\t')
      shown += "\\t";
    else if (code == '\r')
      shown += "\\r";
    else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[code >> 4];
      shown += kHex[code & 15];
    }
  }
  return any ? shown : std::string();
}
}  // namespace

std::string StationInit::checkUser(const std::string& user) const {
  const std::string name = storefile::trimBlanks(user);
  if (name.empty()) return GetMsgIn(325, m_lenguaje);
  // The log-in window's field cannot type a line break or another control character: such a
  // user could never log in.
  if (const std::string shown = shownControls(name); !shown.empty())
    return GetExtraMsgIn(ExtraMsg::InitUserControl, m_lenguaje, {shown});
  bool exact = true;
  const std::string stored = basekit::utf8ToCp1252(name, &exact);
  // A longer name would be cut, and the cut name is not the one the administrator types.
  if (!exact || stored.size() > kNameWidth)
    return GetExtraMsgIn(ExtraMsg::InitUserName, m_lenguaje, {name});
  return {};
}

std::string StationInit::checkPassword(const std::string& typed,
                                       const std::optional<std::string>& again,
                                       int32_t& password) const {
  const std::string text = basic::Trim(typed);
  if (text.empty()) return GetMsgIn(325, m_lenguaje);
  if (again && basic::Trim(*again) != text) return GetMsgIn(360, m_lenguaje);
  if (!basic::IsNumeric(text)) return GetMsgIn(410, m_lenguaje);
  // What the log-in accepts: a whole number that fits the file's signed 32-bit field.
  const double v = basic::Val(text);
  if (!std::isfinite(v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
    return GetExtraMsgIn(ExtraMsg::InitPasswordWhole, m_lenguaje);
  password = static_cast<int32_t>(v);
  return {};
}

std::string StationInit::write(const std::string& user, int32_t password) {
  if (!m_folderExists) {
    basekit::FileError failure;
    if (!basekit::makeFolders(m_folder, &failure))
      return GetExtraMsgIn(ExtraMsg::InitFailed, m_lenguaje,
                           {m_folder, fileReasonIn(failure, m_lenguaje)});
    m_folderExists = true;
  }
  // The settings first: should the user file then fail, a second run finds no user file and
  // keeps the settings written here. Settings somebody put there since the check are theirs:
  // they stay as they are, as the settings found at the check would.
  if (!m_keepSettings) {
    bool taken = false;
    if (!m_cfg->CreateCfg(taken).ok && !taken) return m_cfg->lastSaveError();
  }
  // Somebody may have put a user file there since the check.
  if (std::string why = checkUserFile(); !why.empty()) return why;
  const std::string path = m_slashed + "VELTA.DAT";
  ClsUsers users;
  users.Iniciar(path);
  users.Version = ClsUsers::kVersion;
  users.Code = 1;
  users.Name = storefile::trimBlanks(user);
  users.Psw = password;
  users.Level = kAdministrator;
  users.SetCurData(1);
  // The file is made only where nothing is: one put there even now keeps its users.
  basekit::FileError failure;
  if (!basekit::createFileExclusively(path, users.fileBytes(), &failure, ClsUsers::kFileMode)) {
    if (failure.nameTaken()) return GetExtraMsgIn(ExtraMsg::InitHasUsers, m_lenguaje, {path});
    return GetExtraMsgIn(ExtraMsg::SaveFailed, m_lenguaje,
                         {path, fileReasonIn(failure, m_lenguaje)});
  }
  return {};
}

std::string StationInit::done(const std::string& user) const {
  return GetExtraMsgIn(ExtraMsg::InitDone, m_lenguaje, {m_folder, storefile::trimBlanks(user)});
}
