// Small file helpers shared by the record stores.
#include "core/StoreRows.h"

#include "core/MessagesExtra.h"

#include <basekit/atomicfile.h>
#include <basekit/codepage.h>
#include <basekit/plainfile.h>

#include <cerrno>
#include <ostream>
#include <sys/stat.h>

namespace storefile {

// Strips only spaces, not tabs. A string of nothing but blanks gives "". For example, "  ab "
// gives b = 2 and e = 3, so the result is substr(2, 2) = "ab".
std::string trimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The width is counted in bytes of the Windows-1252 form, so each character there takes one byte.
// resize cuts a longer text or pads a shorter one with spaces. For example, "Depósito" is 8 bytes,
// and at width 10 it comes back as "Depósito" plus two blanks.
std::string fitText(const std::string& utf8, size_t width) {
  std::string bytes = basekit::utf8ToCp1252(utf8);
  bytes.resize(width, ' ');
  return basekit::cp1252ToUtf8(bytes);
}

// True only for a regular file, so a folder answers false. stat follows a symbolic link, so a link
// to a regular file counts as one.
bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// There is nothing to do unless the last load marked the file unreadable. A file the load found
// TooLarge is refused without a copy, so saveStore then writes nothing.
bool keepUnreadableAside(const std::string& path, StoreStatus& status) {
  if (!status.unreadable) return true;
  if (status.readFailure && status.readFailure->kind == basekit::FileFault::TooLarge) {
    status.message = GetExtraMsg(ExtraMsg::TooLarge, {path});
    return false;
  }
  // One descriptor for the checks, the read and the copy's mode: the copy is no easier to
  // read than the file it keeps (VELTA.DAT holds passwords).
  basekit::ReadingFile file;
  basekit::FileError error;
  // A file that is gone since the load has nothing to keep. The flag is cleared so the save may
  // create the file anew.
  if (!file.open(path, basekit::kDefaultReadLimit, &error)) {
    if (error.missing()) {
      status.unreadable = false;
      return true;
    }
    status.message = GetExtraMsg(ExtraMsg::KeepAsideFailed, {path, fileReason(error)});
    return false;
  }
  // The copy goes through an atomic replace, so a second keep-aside replaces any earlier
  // ".unreadable" copy.
  const std::string aside = path + ".unreadable";
  std::string why;
  if (!copyOpenedFile(file, aside, file.mode(), &why, &error)) {
    status.message = GetExtraMsg(ExtraMsg::KeepAsideFailed, {path, fileReason(error)});
    return false;
  }
  // Clearing the flag means later saves in this session make no further copy. keptAside carries
  // the message to the caller of this save only.
  status.unreadable = false;
  status.message = GetExtraMsg(ExtraMsg::KeptAside, {path, aside});
  status.keptAside = status.message;
  return true;
}

// Reading and replacing are done in order, and a failure in either fills the same outputs. Each
// output is written only when its pointer is given.
bool copyOpenedFile(const basekit::ReadingFile& from, const std::string& path, mode_t mode,
                    std::string* error, basekit::FileError* failure) {
  std::string bytes;
  basekit::FileError failed;
  if (!from.readAll(bytes, &failed) ||
      !basekit::replaceFileAtomicallyWithMode(path, bytes, mode, &failed)) {
    if (error) *error = fileFailure(failed);
    if (failure) *failure = failed;
    return false;
  }
  return true;
}

StoreLoad loadStore(const std::string& path, size_t maxBytes, StoreStatus& status,
                    const std::function<StoreLoad(const std::string& bytes)>& decode) {
  // The status is reset first, so a failure from an earlier load never lingers into this one.
  status = StoreStatus{};
  std::string data;
  basekit::FileError failure;
  if (basekit::readWholeFile(path, data, &failure, maxBytes)) {
    // A file that is there but empty never reaches the decoder.
    if (data.empty()) return StoreLoad::Empty;
    return decode(data);
  }
  // Nothing under the name at all: the store's own rule for a missing file applies. Whatever
  // else is there and cannot be read is never taken for missing.
  if (failure.missing()) return StoreLoad::Missing;
  // With readFailure set, loadReason answers readReason and not the message.
  status.readFailure = failure;
  status.unreadable = true;
  // Shown to the operator: the file and the reason, framed in the settings' language.
  status.readReason = path + ": " + fileReason(failure);
  status.message = GetExtraMsg(ExtraMsg::ReadFailed, {path, fileReason(failure)});
  return StoreLoad::unreadable(status.readReason);
}

// The message becomes both the status line and the load's reason.
StoreLoad unreadableForm(StoreStatus& status, std::string message) {
  status.unreadable = true;
  status.message = message;
  return StoreLoad::unreadable(std::move(message));
}

// For example, a size of 1462 with 1162 loaded names 300 bytes. readFailure is not set here, so
// loadReason gives this message.
void noteUnloadedBytes(const std::string& path, size_t size, size_t loaded, StoreStatus& status) {
  if (size <= loaded) return;
  status.unreadable = true;
  status.message = GetExtraMsg(ExtraMsg::BytesPastRecords, {path, std::to_string(size - loaded)});
}

bool saveWhole(const std::string& path, const std::string& bytes, StoreStatus& status,
               mode_t newFileMode) {
  basekit::FileError failure;
  // On success the message is left as it was, not cleared.
  if (!basekit::replaceFileAtomically(path, bytes, &failure, newFileMode)) {
    status.message = GetExtraMsg(ExtraMsg::SaveFailed, {path, fileReason(failure)});
    return false;
  }
  return true;
}

StoreResult saveStore(const std::string& path, const std::string& bytes, StoreStatus& status,
                      mode_t newFileMode) {
  // keptAside is cleared first so it reports only this save. The keep-aside runs before the
  // rewrite, so a file that could not be read is never replaced without its copy.
  status.keptAside.clear();
  if (!keepUnreadableAside(path, status)) return StoreResult::failed(StoreFailure::NotKeptAside);
  if (!saveWhole(path, bytes, status, newFileMode))
    return StoreResult::failed(StoreFailure::WriteFailed);
  return StoreResult::written();
}

}  // namespace storefile

// The kind's value indexes the names array. A reason, when there is one, follows in parentheses.
std::ostream& operator<<(std::ostream& out, const StoreLoad& load) {
  static const char* const kinds[] = {"Loaded", "Empty", "Missing", "Unreadable"};
  out << kinds[load.kind];
  if (!load.reason.empty()) out << " (" << load.reason << ")";
  return out;
}
