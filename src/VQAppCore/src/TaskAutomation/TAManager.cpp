// The named scenarios and their file.
#include "VQAppCore/TAManager.h"

#include <climits>
#include <memory>

#include "PObj/Archive.h"
#include "PObj/Base.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/TAOperation.h"

using PObj::CUnicodeString;

namespace {

// One built-in scenario.
struct CPredefined {
    const wchar_t* message;
    const wchar_t* messageText;
    const wchar_t* uiName;
    const wchar_t* uiNameText;
    int iconId;
};

const CPredefined predefined[] = {
    {L"MSG_SH_TA_SCANTOWORD_SCENARIO", L"Scan to Microsoft Word", L"MSG_SH_TA_SCANTOWORD_SCENARIO_UI_NAME",
     L"Scan to &Microsoft Word", 0},
    {L"MSG_SH_TA_SCANTOEXCEL_SCENARIO", L"Scan to Microsoft Excel", L"MSG_SH_TA_SCANTOEXCEL_SCENARIO_UI_NAME",
     L"Scan to Microsoft E&xcel", 2},
    {L"MSG_SH_TA_SCANTOPDF_SCENARIO", L"Scan to PDF", L"MSG_SH_TA_SCANTOPDF_SCENARIO_UI_NAME", L"Sca&n to PDF", 3},
    {L"MSG_SH_TA_SCANTOIMAGE_SCENARIO", L"Scan to Image File", L"MSG_SH_TA_SCANTOIMAGE_SCENARIO_UI_NAME",
     L"Scan to Image Fi&le", 5},
    {L"MSG_SH_TA_IMAGETOWORD_SCENARIO", L"Convert PDF/Images to Microsoft Word",
     L"MSG_SH_TA_IMAGETOWORD_SCENARIO_UI_NAME", L"Convert PDF/Ima&ges to Microsoft Word", 1},
    {L"MSG_SH_TA_PHOTOTOWORD_SCENARIO", L"Convert Photo to Microsoft Word", L"MSG_SH_TA_PHOTOTOWORD_SCENARIO_UI_NAME",
     L"&Convert Photo to Microsoft Word", 4},
};

struct CRegistration {
    CRegistration()
    {
        for (const CPredefined& row : predefined) {
            PObj::RegisterMessageText(row.message, row.messageText);
            PObj::RegisterMessageText(row.uiName, row.uiNameText);
        }
    }
} registration;

void addSendTo(CTAScenario& scenario, int destination)
{
    CTASendTo* operation = dynamic_cast<CTASendTo*>(scenario.AddByType(TAOT_SendTo, -1));
    if (operation == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTASendToSettings settings(operation->GetSettings());
    settings.mode = CTASendToSettings::M_Execute;
    settings.sendToDestination = destination;
    operation->SetSettings(settings);
}

// The scenario of a built-in row: scanning or opening pages, then reading and sending them, or
// saving the scanned images.
void buildPredefined(int row, CTAScenario& scenario)
{
    scenario.AddByType(TAOT_UseBatch, -1);
    switch (row) {
    case 0:
    case 1:
    case 2:
        scenario.AddByType(TAOT_ScanImages, -1);
        scenario.AddByType(TAOT_Recognize, -1);
        addSendTo(scenario, row == 0 ? 1 : row == 1 ? 2 : 4);
        break;
    case 3: {
        scenario.AddByType(TAOT_ScanImages, -1);
        CTASaveImages* save = dynamic_cast<CTASaveImages*>(scenario.AddByType(TAOT_SaveImages, -1));
        if (save == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CTASaveImagesSettings settings(save->GetSettings());
        settings.mode = CTASaveImagesSettings::M_ShowDialog;
        save->SetSettings(settings);
        break;
    }
    default:
        scenario.AddByType(TAOT_OpenImages, -1);
        scenario.AddByType(TAOT_Recognize, -1);
        addSendTo(scenario, 1);
        break;
    }
}

CUnicodeString withoutTrailingSeparators(const CUnicodeString& path)
{
    std::wstring text(path.Ptr(), static_cast<size_t>(path.Length()));
    while (text.size() > 1 && text.back() == L'/')
        text.pop_back();
    return CUnicodeString(text.c_str());
}

// Writes the text to a new file beside the target and puts it in the target's place, so that the
// target is either the old file or the whole new one.
void saveTextReplacing(const CUnicodeString& path, const CUnicodeString& text)
{
    const CUnicodeString target = withoutTrailingSeparators(path);
    const CUnicodeString folder = PObj::FileSystem::GetPath(target);
    const CUnicodeString temporary =
        PObj::FileSystem::Merge(folder.IsEmpty() ? CUnicodeString(L".") : folder,
                                CUnicodeString(L".") + PObj::FileSystem::GetNameExt(target) + L".saving");
    try {
        SharedToolset::SaveTextSync(temporary, text, 0);
        PObj::checkLastFileError(MoveFileExW(temporary.Ptr(), target.Ptr(), MOVEFILE_REPLACE_EXISTING) != 0, target);
    } catch (PObj::CException*) {
        if (PObj::FileSystem::AccessFile(temporary, 0))
            try {
                PObj::FileSystem::Remove(temporary);
            } catch (PObj::CException* e) {
                e->Delete();
            }
        throw;
    }
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Holders

CTAManager::CTAScenarioHolder::CTAScenarioHolder(const CTAScenarioHolder& other)
    : name(other.name), flags(other.flags), iconId(other.iconId), id(other.id)
{
    CTAScenario::CopyScenario(other.scenario, scenario);
}

// ------------------------------------------------------------------------------------------------
// Queries

CTAManager::CTAScenarioHolder& CTAManager::holder(int index)
{
    if (index < 0 || index >= Count()) {
        POBJ_INTERNAL_ERROR();
    }
    return *holders[index];
}

CTAScenarioID CTAManager::GetID(int index) const
{
    return Get(index).id;
}

int CTAManager::GetIndex(const CTAScenarioID& id) const
{
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CTAScenarioHolderComparator::Predicate(id, holders[middle]))
            high = middle;
        else if (CTAScenarioHolderComparator::IsEqual(id, holders[middle]))
            return middle;
        else
            low = middle + 1;
    }
    return -1;
}

const CTAManager::CTAScenarioHolder& CTAManager::Get(int index) const
{
    if (index < 0 || index >= Count())
        POBJ_INTERNAL_ERROR();
    return *holders[index];
}

CUnicodeString CTAManager::GetName(int index) const
{
    return Get(index).name;
}

bool CTAManager::HasName(const CUnicodeString& name) const
{
    for (int i = 0; i < Count(); i++)
        if (holders[i]->name == name)
            return true;
    return false;
}

bool CTAManager::HasType(int index, unsigned bits) const
{
    return (Get(index).flags & bits) == bits;
}

int CTAManager::GetIconID(const CTAScenarioID& id) const
{
    const int index = GetIndex(id);
    if (index == -1) {
        POBJ_INTERNAL_ERROR();
        return -1;
    }
    const CTAScenarioHolder& found = Get(index);
    const bool builtIn = (found.flags & F_BuiltIn) != 0;
    if (builtIn == (found.iconId == -1))
        POBJ_INTERNAL_ERROR();
    return found.iconId;
}

CUnicodeString CTAManager::CreateUniqueName(const CUnicodeString& name) const
{
    if (!HasName(name))
        return name;
    for (int counter = 1; counter < INT_MAX; counter++) {
        const CUnicodeString candidate = name + L" (" + PObj::UnicodeStr(counter) + L")";
        if (!HasName(candidate))
            return candidate;
    }
    POBJ_INTERNAL_ERROR();
    return CUnicodeString();
}

// ------------------------------------------------------------------------------------------------
// Changes

void CTAManager::Clean()
{
    holders.DeleteAll();
    lastId = CTAScenarioID(0);
}

CTAManager::CTAScenarioHolder* CTAManager::append(CTAScenarioHolder* added, const CUnicodeString& name)
{
    std::unique_ptr<CTAScenarioHolder> owned(added);
    if (name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    lastId = lastId.Next();
    owned->id = lastId;
    holders.Add(owned.get());
    CTAScenarioHolder* result = owned.release();
    result->name = CreateUniqueName(name);
    if (!canBeExecute(result->scenario))
        result->flags |= F_CannotExecute;
    return result;
}

CTAScenarioID CTAManager::Add(const CUnicodeString& name, const CTAScenario& scenario)
{
    if (name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return CTAScenarioID();
    }
    std::unique_ptr<CTAScenarioHolder> added(new CTAScenarioHolder(CTAScenarioID()));
    CTAScenario::CopyScenario(scenario, added->scenario);
    return append(added.release(), name)->id;
}

CTAScenarioID CTAManager::Add(const CUnicodeString& name, const CTAScenario& scenario, unsigned flags)
{
    const CTAScenarioID id = Add(name, scenario);
    holder(GetIndex(id)).flags |= flags;
    return id;
}

void CTAManager::Delete(int index)
{
    if (HasType(index, F_BuiltIn)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    holders.DeleteAt(index, 1);
}

void CTAManager::Modify(int index, const CTAScenario& scenario)
{
    if (HasType(index, F_BuiltIn)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAScenarioHolder& changed = holder(index);
    CTAScenario::CopyScenario(scenario, changed.scenario);
    if (canBeExecute(changed.scenario))
        changed.flags &= ~static_cast<unsigned>(F_CannotExecute);
    else
        changed.flags |= F_CannotExecute;
}

void CTAManager::Rename(int index, const CUnicodeString& name)
{
    if (name.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAScenarioHolder& renamed = holder(index);
    if (renamed.name != name)
        renamed.name = CreateUniqueName(name);
}

bool CTAManager::canBeExecute(const CTAScenario& scenario)
{
    for (int i = 0; i < scenario.Size(); i++)
        if (!scenario.Operation(i)->CanBeExecute())
            return false;
    return true;
}

void CTAManager::filterSameExportOperations(CTAScenario& scenario)
{
    for (int i = scenario.Size() - 1; i > 0; i--) {
        const CTAExport* later = dynamic_cast<const CTAExport*>(scenario.Operation(i));
        if (later == nullptr)
            continue;
        for (int j = 0; j < i; j++) {
            const CTAExport* earlier = dynamic_cast<const CTAExport*>(scenario.Operation(j));
            if (earlier != nullptr && earlier->GetSettings() == later->GetSettings()) {
                scenario.DeleteAt(i);
                break;
            }
        }
    }
}

void CTAManager::createPredefined()
{
    if (Count() != 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAScenario first;
    for (int row = 0; row < static_cast<int>(sizeof(predefined) / sizeof(predefined[0])); row++) {
        CTAScenario scenario;
        if (row < 5)
            buildPredefined(row, scenario);
        else
            CTAScenario::CopyScenario(holders[4]->scenario, scenario);
        const CTAScenarioID id = Add(PObj::CMessage(predefined[row].message).Text(), scenario);
        CTAScenarioHolder& added = holder(GetIndex(id));
        added.name = PObj::CMessage(predefined[row].uiName).Text();
        added.iconId = predefined[row].iconId;
    }
    for (int i = 0; i < Count(); i++)
        holders[i]->flags |= F_BuiltIn;
}

// ------------------------------------------------------------------------------------------------
// Files

void CTAManager::LoadUserScenarios(const CUnicodeString& path)
{
    Clean();
    std::vector<CTAScenarioID> ids;
    try {
        ImportScenarios(path, ids);
    } catch (...) {
        failedLoadPath = path;
        throw;
    }
    failedLoadPath = CUnicodeString();
}

void CTAManager::SaveUserScenarios(const CUnicodeString& path) const
{
    // The file that could not be read stays as the user has it.
    if (IsLoadFailed(path) && PObj::FileSystem::AccessFile(path, 0))
        return;
    std::vector<CTAScenarioID> ids;
    for (int i = 0; i < Count(); i++)
        if ((holders[i]->flags & F_BuiltIn) == 0)
            ids.push_back(holders[i]->id);
    ExportScenarios(path, ids);
}

void CTAManager::ImportScenarios(const CUnicodeString& path, std::vector<CTAScenarioID>& ids)
{
    {
        // The older binary form begins with the byte 0 or 1; it is not read any more.
        PObj::CFile file(path, PObj::CFile::modeRead);
        unsigned char first = 0xFF;
        if (file.Read(&first, 1) == 1 && (first == 0 || first == 1)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    }
    XML::CXmlDocument document;
    document.LoadFromString(SharedToolset::LoadTextSync(path, 0));
    const XML::CXmlElement root = document.GetRootElement();
    if (root.IsNull())
        return;

    // Everything is read before anything is added, so that a failure imports nothing.
    PObj::CPointerArray<CTAScenarioHolder> read;
    PObj::CArray<CUnicodeString> names;
    CXMLDataExchange rootExchange(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
    const XML::CXmlElement list = rootExchange.GetNextElement(L"namedScenarios");
    if (!list.IsNull()) {
        PObj::CArray<XML::CXmlElement> items;
        list.GetChildrenByName(L"namedScenario", items);
        for (int i = 0; i < items.Size(); i++) {
            CXMLDataExchange item(items[i].GetInterfacePtr(), IXMLDDXObject::modeRead);
            CUnicodeString name;
            item.DDX_Attribute(L"name", name);
            if (name.IsEmpty()) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            std::unique_ptr<CTAScenarioHolder> holderRead(new CTAScenarioHolder(CTAScenarioID()));
            if (!item.DDX_XMLDDEObject(L"scenario", &holderRead->scenario)) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            read.Add(holderRead.release());
            names.Add(name);
        }
    }
    for (int i = 0; i < names.Size(); i++)
        ids.push_back(append(read.DetachAt(0), names[i])->id);
}

void CTAManager::ExportScenarios(const CUnicodeString& path, const std::vector<CTAScenarioID>& ids) const
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"root");
    root.RemoveChildrenByName(L"namedScenarios");
    XML::CXmlElement list = root.AppendChild(L"namedScenarios");
    for (const CTAScenarioID& id : ids) {
        const int index = GetIndex(id);
        if (index == -1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        const CTAScenarioHolder& written = Get(index);
        XML::CXmlElement item = list.AppendChild(L"namedScenario");
        CXMLDataExchange exchange(item.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        CUnicodeString name = written.name;
        exchange.DDX_Attribute(L"name", name);
        exchange.DDX_XMLDDEObject(L"scenario", const_cast<CTAScenario*>(&written.scenario));
    }
    saveTextReplacing(path, document.SaveToString());
}
