// The send-to library's object "SendOutClass", as far as the application core asks it.
#pragma once

#include "Engine/EngineTypes.h"
#include "PObj/Object.h"

class PELM_EXPORT ISendOut : public virtual PObj::IObject {
public:
    // The version number found for the application of the destination (1 Word, 2 Excel,
    // 3 PowerPoint, 6 OpenOffice, 7 WordPerfect, 8 WordPro).
    virtual int GetApplicationVersion(int destination) = 0;
    // The highest of the versions found for Word, Excel and PowerPoint.
    virtual int GetOfficeVersion() = 0;
    // The export format a new send-to object assigns to the destination.
    virtual int FormatFromDestination(int destination) = 0;
    // Whether the destination's application can be used now; a library that cannot tell answers no.
    virtual bool IsDestinationAvailable(int destination)
    {
        (void)destination;
        return false;
    }
    // Whether mail can be sent now.
    virtual bool IsSendByMailAvailable() { return false; }
    ~ISendOut() override {}
};
