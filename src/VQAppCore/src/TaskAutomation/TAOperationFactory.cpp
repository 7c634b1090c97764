// The operation factory: operations by type, the library operation of an application operation,
// and the application operation of a library operation read back from a scenario.
#include <mutex>

#include "PObj/Base.h"
#include "PObj/Map.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAOperation.h"

namespace {

// Size of both the name table and the creator table, which are indexed directly by the operation
// type. A type beyond it is rejected by isValidType, so a new type needs the count raised and a
// name at its own position.
const int OperationTypesCount = 25;

// The registered names of the library operations, by type; none for type 3.
const wchar_t* const TaClassNames[OperationTypesCount] = {
    L"AutoTasks.ScanImagesOperation",
    L"AutoTasks.CustomOperation",
    L"AutoTasks.OpenImagesOperation",
    nullptr,
    L"AutoTasks.AnalyzeOperation",
    L"AutoTasks.RecognizeOperation",
    L"AutoTasks.CustomOperation",
    L"AutoTasks.ExportOperation",
    L"AutoTasks.SendToOperation",
    L"AutoTasks.MailDocumentOperaion",
    L"AutoTasks.SaveImagesOperation",
    L"AutoTasks.MailImagesOperation",
    L"AutoTasks.SaveBatchOperation",
    L"PelmIU.TA.CorrectResolutionOperation",
    L"AutoTasks.ProcessImageOperation",
    L"AutoTasks.SetBatchOptionsOperation",
    L"AutoTasks.CropOperation",
    L"AutoTasks.CorrectPerspectiveOperation",
    L"AutoTasks.DeleteTextOperation",
    L"AutoTasks.DeleteLayoutOperation",
    L"AutoTasks.CustomOperation",
    L"AutoTasks.SaveBlocksOperation",
    L"AutoTasks.SplitOperation",
    L"AutoTasks.CorrectBrightnessContrastOperation",
    L"AutoTasks.AdjustLevelsOperation",
};

// The second library class of the layout type. TaClassNames has room for one name per type, so
// CreateTaOperationByType puts this one in for the block file modes.
const wchar_t* const LoadBlocksClassName = L"AutoTasks.LoadBlocksOperation";
// Several types share this class in TaClassNames, so the name alone cannot tell which application
// operation was saved. It is therefore left out of TaClassNameToTypeList, and CreateOperationByTa
// looks into the settings element instead.
const wchar_t* const CustomClassName = L"AutoTasks.CustomOperation";

// The library class names a scenario may hold, with the type each is read as.
const struct {
    const wchar_t* className;
    TTAOperationType type;
} TaClassNameToTypeList[] = {
    {L"AutoTasks.OpenImagesOperation", TAOT_OpenImages},
    {L"AutoTasks.LoadBlocksOperation", TAOT_LoadBlocks},
    {L"AutoTasks.AnalyzeOperation", TAOT_Layout},
    {L"AutoTasks.RecognizeOperation", TAOT_Recognize},
    {L"AutoTasks.ExportOperation", TAOT_Export},
    {L"AutoTasks.MailDocumentOperaion", TAOT_MailDocument},
    {L"AutoTasks.MailImagesOperation", TAOT_MailImages},
    {L"AutoTasks.SaveBatchOperation", TAOT_SaveBatch},
    {L"AutoTasks.SaveImagesOperation", TAOT_SaveImages},
    {L"AutoTasks.ScanImagesOperation", TAOT_ScanImages},
    {L"AutoTasks.SendToOperation", TAOT_SendTo},
    {L"PelmIU.TA.CorrectResolutionOperation", TAOT_CorrectResolution},
    {L"AutoTasks.ProcessImageOperation", TAOT_ProcessImages},
    {L"AutoTasks.CropOperation", TAOT_CropPage},
    {L"AutoTasks.SplitOperation", TAOT_SplitPage},
    {L"AutoTasks.SetBatchOptionsOperation", TAOT_SetBatchOptions},
    {L"AutoTasks.SaveBlocksOperation", TAOT_SaveBlocks},
    {L"AutoTasks.DeleteLayoutOperation", TAOT_DeleteLayout},
    {L"AutoTasks.DeleteTextOperation", TAOT_DeleteText},
    {L"AutoTasks.CorrectPerspectiveOperation", TAOT_CorrectPerspective},
    {L"AutoTasks.CorrectBrightnessContrastOperation", TAOT_CorrectBrightnessContrast},
    {L"AutoTasks.AdjustLevelsOperation", TAOT_AdjustLevels},
};

// The creators registered by operation classes, null for a type that has none. Code that reads or
// changes an entry takes the lock first.
struct CTypeTable {
    std::mutex lock;
    CTAOperationFactory::TCreateFunction creators[OperationTypesCount] = {};
};

CTypeTable& Types()
{
    // Built on the first call, so a registrar that runs during static initialisation finds the
    // table ready whatever the order of the source files.
    static CTypeTable* table = new CTypeTable;  // outlives the registrars of every module
    return *table;
}

const PObj::CMap<PObj::CUnicodeString, int>& ClassNameToType()
{
    // The initialiser runs once even when several threads arrive together, and the map is not
    // changed afterwards, so lookups take no lock.
    static const PObj::CMap<PObj::CUnicodeString, int>* map = [] {
        PObj::CMap<PObj::CUnicodeString, int>* made = new PObj::CMap<PObj::CUnicodeString, int>();
        for (const auto& item : TaClassNameToTypeList)
            made->Set(PObj::CUnicodeString(item.className), item.type);
        return made;
    }();
    return *map;
}

// Turns a type and its settings class into a plain function, which has the same pointer type as a
// registered creator.
template <TTAOperationType Type, typename Settings>
CTAOperation* makeSettingsOperation()
{
    return new CTASettingsOperation<Type, Settings>();
}

// The settings-only operations of the types no operation class registered.
CTAOperationFactory::TCreateFunction settingsOperationOf(TTAOperationType type)
{
    // Types without a case here, such as TAOT_Recognize and TAOT_Layout, depend on a registered
    // class; with none, CreateOperationByType ends in an internal error.
    switch (type) {
    case TAOT_ScanImages: return &makeSettingsOperation<TAOT_ScanImages, CTAScanImagesSettings>;
    case TAOT_UseBatch: return &makeSettingsOperation<TAOT_UseBatch, CTAUseBatchSettings>;
    case TAOT_OpenImages: return &makeSettingsOperation<TAOT_OpenImages, CTAOpenImagesSettings>;
    case TAOT_Export: return &makeSettingsOperation<TAOT_Export, CTAExportSettings>;
    case TAOT_SendTo: return &makeSettingsOperation<TAOT_SendTo, CTASendToSettings>;
    case TAOT_MailDocument: return &makeSettingsOperation<TAOT_MailDocument, CTAMailDocumentSettings>;
    case TAOT_SaveImages: return &makeSettingsOperation<TAOT_SaveImages, CTASaveImagesSettings>;
    case TAOT_MailImages: return &makeSettingsOperation<TAOT_MailImages, CTAMailImagesSettings>;
    case TAOT_SaveBatch: return &makeSettingsOperation<TAOT_SaveBatch, CTANoSettings>;
    case TAOT_SaveBlocks: return &makeSettingsOperation<TAOT_SaveBlocks, CTASaveBlocksSettings>;
    default: break;
    }
    return nullptr;
}

bool isValidType(int type)
{
    return type >= 0 && type < OperationTypesCount;
}

// The one child element of a custom operation's settings element; null when it has none or more.
XERCES_CPP_NAMESPACE::DOMElement* onlyChildElement(XERCES_CPP_NAMESPACE::DOMElement* element)
{
    XERCES_CPP_NAMESPACE::DOMElement* only = nullptr;
    // Text and comment nodes are passed over, so indentation between the elements does not count.
    // A second element ends the search with null.
    for (XERCES_CPP_NAMESPACE::DOMNode* node = element->getFirstChild(); node; node = node->getNextSibling()) {
        if (node->getNodeType() != XERCES_CPP_NAMESPACE::DOMNode::ELEMENT_NODE)
            continue;
        if (only)
            return nullptr;
        only = static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(node);
    }
    return only;
}

}  // namespace

