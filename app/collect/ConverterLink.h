// The binding to the converter add-in: its one export QCvt, looked up in libv2000cvt.so by
// name (never a path, so no file in the data folder can stand in for it) at the first
// conversion. A load that fails is tried again at the next conversion, so installing the
// add-in needs no restart.
#pragma once

#include "core/Converter.h"

#include <cstdint>
#include <string>

namespace collect {

class ConverterLink : public Converter {
 public:
  static constexpr const char* kLibrary = "libv2000cvt.so";
  explicit ConverterLink(std::string library = kLibrary) : m_library(std::move(library)) {}
  bool convert(const std::string& in, const std::string& out, int32_t& result,
               std::string& error) override;

 private:
  bool bind(std::string& error);

  std::string m_library;
  void* m_handle = nullptr;  // kept for the life of the process, as the add-in may be in use
  void* m_qcvt = nullptr;
};

}  // namespace collect
