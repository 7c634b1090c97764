// The name of the file that a mailed document is exported to before it is attached.
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace MailAttachment {

// The document title made one file-name component: "/" and NUL become "_", other control characters
// are dropped, an empty title, "." and ".." become the untitled document's name, and the name is cut
// (between characters) so that with "." and the extension it stays within the 255-byte name limit.
VQAPPCORE_API PObj::CUnicodeString MakeFileNameComponent(const PObj::CUnicodeString& title,
                                                         const PObj::CUnicodeString& extension);

// The path in the folder for the title and the extension (without its point): a name no entry of the
// folder has yet ("Name.pdf", then "Name (2).pdf", ...). Empty when the folder does not exist, when
// the result would not lie directly in the folder, or when no free name is found.
VQAPPCORE_API PObj::CUnicodeString MakeAttachmentPath(const PObj::CUnicodeString& folder,
                                                      const PObj::CUnicodeString& title,
                                                      const PObj::CUnicodeString& extension);

}  // namespace MailAttachment
