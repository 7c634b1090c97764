// A log: a sink of text records, shared by reference count.
#pragma once

#include "PObj/Object.h"

namespace DebugTools {

class PELM_EXPORT ILog : public virtual PObj::IObject {
public:
    // Adds the text as one record; the record carries its own line breaks.
    virtual void AddRecord(const PObj::CUnicodeString& text) = 0;
    ~ILog() override {}
};

}  // namespace DebugTools
