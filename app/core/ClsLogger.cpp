#include "core/ClsLogger.h"

#include "core/Globals.h"
#include "core/MessagesExtra.h"

#include <basekit/codepage.h>

#include <cstdio>

ClsLogger::ClsLogger()
    : report([](const std::string& what) { std::fprintf(stderr, "%s\n", what.c_str()); }) {}

// The file closes with the logger; a fault of that close has nobody left to hear it.
ClsLogger::~ClsLogger() = default;

void ClsLogger::fault(const std::string& what) {
  if (failed_) return;
  failed_ = true;
  fault_ = what;
  if (report) report(what);
}

void ClsLogger::InitLog() {
  if (!logEnabled) return;
  EndLog();
  failed_ = false;
  fault_.clear();
  fileName_ = basic::Format(clock(), "YYYYmmdd") + ".LOG";
  basekit::FileError error;
  if (!file_.open(*gDataFolder + fileName_, 0666, &error))
    fault(GetExtraMsg(ExtraMsg::LogOpenFailed, {error.path, fileReason(error)}));
}

void ClsLogger::Log(const std::string& text) {
  if (!logEnabled) return;
  if (!file_.isOpen()) {
    fault(GetExtraMsg(ExtraMsg::LogWriteFailed, {*gDataFolder + fileName_, systemReason(EBADF)}));
    return;
  }
  // One write per line, as the lines come: the log shows a pass while it runs.
  basekit::FileError error;
  if (!file_.append(basekit::utf8ToCp1252(text) + "\r\n", &error))
    fault(GetExtraMsg(ExtraMsg::LogWriteFailed, {error.path, fileReason(error)}));
}

// A close that fails tells that lines written before it did not reach the file.
void ClsLogger::EndLog() {
  basekit::FileError error;
  if (!file_.close(&error))
    fault(GetExtraMsg(ExtraMsg::LogWriteFailed, {error.path, fileReason(error)}));
}