CTAOperation* CTAOperationFactory::CreateOperationByType(TTAOperationType type) const
{
    if (type == TAOT_Custom)
        POBJ_INTERNAL_ERROR();  // no application operation is of the custom type
    if (!isValidType(type) || type == TAOT_Custom) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // Loading blocks is a mode of the layout operation, not a class of its own, so both types are
    // created through the layout entry.
    const TTAOperationType key = type == TAOT_LoadBlocks ? TAOT_Layout : type;
    TCreateFunction create = nullptr;
    {
        // The pointer is copied out under the lock and called after its release. std::mutex is not
        // recursive, so a constructor that came back to this table with the lock held would block
        // itself.
        CTypeTable& table = Types();
        std::lock_guard<std::mutex> guard(table.lock);
        create = table.creators[key];
    }
    // A registered class takes precedence; the settings-only operation is the fallback.
    if (!create)
        create = settingsOperationOf(key);
    if (!create) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return create();
}

// Picks the library class by type, and for layout by mode as well: M_Analyze and M_None give
// AutoTasks.AnalyzeOperation, M_BlockFile and M_BlockFileDialog give
// AutoTasks.LoadBlocksOperation.
PObj::CPtr<TA::IOperation> CTAOperationFactory::CreateTaOperationByType(const CTAOperation* operation) const
{
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<TA::IOperation>();
    }
    const int type = operation->GetType();
    if (!isValidType(type) || type == TAOT_LoadBlocks) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<TA::IOperation>();
    }
    PObj::CUnicodeString className(TaClassNames[type]);
    if (type == TAOT_Layout) {
        const CTALayout* layout = PObj::CheckCast<const CTALayout>(operation);
        const CTALayoutSettings::TMode mode = layout->GetSettings().mode;
        if (mode == CTALayoutSettings::M_BlockFileDialog || mode == CTALayoutSettings::M_BlockFile)
            className = LoadBlocksClassName;
    }
    return PObj::CreateObject<TA::IOperation>(className);
}

