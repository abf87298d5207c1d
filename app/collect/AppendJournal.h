// What one download appended to: each file it opened, marked at the length it had before the
// call's first append to it. When the download does not end in success and the clock keeps its
// punches, every such file is cut back to that length, so the next download writes each punch
// once. The marks hold the files themselves (see basekit::LengthMark), not their names.
// With a pending-download record (see PendingDownload.h) the same marks are kept on disk as
// well, each written and synced before anything is appended to its file, so that what a
// process that dies leaves behind can still be taken back.
#pragma once

#include "collect/PendingDownload.h"

#include <basekit/plainfile.h>

#include <string>
#include <vector>

namespace collect {

class AppendJournal {
 public:
  // From here on every file marked is first added to `record`, written at `path`.
  void keepRecord(std::string path, PendingRecord record);
  bool keepsRecord() const { return !m_recordPath.empty(); }
  // Marks `file`, open for appending, unless the same file is already marked (its first length
  // is the one to go back to). False with the reason (also when the record could not be
  // written: nothing may then be appended to the file).
  bool note(const basekit::PlainFile& file, basekit::FileError* error);
  // Just before the clearing is sent: each file's length after the call, and which one the
  // host already has (`shippedPath`, "" none), with the clock's latest count. False with the
  // reason; the clearing must then not be sent.
  bool seal(const std::string& shippedPath, int32_t count, basekit::FileError* error);
  // The outcome is settled (the clock answered its clearing, or the lines stay on purpose):
  // the record goes. False with the reason.
  bool forget(basekit::FileError* error);
  // Cuts every marked file back to its marked length, each synced, then removes the record.
  // The files that could not be cut back (or the record that could not be removed), with why;
  // empty when all were. The marks stay: a second cut does nothing.
  std::vector<basekit::FileError> cutBack();
  bool empty() const { return m_marks.empty(); }

 private:
  std::vector<basekit::LengthMark> m_marks;
  std::string m_recordPath;
  PendingRecord m_record;
};

}  // namespace collect
