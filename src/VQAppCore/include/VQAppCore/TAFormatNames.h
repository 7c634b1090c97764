// Display names of the image save formats and of the send-to destinations, as the progress texts
// and the save and mail commands show them.
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The name of an image save format (1 to 43, TShellImageSaveFormat): "TIFF" for 15 to 32,
// "Adobe PDF" for 33 and so on. 0 and values above 43 are an internal error (empty text).
VQAPPCORE_API PObj::CUnicodeString GetSaveImageFormatName(int imageSaveFormat);

// The name of a send-to destination (1 "Microsoft Word" to 9 "ProMT", TSendToDestination). The
// clipboard (0) and unknown destinations are an internal error (empty text).
VQAPPCORE_API PObj::CUnicodeString getSendToFormatName(int destination);
