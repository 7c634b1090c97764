// The image-processing operations: each runs one image operation of the task automation library on
// the context's pages inside a single step, waits for the engine while the user interface stays
// responsive, reports the result and counts the image operation in the usage statistics.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TAIMAGEOPERATIONS_H
#define PELM_VQAPPCORE_TAIMAGEOPERATIONS_H


class VQAPPCORE_API CTAImageOperationBase : public CTAOperation {
public:
    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    // An internal error unless the library operation runs.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

protected:
    explicit CTAImageOperationBase(TTAOperationType type) : CTAOperation(type) {}
    CTAImageOperationBase(const CTAImageOperationBase& other) : CTAOperation(other.GetType()) {}

    // Copies the settings into the library operation's record, or back; a library operation of
    // another kind is an internal error.
    virtual void toLibrary(TA::IOperation* operation) const = 0;
    virtual void fromLibrary(TA::IOperation* operation) = 0;
    // The attributes of the operation's own settings element; none by default.
    virtual void exchangeUi(XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) {}
    // The image operation counted in the statistics.
    virtual int statisticsValue() const = 0;

private:
    bool inExecute = false;
    PObj::CPtr<TA::IOperation> current;
};

// An image operation with its settings record.
template <typename Settings>
class CTAImageOperationWith : public CTAImageOperationBase {
public:
    typedef Settings TSettings;
    const Settings& GetSettings() const { return settings; }
    void SetSettings(const Settings& value) { settings = value; }

protected:
    explicit CTAImageOperationWith(TTAOperationType type) : CTAImageOperationBase(type) {}
    Settings settings;
};

#define PELM_DECLARE_TA_IMAGE_OPERATION(Name, Settings)                                         \
    class VQAPPCORE_API Name : public CTAImageOperationWith<Settings> {                         \
    public:                                                                                     \
        Name();                                                                                 \
        CTAOperation* Clone() const override;                                                   \
                                                                                                \
    protected:                                                                                  \
        void toLibrary(TA::IOperation* operation) const override;                               \
        void fromLibrary(TA::IOperation* operation) override;                                   \
        int statisticsValue() const override;                                                   \
        PELM_TA_IMAGE_OPERATION_EXTRA                                                           \
    };

#define PELM_TA_IMAGE_OPERATION_EXTRA
PELM_DECLARE_TA_IMAGE_OPERATION(CTACorrectResolution, CTACorrectResolutionSettings)
PELM_DECLARE_TA_IMAGE_OPERATION(CTAProcessImages, CTAProcessImagesSettings)
PELM_DECLARE_TA_IMAGE_OPERATION(CTACropPage, CTACropPageSettings)
PELM_DECLARE_TA_IMAGE_OPERATION(CTACorrectPerspective, CTACorrectPerspectiveSettings)
PELM_DECLARE_TA_IMAGE_OPERATION(CTASplitPage, CTASplitPageSettings)
#undef PELM_TA_IMAGE_OPERATION_EXTRA
// The brightness and levels operations also keep their values as attributes of their own element.
#define PELM_TA_IMAGE_OPERATION_EXTRA \
    void exchangeUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
PELM_DECLARE_TA_IMAGE_OPERATION(CTACorrectBrightnessContrast, CTACorrectBrightnessContrastSettings)
PELM_DECLARE_TA_IMAGE_OPERATION(CTAAdjustLevels, CTAAdjustLevelsSettings)
#undef PELM_TA_IMAGE_OPERATION_EXTRA
#undef PELM_DECLARE_TA_IMAGE_OPERATION

#endif  // PELM_VQAPPCORE_TAIMAGEOPERATIONS_H
