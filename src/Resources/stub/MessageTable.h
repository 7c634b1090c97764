// The static data of a message resource library: the generated part that the stub serves.
#pragma once

#include <cstdint>

namespace MessageResources {

// One message: its id and its name (NUL-terminated UTF-32), sorted by name.
struct TMessageEntry {
    uint32_t id;
    const wchar_t* name;
};

// One text: the id of its message and the text (NUL-terminated UTF-8), in id order.
struct TResString {
    uint32_t id;
    const char* text;
};

struct TMessageTable {
    int64_t count;
    const TMessageEntry* messages;
};

extern const TMessageEntry MessageList[];
extern const TResString ResStringList[];
extern const TMessageTable MessageTable;

}  // namespace MessageResources
