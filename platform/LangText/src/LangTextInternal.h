// What the library's sources share.
#pragma once

#include <cstdint>
#include <string>

namespace Languages {
// The ICU locale of an identifier ("en_us"): the first tag of the table with that identifier; empty
// when the table has none.
std::string LocaleOf(uint16_t id);
}  // namespace Languages
