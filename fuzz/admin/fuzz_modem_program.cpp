// Arbitrary bytes as a modem program file (*.cfx): the file is listed and split into its items,
// and its run starts. The modem's cancel flag is set, as a close of the dialog sets it: the run
// ends at its first command, with only its opening line, and answers a failure when the file
// held any item.
#include "admin/ModemProgram.h"
#include "fuzz_scratch.h"

#include <clocklink/ClsModem.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static clocklink::ClsModem modem;
  // Any outcome will do: the target looks for crashes, not answers.
  (void)modem.SetCancel(1);
  fuzzInputFile("PROG.cfx", data, size);
  const auto names = ModemProgram::programFiles(fuzzScratchDir());
  if (names.size() != 1 || names[0] != "PROG.cfx") std::abort();

  VectorProgressList list;
  const std::optional<bool> allOk = ModemProgram::run(fuzzScratchDir() + names[0], modem, list);
  if (!allOk) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool anyItem = !clocklink::splitModemItems(text).empty();
  if (list.count() != 1 || *allOk == anyItem) std::abort();
  return 0;
}
