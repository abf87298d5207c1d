/*
 * Marks the files one download appends to, keyed by device and inode, so each file keeps the
 * length it had when it was first marked. Once keepRecord has run, each new mark is also written
 * to a pending record on disk before it is kept. seal then stores the current lengths and count,
 * and forget drops the record. cutBack truncates every mark and then forgets.
 */
#include "collect/AppendJournal.h"

#include <basekit/paths.h>

namespace collect {

// Clearing `files` means the record lists only files marked from now on. A non-empty path is what
// makes keepsRecord true.
void AppendJournal::keepRecord(std::string path, PendingRecord record) {
  m_recordPath = std::move(path);
  m_record = std::move(record);
  m_record.files.clear();
}

bool AppendJournal::note(const basekit::PlainFile& file, basekit::FileError* error) {
  basekit::LengthMark mark;
  if (!mark.mark(file, error)) return false;
  const basekit::FileIdentity id = mark.identity();
  // Matching by device and inode treats the same file reached by another path or handle as already
  // marked, keeping its first length.
  for (const basekit::LengthMark& m : m_marks) {
    const basekit::FileIdentity known = m.identity();
    if (known.device == id.device && known.inode == id.inode) return true;
  }
  // The record is written before the mark is kept. On a failed write the entry is popped, so
  // memory matches disk, and no mark is added.
  if (keepsRecord()) {
    PendingFile f;
    f.path = file.path();
    f.before = mark.length();
    f.device = static_cast<uint64_t>(id.device);
    f.inode = static_cast<uint64_t>(id.inode);
    m_record.files.push_back(f);
    if (!writePendingRecord(m_recordPath, m_record, error)) {
      m_record.files.pop_back();
      return false;
    }
  }
  m_marks.push_back(std::move(mark));
  return true;
}

bool AppendJournal::seal(const std::string& shippedPath, int32_t count, basekit::FileError* error) {
  if (!keepsRecord() || m_record.files.empty()) return true;
  const std::string shipped = shippedPath.empty() ? "" : basekit::toLocalPath(shippedPath);
  // The loop is bounded by both sizes because marks made before keepRecord have no record entry.
  for (size_t i = 0; i < m_marks.size() && i < m_record.files.size(); ++i) {
    const off_t now = m_marks[i].currentLength();
    if (now < 0) {
      if (error) *error = basekit::FileError::system(EIO, m_record.files[i].path);
      return false;
    }
    m_record.files[i].after = now;
    m_record.files[i].shipped = !shipped.empty() && m_record.files[i].path == shipped;
  }
  m_record.count = count;
  return writePendingRecord(m_recordPath, m_record, error);
}

bool AppendJournal::forget(basekit::FileError* error) {
  if (!keepsRecord()) return true;
  // Clearing the path makes a second forget return true without touching disk.
  const std::string path = std::move(m_recordPath);
  m_recordPath.clear();
  return removePendingRecord(path, error);
}

std::vector<basekit::FileError> AppendJournal::cutBack() {
  std::vector<basekit::FileError> failures;
  for (basekit::LengthMark& m : m_marks) {
    basekit::FileError error;
    if (!m.cutBack(&error)) failures.push_back(error);
  }
  // A record is kept until every file is back: the next download finishes the cut.
  if (failures.empty()) {
    basekit::FileError error;
    if (!forget(&error)) failures.push_back(error);
  }
  return failures;
}

}  // namespace collect
