// The program's services as the collection and every window are handed them: the settings, the
// clock list (its current clock is the one worked on), the clock and modem objects, the users,
// the audit log, Qt's translators, the converter binding, the windows' shared state and the data
// folder, all under the owner's one liveness token. main takes a handle over its owner and hands
// it on; a window keeps the one its opener handed it, and the collection works over the one it
// is given. A plain value: copies name the same objects.
//
// Every object reads null until it is made and again once the owner has released them (a window
// freed after the shutdown must not reach the objects it was handed); a handle made without the
// token names nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ClsAuditoria;
class ClsCfgFile;
class ClsListaRelojes;
class ClsUsers;
class Converter;
class InstalledQtTranslators;
class ProgramObjects;
namespace clocklink {
class ClsMirsol;
class ClsModem;
}  // namespace clocklink
// The windows' shared state (the run window open, the busy count, the main window while it is
// open, the toolbar pictures): a type of the window layer, which main holds beside the owner.
struct ClockWindowsState;

class Services {
 public:
  // What a handle names; any may be null (not made yet, or not handed).
  struct Objects {
    ClsCfgFile* cfg = nullptr;
    ClsListaRelojes* clocks = nullptr;
    clocklink::ClsMirsol* mirsol = nullptr;
    clocklink::ClsModem* modem = nullptr;
    ClsUsers* users = nullptr;
    ClsAuditoria* audit = nullptr;
    InstalledQtTranslators* translators = nullptr;
    Converter* converter = nullptr;
    ClockWindowsState* windows = nullptr;
    std::string dataFolder;  // with a trailing "/"
  };

  Services() = default;
  Services(Objects objects, std::weak_ptr<const void> alive)
      : m_objects(std::move(objects)), m_alive(std::move(alive)) {}

  // What `owner` holds now, with main's converter binding and windows' state, under the owner's
  // liveness token; objectsOf is what that handle names.
  static Services of(ProgramObjects& owner, Converter* converter, ClockWindowsState* windows);
  static Objects objectsOf(ProgramObjects& owner, Converter* converter, ClockWindowsState* windows);

  // True while the objects it names are still the owner's.
  bool live() const { return !m_alive.expired(); }
  // Live, with all an exchange works over: the settings, the clock list, the clock and modem
  // objects and the converter.
  bool runs() const;
  // This handle for an exchange: null unless it runs().
  const Services* forRun() const { return runs() ? this : nullptr; }

  ClsCfgFile* cfg() const { return live() ? m_objects.cfg : nullptr; }
  ClsListaRelojes* clocks() const { return live() ? m_objects.clocks : nullptr; }
  clocklink::ClsMirsol* mirsol() const { return live() ? m_objects.mirsol : nullptr; }
  clocklink::ClsModem* modem() const { return live() ? m_objects.modem : nullptr; }
  ClsUsers* users() const { return live() ? m_objects.users : nullptr; }
  ClsAuditoria* audit() const { return live() ? m_objects.audit : nullptr; }
  InstalledQtTranslators* translators() const { return live() ? m_objects.translators : nullptr; }
  Converter* converter() const { return live() ? m_objects.converter : nullptr; }
  ClockWindowsState* windows() const { return live() ? m_objects.windows : nullptr; }
  // "" once released.
  const std::string& dataFolder() const;

  // Sets (1) or clears (0) the cancel flags of the clock and modem objects of a handle that
  // runs().
  void setCancel(int16_t value) const;

 private:
  Objects m_objects;
  std::weak_ptr<const void> m_alive;
};
