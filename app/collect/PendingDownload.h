// The pending-download record of one clock: what a download appended to, kept on disk from
// before its first line is written until the clock has answered its clearing (or the download
// took its lines back). A process that dies in between (a kill, a power cut, an answer that
// never came) leaves it behind, and the next download of that clock settles it before the
// clock's files are written again: when the clock still holds the punches recorded, it was not
// cleared, and every file goes back to its length before the call; otherwise the lines stay.
//
// One file per clock slot in the data folder, PENDnnn.TMP (nnn the slot), text lines with CR
// LF, replaced whole (temporary file, fsync, rename), so a power cut while it is written leaves
// the old record or the new one:
//   VELTA-PENDIENTE 1
//   RELOJ <slot>
//   ID <the clock's number and port or address>
//   CANTIDAD <the punch count the clock announced>
//   PRIMERA <the first punch's text, as the clock gave it>
//   ARCHIVO <before> <after or -1> <shipped 0/1> <device> <inode> <path>   (one per file)
//   FIN
// "after" is -1 until the download is about to send its clearing: a record without it was left
// before the clock was told to clear, so its files can be cut back without asking the clock.
#pragma once

#include "core/ProgressList.h"

#include <basekit/plainfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace collect {

struct PendingFile {
  std::string path;
  int64_t before = 0;
  int64_t after = -1;  // -1 until the clearing is about to be sent
  bool shipped = false;
  uint64_t device = 0, inode = 0;
};

struct PendingRecord {
  int slot = 0;
  std::string identity;
  int32_t count = 0;
  std::string first;
  std::vector<PendingFile> files;

  // True once the after lengths were written: the clearing may have been sent.
  bool sealed() const;
  std::string encode() const;
  static std::optional<PendingRecord> decode(const std::string& text);
};

// The record's file of clock slot `slot` in `dataFolder` (with its trailing "/").
std::string pendingRecordPath(const std::string& dataFolder, int slot);

enum class PendingRead { None, Found, Unreadable };

// Reads the record at `path`; Unreadable with the reason (in `language`) in *why.
PendingRead readPendingRecord(const std::string& path, PendingRecord& out, std::string* why,
                              int16_t language);

// Writes the record whole and durably. False with the reason.
bool writePendingRecord(const std::string& path, const PendingRecord& record,
                        basekit::FileError* error);

// Removes the record (and syncs its folder); a missing record is fine.
bool removePendingRecord(const std::string& path, basekit::FileError* error);

// True when a pending-download record of `dataFolder` names `path` (or cannot be read, so
// may): a rewrite of that file would put another file under its name, which the record's
// take-back could then no longer cut, so it waits until the record is settled.
bool pendingRecordMayName(const std::string& dataFolder, const std::string& path);

// Cuts each file of `record` back to its length before the call, but never a file that is
// shorter than that, longer than its recorded length after the call, another file than the one
// written (replaced since), or was shipped: each of those is named in `list` with its reason.
// Each file cut is named too. True when nothing failed (a file left alone on purpose is no
// failure); the caller then removes the record.
bool cutBackPending(const PendingRecord& record, ProgressList& list, int16_t language);

// Settles the record at `path`: cuts its files back first when `cutBack` (the clock still holds
// what it wrote), then removes it. False, said in `list`, when either failed; a record whose
// files could not be cut back stays, for the next try.
bool settlePendingRecord(const PendingRecord& record, const std::string& path, bool cutBack,
                         ProgressList& list, int16_t language);

}  // namespace collect
