// The texts a host draws its panel from, as a parameter's row describes them.
#pragma once

#include "params/parameters.h"

namespace tavrenix {

// Copies a fixed text whole, cut only where a buffer of kTextSize bytes would end.
void copyText(char* destination, const char* text);

// The display text of a row's field holding `value`, at most kTextSize bytes.
void displayText(const Parameter& row, float value, char* text);

}  // namespace tavrenix
