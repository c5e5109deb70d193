#pragma once

#include <QString>

namespace lumora {

// The progress texts of an update run: "<processed> of <total>" and a whole per cent.

// The bar's maximum for a run of `total` URLs: never 0, so the per cent has something to divide by.
int progressMaximum(int total);

// "<position> of <total>".
QString processedText(int position, int total);

// position * 100 / maximum in whole numbers; "100 %" from 100 on. A maximum of 0 or less gives "0 %".
QString percentText(int position, int maximum);

} // namespace lumora
