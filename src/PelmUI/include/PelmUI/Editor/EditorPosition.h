// A place in a page's text that does not depend on the editor's item tree: a text block, a page
// element of that block, a paragraph and a character. The editor view, the application core and the
// selection undo events all speak of places in this form.
#pragma once

#include "PObj/Strings.h"

struct CEditorPosition {
    // The position denotes a place.
    bool IsSet = false;
    // The text block's identifier as a GUID string.
    PObj::CUnicodeString BlockId;
    // The text in the storage's list of texts of the block (0 when the block keeps one text only).
    int PageElementIndex = -1;
    int ParagraphIndex = -1;
    int CharIndex = -1;
};
