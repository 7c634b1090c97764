// Tasks of a test module that the tests load into workers.
#pragma once

#include "BgRunner/GenericTask.h"
#include "PObj/Archive.h"

namespace BgTest {

enum TMode {
    TM_Sleep = 0,    // sleeps, reporting progress every 10 ms
    TM_Raise = 1,    // raises a check error with the text
    TM_Report = 2,   // reports a percentage and an extra-information object, then sleeps
    TM_WaitCancel = 3,  // waits until cancelled (at most 5 s)
    TM_ReportPid = 4,   // reports its process id as extra information, then sleeps
    TM_Touch = 5,       // makes the file "<text>/<process id>", then sleeps
    TM_Compute = 6,     // computes for sleepMilliseconds thousand rounds, no sleep
};

class PELM_EXPORT CTestTask : public IGenericTask {
public:
    void Serialize(PObj::CArchive& archive) override;
    TGenericTaskState GetState() const override { return state; }
    void Execute(PObj::IObject* context, IGenericTaskCallback* callback) override;
    void RemoveTemporaryData() override;

    // Set by the sender.
    int id = 0;
    int mode = TM_Sleep;
    int sleepMilliseconds = 0;
    PObj::CUnicodeString text;
    // Filled in the worker.
    TGenericTaskState state = GTS_NotStarted;
    int workerId = 0;
    int languageCode = -1;
    PObj::CUnicodeString temporaryDir;
    PObj::CUnicodeString contextText;
    long long startMs = 0;
    long long endMs = 0;
    bool sawCancel = false;
};

class PELM_EXPORT CTestContext : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override { archive.Serialize(text); }
    PObj::CUnicodeString text;
};

class PELM_EXPORT CTestInfo : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override { archive.Serialize(value); }
    int value = 0;
};

}  // namespace BgTest

// RemoveTemporaryData calls made in this process.
extern "C" PELM_EXPORT int BgTestRemovedCount();
