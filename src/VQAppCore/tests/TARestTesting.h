// Helpers of the save, send, mail and scenario-manager tests: temporary folders, files, and a
// send-out plug-in "SendOutClass" that records what it is asked (the real plug-in hands files to
// programs outside the machine).
#pragma once

#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Strings.h"

namespace TARestTesting {

std::string Narrow(const PObj::CUnicodeString& text);
PObj::CUnicodeString Wide(const std::string& text);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A new folder under the temporary folder, removed with everything in it at the end.
class CTempFolder {
public:
    explicit CTempFolder(const std::string& prefix);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Root() const { return root; }
    std::string Path(const std::string& relative) const { return root + "/" + relative; }
    PObj::CUnicodeString Wide(const std::string& relative) const { return TARestTesting::Wide(Path(relative)); }

private:
    std::string root;
};

// What the plug-in of the tests was asked and what it answers; shared by all its objects.
struct CSendOutRecord {
    int created = 0;
    std::vector<std::string> calls;
    std::vector<IBatchExporter*> exporters;
    std::vector<int> availableDestinations = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    bool mailAvailable = true;
    uint32_t answer = 0;
    // Raised by the next hand-over instead of answering (then cleared); empty: none.
    std::wstring failWith;
};
CSendOutRecord& SendOutRecord();

// Makes the plug-in of the tests the one created by "SendOutClass" while it lives (over any other
// registration of the program) and starts a fresh record.
class CSendOutRegistration {
public:
    CSendOutRegistration();
    ~CSendOutRegistration();
    CSendOutRegistration(const CSendOutRegistration&) = delete;
    CSendOutRegistration& operator=(const CSendOutRegistration&) = delete;
};

}  // namespace TARestTesting
