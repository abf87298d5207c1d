// User store and login check.
#include "core/ClsUsers.h"

#include "core/Basic.h"
#include "core/MessagesExtra.h"
#include "core/StoreEditors.h"

#include <basekit/atomicfile.h>
#include <basekit/record.h>

#include <cerrno>
#include <cmath>

using storefile::trimBlanks;

std::string ClsUsers::encodeRecord(const UserRecord& r) {
  basekit::RecordWriter w(kRecordLength);
  w.i16(kVersion);
  w.i16(r.Code);
  w.text(r.Name, 20);
  w.i32(r.Psw);
  w.i16(r.Level);
  return w.bytes();
}

// Reads the fields back in the same order and widths as encodeRecord. The name keeps all 20
// characters, blanks included, and Version is whatever the bytes hold.
UserRecord ClsUsers::decodeRecord(const std::string& bytes) {
  basekit::RecordReader rd(bytes);
  UserRecord r;
  r.Version = rd.i16();
  r.Code = rd.i16();
  r.Name = rd.text(20);
  r.Psw = rd.i32();
  r.Level = rd.i16();
  return r;
}

// The other methods read and write slots 1..kSlots only. Slot 0 is blanked here along with the
// rest.
ClsUsers::ClsUsers() {
  for (UserRecord& s : m_slots) s.Name = std::string(20, ' ');
}

void ClsUsers::Iniciar(const std::string& path) { m_path = path; }

StoreLoad ClsUsers::CargarUsers() {
  // Every slot reads as free before the load, so slots past the file's last whole record stay
  // free. Only the name is reset; the other fields keep what they held.
  for (int i = 1; i <= kSlots; ++i) m_slots[i].Name = std::string(20, ' ');
  const StoreLoad got =
      storefile::loadStore(m_path, kMaxFileBytes, m_status, [this](const std::string& data) {
        // Only the first record's version is checked. A file shorter than one record counts as the
        // unknown form too.
        if (data.size() < kRecordLength ||
            decodeRecord(data.substr(0, kRecordLength)).Version != kVersion)
          return storefile::unreadableForm(m_status,
                                           GetExtraMsg(ExtraMsg::UnknownUserForm, {m_path}));
        int loaded = 0;
        // Takes whole records only, at most kSlots. For a 65-byte file, n = 1 and 2 are read (60
        // <= 65) and n = 3 stops the loop (90 > 65), so loaded = 2 and 5 bytes are reported as
        // unloaded.
        for (int n = 1; n <= kSlots && static_cast<size_t>(n) * kRecordLength <= data.size(); ++n) {
          m_slots[n] = decodeRecord(data.substr((n - 1) * kRecordLength, kRecordLength));
          loaded = n;
        }
        storefile::noteUnloadedBytes(m_path, data.size(),
                                     static_cast<size_t>(loaded) * kRecordLength, m_status);
        return StoreLoad(StoreLoad::Loaded);
      });
  m_lastGood.settle(got, m_slots, m_status);
  return got;
}

std::string ClsUsers::fileBytes() {
  std::string bytes;
  bytes.reserve(kSlots * kRecordLength);
  for (int n = 1; n <= kSlots; ++n) {
    // Code is rewritten as the slot number before encoding, so the file numbers the slots 1..100
    // in order whatever Code held. The whole file is 100 × 30 = 3000 bytes.
    m_slots[n].Code = static_cast<int16_t>(n);
    bytes += encodeRecord(m_slots[n]);
  }
  return bytes;
}

StoreResult ClsUsers::GrabarUsers() {
  m_status.badRow = 0;
  const StoreResult saved = storefile::saveStore(m_path, fileBytes(), m_status, kFileMode);
  // The last-good copy takes the slots only after a successful save.
  if (saved.ok) m_lastGood.take(m_slots);
  return saved;
}

bool ClsUsers::Nuevo() {
  for (int i = 1; i <= kSlots; ++i) {
    UserRecord& r = m_slots[i];
    // A slot is free when its trimmed name is empty. The first free one is reset and gets its
    // number as Code, but its name stays blank. It therefore still counts as free until a name is
    // set, for example through SetCurData. The method gives false when all 100 names are set.
    if (!trimBlanks(r.Name).empty()) continue;
    r.Version = kVersion;
    r.Name = std::string(20, ' ');
    r.Psw = 0;
    r.Level = 0;
    r.Code = static_cast<int16_t>(i);
    return true;
  }
  return false;
}

void ClsUsers::Borrar(int16_t i) {
  if (i >= 1 && i <= kSlots) m_slots[i].Name = std::string(20, ' ');
}

bool ClsUsers::Modificar(int16_t i, QWidget* over) {
  // Unlike Borrar and GetCurData, this accepts 0, which is only stored in Operation.
  if (i < 0 || i > kSlots) return false;
  Operation = i;
  // The user editor, when the windows were handed (the owner's EditorHooks).
  if (m_editors && m_editors->users) m_editors->users(*this, over);
  // With no hooks or no users editor, Operation keeps i and the call gives true. The result is
  // false only when the editor leaves Operation at -1.
  return Operation != -1;
}

bool ClsUsers::Deleted(int16_t i) const {
  if (i < 1 || i > kSlots) return false;
  return trimBlanks(m_slots[i].Name).empty();
}

bool ClsUsers::GetCurData(int16_t i) {
  if (i < 1 || i > kSlots) return false;
  // Copies the slot into the object's own UserRecord part, then trims that Name. The slot itself
  // keeps its padded name.
  current() = m_slots[i];
  Name = trimBlanks(Name);
  return true;
}

bool ClsUsers::SetCurData(int16_t i) {
  if (i == 0) i = 1;
  if (i < 1 || i > kSlots) return false;
  // The codec holds the width; the version is the record's own, which a save always writes as
  // the current form.
  m_slots[i] = decodeRecord(encodeRecord(current()));
  // Version is taken from the current record after the round trip, because encodeRecord always
  // writes kVersion.
  m_slots[i].Version = Version;
  return true;
}

bool ClsUsers::FindUser(const std::string& name, const std::string& psw) {
  if (!basic::IsNumeric(psw)) return false;
  // A password that is not a whole signed 32-bit number matches nobody.
  const double v = basic::Val(psw);
  // For example, "12.5" fails as not whole and "3000000000" as out of range, so the cast below
  // only sees values an int32_t holds.
  if (!std::isfinite(v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
    return false;
  const int32_t p = static_cast<int32_t>(v);
  const std::string wanted = trimBlanks(name);
  for (int i = 1; i <= kSlots; ++i) {
    if (Deleted(static_cast<int16_t>(i))) continue;
    const UserRecord& r = m_slots[i];
    // Names compare after trimming both sides. The first live slot that matches wins, and its
    // fields, including the padded name, are copied into the au fields.
    if (trimBlanks(r.Name) == wanted && r.Psw == p) {
      auVersion = r.Version;
      auCode = r.Code;
      auName = r.Name;
      auPsw = r.Psw;
      auLevel = r.Level;
      return true;
    }
  }
  return false;
}
