// 200 collection passes killed with SIGKILL (a third at a random step from the first append to
// the clearing's answer, a third after a random delay, a third as the clock clears), 8 at a
// time, each followed by a pass that must empty the clock. Prints the punches lost and the
// lines written twice (both must be 0).
#include "collect/tests/Kill9Trial.h"

#include <clocklink/testing/PeerPath.h>

#include <cstdio>
#include <string>

int main() {
  constexpr uint32_t kTrials = 200;
  const std::string child = clocklink::testing::peerPath(COLLECT_CHILD);
  const kill9::Tally t = kill9::tallyTrials(kill9::runTrial, child, 1001, kTrials, 8);
  std::printf("kill9_trials: %u trials\n", kTrials);
  std::printf("kill9_failed_checks: %zu trials\n", t.failed);
  std::printf("kill9_duplicate_lines: %zu lines\n", t.duplicateLines);
  std::printf("kill9_lost: %zu punches\n", t.lost);
  return t.lost == 0 && t.duplicateLines == 0 && t.failed == 0 ? 0 : 1;
}
