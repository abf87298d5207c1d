// Plain rules the store editors share: the folder text, and the card kind and digit count of
// the current clock that the card and company editors show numbers in.
#pragma once

#include <cstdint>
#include <string>

// A folder as the editors store it: trimmed, and with "/" added when the text is not empty
// and ends in neither "/" nor "\" (a path copied from Windows keeps its own separator).
std::string folderWithSeparator(const std::string& text);

class ClsCfgFile;
class ClsListaRelojes;

// The card kind of the current clock of `clocks`: 2 for touch keys (hexadecimal), else 1 (also
// without a clock list).
int16_t currentCardKind(const ClsListaRelojes* clocks);
// The digits a number box of that kind takes (LONGTOUCH or LONGTARJETA of `cfg`); 0 without
// settings.
int cardDigits(const ClsCfgFile* cfg, int16_t kind);