// Works back from the library object to an application operation. A class name in the map decides
// the type directly, and uiSettings is then not looked at; the custom class needs uiSettings with
// exactly one child element, whose name decides.
CTAOperation* CTAOperationFactory::CreateOperationByTa(TA::IOperation* operation,
                                                       XERCES_CPP_NAMESPACE::DOMElement* uiSettings) const
{
    const PObj::CUnicodeString className = PObj::GetObjectClassName(operation);
    const int type = TaClassNameToType(className);
    if (type >= 0)
        return CreateOperationByType(static_cast<TTAOperationType>(type));
    if (className != CustomClassName) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    if (!uiSettings) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    XERCES_CPP_NAMESPACE::DOMElement* child = onlyChildElement(uiSettings);
    if (!child) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // For example, a child named useBatch gives TAOT_UseBatch. A name other than the two tested
    // here is an internal error.
    const PObj::CUnicodeString name = XML::CXmlElement(child).GetName();
    if (name == L"spelling")
        return CreateOperationByType(TAOT_Spelling);
    if (name == L"useBatch")
        return CreateOperationByType(TAOT_UseBatch);
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

// Answers an empty string for a type out of range or without a name. For TAOT_Layout it gives the
// analysis class whatever the mode, as there is no operation here to ask.
PObj::CUnicodeString CTAOperationFactory::GetTaClassName(TTAOperationType type)
{
    if (!isValidType(type) || !TaClassNames[type])
        return PObj::CUnicodeString();
    return PObj::CUnicodeString(TaClassNames[type]);
}

int CTAOperationFactory::TaClassNameToType(const PObj::CUnicodeString& className)
{
    int type = -1;
    // Names are matched as whole strings, so a class has to be spelled alike in both tables to
    // survive saving and reading back. An unknown name gives -1, which is no valid type.
    return ClassNameToType().Lookup(className, type) ? type : -1;
}

void CTAOperationFactory::RegisterOperationClass(TTAOperationType type, TCreateFunction create)
{
    if (!isValidType(type) || !create) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTypeTable& table = Types();
    std::lock_guard<std::mutex> guard(table.lock);
    // A later registration for the same type replaces the earlier one.
    table.creators[type] = create;
}

void CTAOperationFactory::UnregisterOperationClass(TTAOperationType type, TCreateFunction create)
{
    if (!isValidType(type))
        return;
    CTypeTable& table = Types();
    std::lock_guard<std::mutex> guard(table.lock);
    // The entry is cleared only if it still holds this creator, so a class that registered later
    // for the same type keeps its place.
    if (table.creators[type] == create)
        table.creators[type] = nullptr;
}

const CTAOperationFactory& GetTAOperationFactory()
{
    static const CTAOperationFactory factory;
    return factory;
}

CTAOperation* CreateTAOperationByType(TTAOperationType type)
{
    return GetTAOperationFactory().CreateOperationByType(type);
}
