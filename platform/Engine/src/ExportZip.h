// Zip packages of the exporters (OPC, ODF, EPUB), made in memory with libzip.
#pragma once

#include <string>
#include <vector>

#include "ImageFiles.h"

namespace EngineImpl {
namespace Exporting {

class CZipPackage {
public:
    // An entry in the order of the calls; stored entries are not compressed (an ODF or EPUB
    // "mimetype" comes first and stored). Names are the writers' own; a repeated name is an
    // internal error.
    void Add(const std::string& name, std::string bytes, bool stored = false);
    void Add(const std::string& name, const CBytes& bytes, bool stored = false);
    // The package's bytes. A failure of the zip library is an internal error.
    CBytes Finish() const;

private:
    struct CEntry {
        std::string Name;
        std::string Bytes;
        bool Stored = false;
    };
    std::vector<CEntry> entries;
};

}  // namespace Exporting
}  // namespace EngineImpl
