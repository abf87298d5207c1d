// Card base editor with 100,000 holders, offscreen: opening the window (load, list filled and
// shown), sorting by Descripción both ways, and Salir's write, each beside the reference it
// is judged against (the store's load alone, a plain stable sort of the descriptions).
#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsTarjetas.h"
#include "core/Globals.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/EditorSupport.h"
#include "widgets/admin/FBases.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kCards = 100000;
constexpr int kRuns = 3;

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string description(int i) {
  // Names in no particular order, with repeats, as a real card base has.
  static const char* first[] = {"Ana",  "Bruno", "Carla", "Diego",  "Elena", "Fabio", "Gloria",
                                "Hugo", "Ines",  "Julio", "Karina", "Luis",  "Marta"};
  const unsigned h = static_cast<unsigned>(i) * 2654435761u;
  return std::string(first[h % 13]) + " " + basic::Format((h >> 8) % 40000, "00000");
}

}  // namespace

int main() {
  apptest::ensureApplication();
  apptest::TempDataFolder folder;
  folder.objects().createSettings();
  gCfgFile->LongTarjeta = 8;
  folder.objects().createClockList();
  gListaRelojes->m_TipoNumero = 1;

  std::string bytes;
  bytes.reserve(static_cast<size_t>(kCards) * ClsTarjetas::kRecordLength);
  std::vector<std::string> descriptions;
  for (int i = 0; i < kCards; ++i) {
    CardRecord r;
    r.card = 10000000 + i;
    r.name = description(i);
    r.Grupo = static_cast<int16_t>(i % 50);
    r.Legajo = std::to_string(i);
    bytes += ClsTarjetas::encodeRecord(r);
    descriptions.push_back(r.name);
  }
  folder.write("VELTA.TAR", bytes);

  // Each reference is timed beside what it is judged against, run for run, so both meet the
  // same memory and cache state; the best of the runs counts.
  double load = 1e9, open = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    {
      ClsTarjetas store;
      load = std::min(load, seconds([&] {
                        store.Iniciar(*gDataFolder + "VELTA.TAR");
                        (void)store.CargarTarjetas();
                      }));
    }
    open = std::min(open, seconds([&] {
                      FBases window(Services::of(folder.objects(), nullptr, nullptr));
                      window.show();
                      QApplication::processEvents();
                    }));
  }

  FBases window(Services::of(folder.objects(), nullptr, nullptr));
  window.show();
  QApplication::processEvents();
  QHeaderView* header = window.list()->horizontalHeader();
  double plainSort = 1e9, sort = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> copy = descriptions;
    plainSort = std::min(plainSort, seconds([&] {
                           std::stable_sort(copy.begin(), copy.end());
                           std::stable_sort(copy.begin(), copy.end(), std::greater<>());
                         }));
    emit header->sectionClicked(0);  // back to file order (the numbers ascend in the file)
    QApplication::processEvents();
    sort = std::min(sort, seconds([&] {
                      emit header->sectionClicked(1);
                      QApplication::processEvents();
                      emit header->sectionClicked(1);
                      QApplication::processEvents();
                    }));
  }

  const double save = seconds([&] { window.commands().action(FBasesModel::kSalir)->trigger(); });

  // Untimed: Salir wrote every holder, in the descending order of their descriptions.
  std::stable_sort(descriptions.begin(), descriptions.end(), std::greater<>());
  ClsTarjetas check;
  check.Iniciar(*gDataFolder + "VELTA.TAR");
  (void)check.CargarTarjetas();
  bool ok = window.result() == QDialog::Accepted && check.table().size() == descriptions.size();
  for (size_t i = 0; ok && i < descriptions.size(); ++i)
    ok = basic::Trim(check.table()[i].name) == descriptions[i];
  if (!ok) {
    std::fprintf(stderr, "cardbase: the saved VELTA.TAR does not hold the sorted holders\n");
    return 1;
  }

  std::printf("cardbase_load_100k: %.3f s\n", load);
  std::printf("cardbase_open_100k: %.3f s\n", open);
  std::printf("cardbase_plainsort_100k: %.3f s\n", plainSort);
  std::printf("cardbase_sort_100k: %.3f s\n", sort);
  std::printf("cardbase_save_100k: %.3f s\n", save);
  return 0;
}
