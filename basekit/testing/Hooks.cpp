// basekit's test hooks: the injected replace failure, the file system without a rename that
// replaces nothing and the step hook, behind the library's seam pointer once a test sets one.
#include <basekit/testing/Hooks.h>

#include <mutex>
#include <utility>

namespace basekit::testing {
namespace {

// Keeps every queued fault and the step hook behind one mutex, because the library may ask from
// any thread; each fault is handed to one asker and then cleared, while the step hook stays until
// it is replaced.
class TestHooks final : public Hooks {
 public:
  bool failReplace(int& errnoValue, size_t& afterBytes) override {
    std::lock_guard lock(m_mutex);
    if (m_failErrno == 0) return false;
    errnoValue = m_failErrno;
    afterBytes = m_failAfter;
    m_failErrno = 0;  // one replace takes it
    return true;
  }
  bool failAppend(int& errnoValue, size_t& afterBytes) override {
    std::lock_guard lock(m_mutex);
    if (m_appendErrno == 0) return false;
    // With appendsToPass 1, the first append after queuing is let through and the count drops to
    // 0; the second append gets the fault.
    if (m_appendsToPass > 0) {
      --m_appendsToPass;
      return false;
    }
    errnoValue = m_appendErrno;
    afterBytes = m_appendAfter;
    // Clearing the errno makes the fault fire once; later appends write normally.
    m_appendErrno = 0;
    return true;
  }
  // Overwrites whatever fault is still queued, so a second call before any append replaces the
  // first.
  void failNextAppendWith(int errnoValue, size_t afterBytes, int appendsToPass = 0) {
    std::lock_guard lock(m_mutex);
    m_appendErrno = errnoValue;
    m_appendAfter = afterBytes;
    m_appendsToPass = appendsToPass;
  }
  bool refuseRenameNoReplace() override {
    std::lock_guard lock(m_mutex);
    // Reading and clearing in one locked step means only one createFileExclusively sees the
    // refusal.
    return std::exchange(m_refuseNoReplace, false);
  }
  void refuseNextNoReplace() {
    std::lock_guard lock(m_mutex);
    m_refuseNoReplace = true;
  }
  void replaceStep(std::string_view step) override {
    // The hook is copied under the lock and called outside it, so a hook that calls setStepHook
    // does not deadlock on the mutex.
    StepHook hook;
    {
      std::lock_guard lock(m_mutex);
      hook = m_stepHook;
    }
    if (hook) hook(step);
  }

  // Overwrites a fault still queued, as failNextAppendWith does.
  void failNext(int errnoValue, size_t afterBytes) {
    std::lock_guard lock(m_mutex);
    m_failErrno = errnoValue;
    m_failAfter = afterBytes;
  }
  void setStep(StepHook hook) {
    std::lock_guard lock(m_mutex);
    m_stepHook = hook;
  }

 private:
  std::mutex m_mutex;
  int m_failErrno = 0;
  size_t m_failAfter = 0;
  int m_appendErrno = 0;
  size_t m_appendAfter = 0;
  int m_appendsToPass = 0;
  bool m_refuseNoReplace = false;
  StepHook m_stepHook = nullptr;
};

TestHooks& testHooks() { return installedOnce<TestHooks>(detail::seam); }

}  // namespace

void install(Hooks* h) { detail::seam.install(h); }

void failNextReplace(int errnoValue, size_t afterBytes) {
  testHooks().failNext(errnoValue, afterBytes);
}

void failNextAppend(int errnoValue, size_t afterBytes) {
  testHooks().failNextAppendWith(errnoValue, afterBytes);
}

void failAppendAfter(int appendsToPass, int errnoValue, size_t afterBytes) {
  testHooks().failNextAppendWith(errnoValue, afterBytes, appendsToPass);
}

void refuseNextRenameNoReplace() { testHooks().refuseNextNoReplace(); }

void setStepHook(StepHook hook) { testHooks().setStep(hook); }

}  // namespace basekit::testing
