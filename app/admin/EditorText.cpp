/*
 * Trims folder text and adds a missing separator, picks the current clock's card kind, and reads
 * the matching digit count from the settings, tolerating absent clocks or settings.
 */
#include "admin/EditorText.h"

#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"

std::string folderWithSeparator(const std::string& text) {
  std::string folder = basic::Trim(text);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

int16_t currentCardKind(const ClsListaRelojes* clocks) {
  return clocks && clocks->m_TipoNumero == 2 ? 2 : 1;
}

int cardDigits(const ClsCfgFile* cfg, int16_t kind) {
  if (!cfg) return 0;
  return kind == 2 ? cfg->LongTouch : cfg->LongTarjeta;
}
