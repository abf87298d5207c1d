// The collection library's test hooks: the download's and the console's step hooks, behind the
// library's seam pointer once a test sets either, and the converter library's stand-in.
#include "collect/testing/Hooks.h"

#include "collect/ConverterLink.h"
#include "core/ProgramObjects.h"
#include "core/Services.h"

#include <memory>

namespace collect::testing {
namespace {

class TestHooks final : public Hooks {
 public:
  void collectStep(const char* step, int index) override {
    if (m_collect) m_collect(step, index);
  }
  void consoleStep(const char* step) override {
    if (m_console) m_console(step);
  }

  std::function<void(const char*, int)> m_collect;
  std::function<void(const char*)> m_console;
};

TestHooks& testHooks() { return basekit::installedOnce<TestHooks>(detail::seam); }

// The binding of the owner it was made for, known by that owner's liveness token: a token that
// expired (a release, the owner's end) or another owner's asks for a fresh one.
struct OwnerConverter {
  std::weak_ptr<const void> alive;
  std::unique_ptr<ConverterLink> link;
};

bool sameToken(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

std::unique_ptr<ConverterLink>& ownerLink(ProgramObjects& owner) {
  static OwnerConverter held;
  const std::weak_ptr<const void> alive = owner.liveness();
  if (!held.link || held.alive.expired() || !sameToken(held.alive, alive)) {
    held.alive = alive;
    held.link = std::make_unique<ConverterLink>();
  }
  return held.link;
}

}  // namespace

void install(Hooks* h) { detail::seam.install(h); }

void setStepHook(std::function<void(const char* step, int index)> hook) {
  testHooks().m_collect = std::move(hook);
}

void setConsoleStepHook(std::function<void(const char* step)> hook) {
  testHooks().m_console = std::move(hook);
}

ConverterLink& programConverter(ProgramObjects& owner) { return *ownerLink(owner); }

Services programServices(ProgramObjects& owner) {
  return Services::of(owner, &programConverter(owner), nullptr);
}

void setConverterLibrary(ProgramObjects& owner, const std::string& library) {
  // The old library stays loaded (nothing unloads the add-in); only the lookup changes.
  ownerLink(owner) =
      std::make_unique<ConverterLink>(library.empty() ? ConverterLink::kLibrary : library);
}

}  // namespace collect::testing
