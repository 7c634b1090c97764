// Scenarios: ordered lists of operations, and their XML form.
//
// XML form, inside the element the caller gives: one child per operation, named by the
// operation's XML name (TaOperationClassNameToXmlNameMap), holding "taSettings" (what the
// operation's DoDataExchage writes) and, when the caller gives one, "uiSettings" (a copy of the
// caller's element for that operation, never looked into).
#pragma once

#include "AutoTasks/Operation.h"
#include "PObj/Array.h"
#include "Toolset/Extensions/DualMap.h"

namespace TA {

template <typename T>
class IArray : public virtual PObj::IObject {
public:
    virtual int Count() const = 0;
    // Not a new reference.
    virtual T* Item(int index) = 0;
    ~IArray() override {}
};

// One entry per operation: its user-interface element, or empty.
typedef PObj::CArray<CSafeArrayComPtr> CUiSettingsList;

class AUTOTASKS_API IScenario : public IArray<IOperation>, public IXMLDDXObject {
public:
    ~IScenario() override {}
    virtual void Add(IOperation* operation) = 0;
    virtual void DeleteAt(int index) = 0;
    virtual void DoDataExchageWithUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode,
                                     CUiSettingsList& uiSettings) = 0;
};

// "AutoTasks.Scenario".
class AUTOTASKS_API CScenario : public IScenario {
public:
    int Count() const override { return operations.Size(); }
    IOperation* Item(int index) override { return operations[index].Ptr(); }
    void Add(IOperation* operation) override { operations.Add(PObj::CPtr<IOperation>(operation)); }
    void DeleteAt(int index) override { operations.DeleteAt(index, 1); }
    void DoDataExchageWithUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode,
                             CUiSettingsList& uiSettings) override;
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    // Small value 0, then the XML form without user-interface elements.
    void Serialize(PObj::CArchive& archive) override;

private:
    void read(XERCES_CPP_NAMESPACE::DOMElement* element, CUiSettingsList& uiSettings);
    void write(XERCES_CPP_NAMESPACE::DOMElement* element, const CUiSettingsList& uiSettings);

    PObj::CArray<PObj::CPtr<IOperation>> operations;
};

struct CTaOperationClassNameToXmlNameMapInitListItem {
    const wchar_t* ClassName;
    const wchar_t* XmlName;
};
// The 25 pairs (registered class name, XML name), in table order.
AUTOTASKS_API extern const CTaOperationClassNameToXmlNameMapInitListItem TaOperationClassNameToXmlNameMapInitList[25];
// Class names to XML names and back, built from the list at load time.
AUTOTASKS_API extern const PObjExt::CDualMap<PObj::CUnicodeString, PObj::CUnicodeString>& TaOperationClassNameToXmlNameMap;

}  // namespace TA
