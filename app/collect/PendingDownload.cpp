/*
 * Keeps one clock's pending-download record on disk and settles it. encode and decode map the
 * record to and from its fixed sequence of lines. readPendingRecord caps the file's size, decodes
 * it, and tells a missing record apart from a damaged one. cutBackPending checks each file's
 * identity and length before truncating it to its earlier length. settlePendingRecord then removes
 * the record, but only when nothing failed, so a record whose files could not be cut back stays
 * for the next try.
 */
#include "collect/PendingDownload.h"

#include "core/Basic.h"
#include "core/MessagesExtra.h"

#include <basekit/atomicfile.h>
#include <basekit/paths.h>

#include <sys/stat.h>

namespace collect {

namespace {

// Must be the record's first line exactly; decode rejects a text that starts with anything else.
constexpr const char* kHeading = "VELTA-PENDIENTE 1";
// A record names a handful of files; anything larger is no record of ours.
constexpr size_t kMaxRecord = 64 * 1024;

// Gives the folder to sync after a removal: "a/b" gives "a", "/x" gives "/", and a bare "x" gives
// ".".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Takes an optional leading '-' and then at least one digit, 19 characters at most in all. "-5"
// gives -5, while "", "-" and "12a" all fail and leave out unchanged.
bool toNumber(const std::string& text, int64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -n : n;
  return true;
}

// Splits off the next blank-separated word of `rest`.
std::string word(std::string& rest) {
  // For "1 2 x" this returns "1" and leaves "2 x". With no blank left it returns the whole rest
  // and empties it, so a missing field reaches toNumber as empty text and fails.
  const auto blank = rest.find(' ');
  std::string w = rest.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
  return w;
}

// Adds each message as a red line and refreshes the list at once, so it shows while the cut-back
// is still running.
void say(ProgressList& list, const std::string& text) {
  list.add(text, kRedLine);
  list.refresh();
}

}  // namespace

// A record with no files is never sealed, and a single file whose after is still -1 makes the
// whole record unsealed.
bool PendingRecord::sealed() const {
  for (const PendingFile& f : files)
    if (f.after < 0) return false;
  return !files.empty();
}

// Writes the lines in the order decode reads them by index. The path is written last on its line
// so that blanks inside it survive.
std::string PendingRecord::encode() const {
  std::string out = std::string(kHeading) + "\r\n";
  out += "RELOJ " + std::to_string(slot) + "\r\n";
  out += "ID " + identity + "\r\n";
  out += "CANTIDAD " + std::to_string(count) + "\r\n";
  out += "PRIMERA " + first + "\r\n";
  for (const PendingFile& f : files)
    out += "ARCHIVO " + std::to_string(f.before) + " " + std::to_string(f.after) + " " +
           (f.shipped ? "1" : "0") + " " + std::to_string(f.device) + " " +
           std::to_string(f.inode) + " " + f.path + "\r\n";
  out += "FIN\r\n";
  return out;
}

std::optional<PendingRecord> PendingRecord::decode(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    // Lines end at LF with any trailing CR dropped. A text whose last line has no LF is a record
    // cut off mid-write, so it is refused.
    if (end == std::string::npos) return std::nullopt;  // a record ends with its FIN line
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Six lines is the minimum: heading, RELOJ, ID, CANTIDAD, PRIMERA and FIN. A record with no
  // ARCHIVO lines therefore still decodes.
  if (lines.size() < 6 || lines[0] != kHeading || lines.back() != "FIN") return std::nullopt;
  PendingRecord r;
  int64_t n = 0;
  // The slot must be 1 to 999, which fits the three-digit file name.
  if (!startsWith(lines[1], "RELOJ ") || !toNumber(lines[1].substr(6), n) || n < 1 || n > 999)
    return std::nullopt;
  r.slot = static_cast<int>(n);
  if (!startsWith(lines[2], "ID ")) return std::nullopt;
  // The identity and the first punch are taken verbatim, and either may be empty.
  r.identity = lines[2].substr(3);
  if (!startsWith(lines[3], "CANTIDAD ") || !toNumber(lines[3].substr(9), n) || n < 0 ||
      n > INT32_MAX)
    return std::nullopt;
  r.count = static_cast<int32_t>(n);
  if (!startsWith(lines[4], "PRIMERA ")) return std::nullopt;
  r.first = lines[4].substr(8);
  // Every line between PRIMERA and FIN must be an ARCHIVO line.
  for (size_t i = 5; i + 1 < lines.size(); ++i) {
    if (!startsWith(lines[i], "ARCHIVO ")) return std::nullopt;
    std::string rest = lines[i].substr(8);
    PendingFile f;
    int64_t shipped = 0, device = 0, inode = 0;
    // For "10 -1 0 2049 77 /d/a b.txt" the fields are before 10, after -1, not shipped, device
    // 2049 and inode 77. The remainder, "/d/a b.txt", becomes the path, and a line with no path is
    // refused.
    if (!toNumber(word(rest), f.before) || f.before < 0 || !toNumber(word(rest), f.after) ||
        f.after < -1 || !toNumber(word(rest), shipped) || shipped < 0 || shipped > 1 ||
        !toNumber(word(rest), device) || !toNumber(word(rest), inode) || rest.empty())
      return std::nullopt;
    f.shipped = shipped == 1;
    f.device = static_cast<uint64_t>(device);
    f.inode = static_cast<uint64_t>(inode);
    f.path = rest;
    r.files.push_back(std::move(f));
  }
  return r;
}

std::string pendingRecordPath(const std::string& dataFolder, int slot) {
  // Slot 7 in folder "/v/" gives "/v/PEND007.TMP".
  return dataFolder + "PEND" + basic::Format(int64_t{slot}, "000") + ".TMP";
}

PendingRead readPendingRecord(const std::string& path, PendingRecord& out, std::string* why,
                              int16_t language) {
  std::string text;
  basekit::FileError error;
  // A file larger than kMaxRecord fails here and is reported as unreadable. Only a missing file
  // counts as no record at all.
  if (!basekit::readWholeFile(path, text, &error, kMaxRecord)) {
    if (error.missing()) return PendingRead::None;
    if (why) *why = fileReasonIn(error, language);
    return PendingRead::Unreadable;
  }
  std::optional<PendingRecord> r = PendingRecord::decode(text);
  if (!r) {
    if (why) *why = GetExtraMsgIn(ExtraMsg::PendingBadForm, language);
    return PendingRead::Unreadable;
  }
  out = std::move(*r);
  return PendingRead::Found;
}

bool writePendingRecord(const std::string& path, const PendingRecord& record,
                        basekit::FileError* error) {
  // The record is replaced whole with mode 0600.
  return basekit::replaceFileAtomicallyWithMode(path, record.encode(), 0600, error);
}

bool removePendingRecord(const std::string& path, basekit::FileError* error) {
  basekit::FileError e;
  // A record that is already gone counts as removed, and the folder is not synced. Otherwise the
  // folder sync makes the removal last through a power cut.
  if (!basekit::removeFile(path, &e)) {
    if (e.missing()) return true;
    if (error) *error = e;
    return false;
  }
  return basekit::syncFolder(folderOf(path), error);
}

bool pendingRecordMayName(const std::string& dataFolder, const std::string& path) {
  // Only slots 1 to 100 are scanned. A damaged record answers true, because its files cannot be
  // known.
  const std::string local = basekit::toLocalPath(path);
  for (int slot = 1; slot <= 100; ++slot) {
    PendingRecord r;
    switch (readPendingRecord(pendingRecordPath(dataFolder, slot), r, nullptr, 0)) {
      case PendingRead::None:
        continue;
      case PendingRead::Unreadable:
        return true;
      case PendingRead::Found:
        for (const PendingFile& f : r.files)
          if (f.path == local) return true;
    }
  }
  return false;
}

bool cutBackPending(const PendingRecord& record, ProgressList& list, int16_t language) {
  bool ok = true;
  for (const PendingFile& f : record.files) {
    auto leave = [&](ExtraMsg why) { say(list, GetExtraMsgIn(why, language, {f.path})); };
    auto failed = [&](const basekit::FileError& error) {
      say(list,
          GetExtraMsgIn(ExtraMsg::UndoFailed, language, {f.path, fileReasonIn(error, language)}));
      ok = false;
    };
    // A shipped file is never cut: its lines have already left this machine.
    if (f.shipped) {
      leave(ExtraMsg::PendingShipped);
      continue;
    }
    basekit::ReadingFile reading;
    basekit::FileError error;
    struct stat st {};
    if (!reading.open(f.path, SIZE_MAX, &error)) {
      // A vanished file is reported only if it had content before the call; one the download
      // created that is gone again has nothing to restore.
      if (error.missing()) {
        if (f.before > 0) leave(ExtraMsg::PendingShorter);
        continue;
      }
      failed(error);
      continue;
    }
    if (::fstat(reading.fd(), &st) != 0) {
      failed(basekit::FileError::system(errno, f.path));
      continue;
    }
    reading.close();
    // Another device or inode means the name now holds a different file, which must not be
    // truncated.
    if (static_cast<uint64_t>(st.st_dev) != f.device ||
        static_cast<uint64_t>(st.st_ino) != f.inode) {
      leave(ExtraMsg::PendingReplaced);
      continue;
    }
    if (st.st_size < f.before) {
      leave(ExtraMsg::PendingShorter);
      continue;
    }
    if (f.after >= 0 && st.st_size > f.after) {
      leave(ExtraMsg::PendingLonger);
      continue;
    }
    // A file already at its earlier length needs no cut and is passed over silently.
    if (st.st_size == f.before) continue;
    basekit::PlainFile file;
    struct stat wst {};
    // The very file checked above: the name may have gone to another since.
    if (!file.open(f.path, 0666, &error) || ::fstat(file.fd(), &wst) != 0 ||
        wst.st_dev != st.st_dev || wst.st_ino != st.st_ino || !file.truncate(f.before, &error) ||
        !file.sync(&error) || !file.close(&error)) {
      // The fstat and identity checks fail without setting a file error, so such a failure is
      // reported as the file being replaced while it was read.
      if (!error.failed())
        error = basekit::FileError::refusal(basekit::FileFault::ReplacedWhileRead, f.path);
      failed(error);
      continue;
    }
    say(list, GetExtraMsgIn(ExtraMsg::PendingUndone, language, {f.path}));
  }
  return ok;
}

bool settlePendingRecord(const PendingRecord& record, const std::string& path, bool cutBack,
                         ProgressList& list, int16_t language) {
  // When the cut-back fails, the function returns before the removal, so the record stays for the
  // next try. Each failure has already been said in the list.
  if (cutBack && !cutBackPending(record, list, language)) return false;
  basekit::FileError error;
  if (removePendingRecord(path, &error)) return true;
  // A removal failure is said here; cutBackPending does not report it.
  say(list, GetExtraMsgIn(ExtraMsg::UndoFailed, language, {path, fileReasonIn(error, language)}));
  return false;
}

}  // namespace collect
