// Registration scripts applied to the settings store through the port layer's registry calls.
#include "Toolset/Extensions/RegScriptInterpreter.h"

#include <cstring>

#include "PObj/CharClass.h"
#include "PObj/Core.h"
#include "PObj/LastError.h"
#include "PObj/TextForms.h"
#include "Toolset/Text/TextTools.h"

using PObj::CUnicodeString;

namespace {

const char* const SourceName = "RegScriptInterpreter";

// Access to keys: read and write first, read alone when that is refused.
const DWORD ReadWriteAccess = 0x2001F;
const DWORD ReadAccess = 0x20019;

struct CRootKeyName {
    const wchar_t* shortName;
    const wchar_t* longName;
    HKEY handle;
};
const CRootKeyName RootKeyNames[] = {
    {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKU", L"HKEY_USERS", HKEY_USERS},
    {L"HKPD", L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {L"HKCC", L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {L"HKDD", L"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// The script line of every character, counting CR LF as one break.
std::vector<int> LinesOf(const CUnicodeString& text)
{
    std::vector<int> lines(static_cast<size_t>(text.Length()), 1);
    int line = 1;
    int start = 0;
    while (start < text.Length()) {
        int breakStart = 0;
        int next = TextTools::FindNextLine(text.Ptr(), start, breakStart);
        int end = next < 0 ? text.Length() : next;
        for (int i = start; i < end; i++)
            lines[static_cast<size_t>(i)] = line;
        if (next < 0)
            break;
        start = next;
        line++;
    }
    return lines;
}

CUnicodeString DoubleApostrophes(const CUnicodeString& text)
{
    CUnicodeString result(text);
    result.Replace(L"'", L"''");
    return result;
}

bool BreaksSimpleToken(const CUnicodeString& text)
{
    for (int i = 0; i < text.Length(); i++)
        if (PObj::IsSpace(text[i]) || text[i] == L'\'')
            return true;
    return false;
}

[[noreturn]] void RaiseScriptError(int sourceLine, int scriptLine, const CUnicodeString& description)
{
    // Observers see it like any other internal error; the run cannot go on after it.
    PObj::TInternalErrorObserver observer = nullptr;
    void* context = nullptr;
    PObj::GetInternalErrorObserver(&observer, &context);
    if (observer) {
        PObj::CInternalErrorInfo info{0, SourceName, sourceLine, 0, PObj::IsInsideStaticPart()};
        observer(info, context);
    }
    throw new CRegScriptError(sourceLine, scriptLine, description);
}

// Closes a key on every way out of a scope; the result is checked on the normal way only.
class CKeyCloser {
public:
    explicit CKeyCloser(HKEY key) : key(key) {}
    ~CKeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
    CKeyCloser(const CKeyCloser&) = delete;
    CKeyCloser& operator=(const CKeyCloser&) = delete;
    HKEY Release()
    {
        HKEY result = key;
        key = nullptr;
        return result;
    }

private:
    HKEY key;
};

}  // namespace

// --- CRegScriptError ----------------------------------------------------------------------------

CRegScriptError::CRegScriptError(int sourceLine, int scriptLine, const CUnicodeString& description)
    : CInternalError(0, SourceName, sourceLine, 0), scriptLine(scriptLine), description(description)
{
}

CUnicodeString CRegScriptError::MessageText() const
{
    return CUnicodeString::Formatted(L"Registration script, line %d: %s", scriptLine, description.Ptr());
}

// --- CRegScriptParser ---------------------------------------------------------------------------

CRegScriptParser::CRegScriptParser(const CUnicodeString& text) : text(text) {}

int CRegScriptParser::lineAt(int at) const
{
    if (lineTable.empty())
        lineTable = LinesOf(text);
    if (lineTable.empty())
        return 1;
    if (at < 0)
        at = 0;
    if (at >= static_cast<int>(lineTable.size()))
        at = static_cast<int>(lineTable.size()) - 1;
    return lineTable[static_cast<size_t>(at)];
}

void CRegScriptParser::fail(int sourceLine, const CUnicodeString& description, int at) const
{
    RaiseScriptError(sourceLine, lineAt(at < 0 ? tokenStart : at), description);
}

void CRegScriptParser::Process(PObj::CPointerArray<CRegScriptRootKeyNode>& roots)
{
    roots.DeleteAll();
    while (!atEnd()) {
        CRegScriptRootKeyNode* root = new CRegScriptRootKeyNode;
        roots.Add(root);
        parseRootKey(*root);
    }
}

bool CRegScriptParser::atEnd()
{
    skipWhitespace();
    return position >= text.Length();
}

void CRegScriptParser::parseRootKey(CRegScriptRootKeyNode& root)
{
    root.Handle = parseRootKeyHandle();
    parseKeyContent(root.Keys, root.Values);
}

HKEY CRegScriptParser::parseRootKeyHandle()
{
    CUnicodeString name = parseToken();
    for (const CRootKeyName& root : RootKeyNames)
        if (name.EqualsNoCase(root.shortName) || name.EqualsNoCase(root.longName))
            return root.handle;
    fail(__LINE__, L"unknown root key \"" + name + L"\"");
}

CRegScriptKeyNode* CRegScriptParser::parseKey(unsigned flags)
{
    CUnicodeString name = parseToken();
    int line = lineAt(tokenStart);
    if (name.Find(L'\\') >= 0)
        fail(__LINE__, L"the key name \"" + name + L"\" contains a backslash");
    CRegScriptKeyNode* key = new CRegScriptKeyNode;
    key->Name = name;
    key->Flags = flags;
    key->Line = line;
    try {
        parseKeyContent(key->Keys, key->Values);
    } catch (...) {
        delete key;
        throw;
    }
    return key;
}

void CRegScriptParser::parseKeyContent(PObj::CPointerArray<CRegScriptKeyNode>& keys,
                                       PObj::CPointerArray<CRegScriptValueNode>& values)
{
    keys.DeleteAll();
    values.DeleteAll();
    if (checkToken(L"="))
        values.Add(parseDefaultValue());
    if (!checkToken(L"{"))
        return;
    while (!checkToken(L"}")) {
        unsigned flags = parseFlags();
        if (checkToken(L"val"))
            values.Add(parseValue(flags));
        else
            keys.Add(parseKey(flags));
    }
}

CRegScriptValueNode* CRegScriptParser::parseDefaultValue()
{
    CRegScriptValueNode* value = new CRegScriptValueNode;
    value->Line = lineAt(tokenStart);
    try {
        value->Type = parseValueType();
        parseValueData(*value);
    } catch (...) {
        delete value;
        throw;
    }
    return value;
}

CRegScriptValueNode* CRegScriptParser::parseValue(unsigned flags)
{
    CRegScriptValueNode* value = new CRegScriptValueNode;
    try {
        value->Name = parseToken();
        value->Line = lineAt(tokenStart);
        value->Flags = flags;
        if (checkToken(L"=")) {
            value->Type = parseValueType();
            parseValueData(*value);
        }
    } catch (...) {
        delete value;
        throw;
    }
    return value;
}

DWORD CRegScriptParser::parseValueType()
{
    CUnicodeString type = parseToken();
    if (type.EqualsNoCase(L"s"))
        return REG_SZ;
    if (type.EqualsNoCase(L"d"))
        return REG_DWORD;
    if (type.EqualsNoCase(L"b"))
        return REG_BINARY;
    fail(__LINE__, L"unknown value type \"" + type + L"\"");
}

void CRegScriptParser::parseValueData(CRegScriptValueNode& value)
{
    CUnicodeString token = parseToken();
    switch (value.Type) {
    case REG_SZ:
        stringToBinary(token, value.Data);
        break;
    case REG_DWORD:
        numberToBinary(token, value.Data);
        break;
    case REG_BINARY:
        hexToBinary(token, value.Data);
        break;
    default:
        POBJ_INTERNAL_ERROR();
    }
}

unsigned CRegScriptParser::parseFlags()
{
    unsigned flags = 0;
    for (;;) {
        if (checkToken(L"ForceRemove"))
            flags |= RSF_ForceRemove;
        else if (checkToken(L"NoRemove"))
            flags |= RSF_NoRemove;
        else if (checkToken(L"Delete"))
            flags |= RSF_Delete;
        else
            return flags;
    }
}

void CRegScriptParser::hexToBinary(const CUnicodeString& token, PObj::CArray<BYTE>& data)
{
    data.DeleteAll();
    int i = 0;
    while (i < token.Length()) {
        if (PObj::IsSpace(token[i])) {
            i++;
            continue;
        }
        int byte = 0;
        if (i + 1 >= token.Length() || PObj::IsSpace(token[i + 1]) || !token.Mid(i, 2).Value(byte, 16))
            fail(__LINE__, L"bad binary data \"" + token + L"\"");
        data.Add(static_cast<BYTE>(byte & 0xFF));
        i += 2;
    }
}

void CRegScriptParser::numberToBinary(const CUnicodeString& token, PObj::CArray<BYTE>& data)
{
    bool hex = token.Length() > 2 && token[0] == L'0' && (token[1] == L'x' || token[1] == L'X');
    unsigned number = 0;
    if (!PObj::Value(hex ? token.Mid(2) : token, number, hex ? 16 : 10))
        fail(__LINE__, L"bad number \"" + token + L"\"");
    data.SetSize(4);
    memcpy(data.GetPtr(), &number, 4);
}

void CRegScriptParser::stringToBinary(const CUnicodeString& token, PObj::CArray<BYTE>& data)
{
    int size = (token.Length() + 1) * static_cast<int>(sizeof(wchar_t));
    data.SetSize(size);
    memcpy(data.GetPtr(), token.Ptr(), static_cast<size_t>(size));
}

CUnicodeString CRegScriptParser::parseToken()
{
    skipWhitespace();
    tokenStart = position;
    if (position >= text.Length())
        fail(__LINE__, L"the script ends where more is expected");
    return text[position] == L'\'' ? parseQuotedToken() : parseSimpleToken();
}

CUnicodeString CRegScriptParser::parseQuotedToken()
{
    CUnicodeString token;
    int at = position + 1;
    for (;;) {
        int close = text.Find(L'\'', at);
        if (close < 0)
            fail(__LINE__, L"a quoted text is not closed");
        token += text.Mid(at, close - at);
        if (close + 1 < text.Length() && text[close + 1] == L'\'') {
            token += L'\'';
            at = close + 2;
            continue;
        }
        position = close + 1;
        return token;
    }
}

CUnicodeString CRegScriptParser::parseSimpleToken()
{
    int start = position;
    while (position < text.Length() && !PObj::IsSpace(text[position]) && text[position] != L'\'')
        position++;
    return text.Mid(start, position - start);
}

bool CRegScriptParser::checkToken(const wchar_t* word)
{
    int saved = position;
    if (parseToken().EqualsNoCase(word))
        return true;
    position = saved;
    return false;
}

void CRegScriptParser::skipWhitespace()
{
    const int length = text.Length();
    for (;;) {
        while (position < length && PObj::IsSpace(text[position]))
            position++;
        if (length - position < 2 || text[position] != L'/')
            return;
        if (text[position + 1] == L'*') {
            int end = text.Find(L"*/", position + 2);
            if (end < 0)
                fail(__LINE__, L"a comment is not closed", position);
            position = end + 2;
        } else if (text[position + 1] == L'/') {
            int breakStart = 0;
            int next = TextTools::FindNextLine(text.Ptr(), position, breakStart);
            position = next < 0 ? length : next;
        } else {
            return;
        }
    }
}

// --- CRegScriptInterpreter ----------------------------------------------------------------------

CRegScriptInterpreter::CRegScriptInterpreter() {}
CRegScriptInterpreter::~CRegScriptInterpreter() {}

void CRegScriptInterpreter::AddMacro(const CUnicodeString& name, const CUnicodeString& text)
{
    CUnicodeString key(name);
    key.MakeUpper();
    if (key.IsEmpty() || macros.Has(key)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    macros.Add(key, text);
}

void CRegScriptInterpreter::RunScript(const CUnicodeString& script, bool doRegister)
{
    std::vector<int> lines;
    CUnicodeString text = preprocess(script, lines);
    PObj::CPointerArray<CRegScriptRootKeyNode> roots;
    CRegScriptParser parser(text);
    parser.SetLineTable(lines);
    parser.Process(roots);
    for (int i = 0; i < roots.Size(); i++)
        registerKeyContent(roots[i]->Handle, roots[i]->Keys, roots[i]->Values, doRegister);
}

// Replaces the macros. The script is read token by token as the parser reads it, so each macro's
// text is put where it cannot change how the script splits into tokens: doubled apostrophes inside
// a quoted token; a simple token that would break apart becomes a quoted one. In comments the
// macros are checked and left out.
CUnicodeString CRegScriptInterpreter::preprocess(const CUnicodeString& script, std::vector<int>& lines) const
{
    const std::vector<int> sourceLines = LinesOf(script);
    const int length = script.Length();
    CUnicodeString out;
    lines.clear();
    int position = 0;

    auto emit = [&](const CUnicodeString& piece, int from) {
        out += piece;
        int line = sourceLines.empty() ? 1 : sourceLines[static_cast<size_t>(from < length ? from : length - 1)];
        lines.insert(lines.end(), static_cast<size_t>(piece.Length()), line);
    };
    auto emitChar = [&](int at) {
        out += script[at];
        lines.push_back(sourceLines[static_cast<size_t>(at)]);
    };
    // The text of the reference at position ("%%" is a single "%"); moves past it.
    auto macroText = [&]() {
        int at = position;
        int close = script.Find(L'%', at + 1);
        if (close < 0)
            RaiseScriptError(__LINE__, sourceLines[static_cast<size_t>(at)], L"a \"%\" has no closing \"%\"");
        position = close + 1;
        if (close == at + 1)
            return CUnicodeString(L"%");
        CUnicodeString name = script.Mid(at + 1, close - at - 1);
        name.MakeUpper();
        CUnicodeString value;
        if (!macros.Lookup(name, value))
            RaiseScriptError(__LINE__, sourceLines[static_cast<size_t>(at)], L"unknown macro \"" + name + L"\"");
        return value;
    };

    while (position < length) {
        wchar_t ch = script[position];
        if (PObj::IsSpace(ch)) {
            emitChar(position++);
        } else if (ch == L'/' && position + 1 < length && script[position + 1] == L'*') {
            emitChar(position++);
            emitChar(position++);
            while (position < length) {
                if (script[position] == L'%') {
                    macroText();
                } else if (script[position] == L'*' && position + 1 < length && script[position + 1] == L'/') {
                    emitChar(position++);
                    emitChar(position++);
                    break;
                } else {
                    emitChar(position++);
                }
            }
        } else if (ch == L'/' && position + 1 < length && script[position + 1] == L'/') {
            for (;;) {
                int breakStart = 0;
                int next = TextTools::FindNextLine(script.Ptr(), position, breakStart);
                int end = next < 0 ? length : next;
                int percent = script.Find(L'%', position);
                if (percent < 0 || percent >= end) {
                    while (position < end)
                        emitChar(position++);
                    break;
                }
                while (position < percent)
                    emitChar(position++);
                macroText();
            }
        } else if (ch == L'\'') {
            emitChar(position++);
            while (position < length) {
                if (script[position] == L'%') {
                    int at = position;
                    emit(DoubleApostrophes(macroText()), at);
                } else if (script[position] == L'\'') {
                    bool doubled = position + 1 < length && script[position + 1] == L'\'';
                    emitChar(position++);
                    if (!doubled)
                        break;
                    emitChar(position++);
                } else {
                    emitChar(position++);
                }
            }
        } else {
            int start = position;
            CUnicodeString token;
            bool fromMacro = false;
            bool quote = false;
            while (position < length && !PObj::IsSpace(script[position]) && script[position] != L'\'') {
                if (script[position] == L'%') {
                    CUnicodeString value = macroText();
                    fromMacro = true;
                    quote = quote || BreaksSimpleToken(value);
                    token += value;
                } else {
                    token += script[position++];
                }
            }
            if (fromMacro && (token.IsEmpty() || token.Left(2) == L"//" || token.Left(2) == L"/*"))
                quote = true;
            emit(quote ? L"'" + DoubleApostrophes(token) + L"'" : token, start);
        }
    }
    return out;
}

void CRegScriptInterpreter::registerKeyContent(HKEY parent, PObj::CPointerArray<CRegScriptKeyNode>& keys,
                                               PObj::CPointerArray<CRegScriptValueNode>& values, bool doRegister)
{
    for (int i = 0; i < keys.Size(); i++) {
        if (doRegister)
            registerKey(parent, *keys[i]);
        else
            unregisterKey(parent, *keys[i]);
    }
    for (int i = 0; i < values.Size(); i++) {
        if (doRegister)
            registerValue(parent, *values[i]);
        else
            unregisterValue(parent, *values[i]);
    }
}

void CRegScriptInterpreter::registerKey(HKEY parent, CRegScriptKeyNode& node)
{
    if (node.Flags & (RSF_ForceRemove | RSF_Delete))
        deleteKey(parent, node.Name, node.Line);
    if (node.Flags & RSF_Delete)
        return;
    HKEY key = openKey(parent, node.Name, node.Line);
    if (!key)
        key = createKey(parent, node.Name, node.Line);
    CKeyCloser closer(key);
    registerKeyContent(key, node.Keys, node.Values, true);
    closeKey(closer.Release());
}

void CRegScriptInterpreter::unregisterKey(HKEY parent, CRegScriptKeyNode& node)
{
    HKEY key = openKey(parent, node.Name, node.Line);
    if (!key)
        return;
    CKeyCloser closer(key);
    registerKeyContent(key, node.Keys, node.Values, false);
    bool empty = isEmptyKey(key);
    closeKey(closer.Release());
    if (node.Flags & RSF_NoRemove)
        return;
    if ((node.Flags & RSF_ForceRemove) || empty)
        deleteKey(parent, node.Name, node.Line);
}

void CRegScriptInterpreter::registerValue(HKEY key, CRegScriptValueNode& node)
{
    if (node.Flags & (RSF_ForceRemove | RSF_Delete))
        deleteValue(key, node.Name);
    if ((node.Flags & RSF_Delete) || node.Type == REG_NONE)
        return;
    setValue(key, node);
}

void CRegScriptInterpreter::unregisterValue(HKEY key, CRegScriptValueNode& node)
{
    if (!(node.Flags & RSF_NoRemove))
        deleteValue(key, node.Name);
}

HKEY CRegScriptInterpreter::openKey(HKEY parent, const CUnicodeString& name, int line)
{
    if (name.IsEmpty())
        RaiseScriptError(__LINE__, line, L"a key has no name");
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.Ptr(), 0, ReadWriteAccess, &key) == ERROR_SUCCESS)
        return key;
    if (RegOpenKeyExW(parent, name.Ptr(), 0, ReadAccess, &key) == ERROR_SUCCESS)
        return key;
    return nullptr;
}

HKEY CRegScriptInterpreter::createKey(HKEY parent, const CUnicodeString& name, int line)
{
    if (name.IsEmpty())
        RaiseScriptError(__LINE__, line, L"a key has no name");
    HKEY key = nullptr;
    checkError(RegCreateKeyExW(parent, name.Ptr(), 0, nullptr, 0, ReadWriteAccess, nullptr, &key, nullptr));
    if (!key)
        POBJ_INTERNAL_ERROR();
    return key;
}

void CRegScriptInterpreter::closeKey(HKEY key)
{
    checkError(RegCloseKey(key));
}

void CRegScriptInterpreter::deleteKey(HKEY parent, const CUnicodeString& name, int line)
{
    if (name.IsEmpty())
        RaiseScriptError(__LINE__, line, L"a key has no name");
    if (HKEY key = openKey(parent, name, line)) {
        CKeyCloser closer(key);
        deleteSubkeys(key, line);
        closeKey(closer.Release());
    }
    LONG code = RegDeleteKeyW(parent, name.Ptr());
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
        checkError(code);
}

void CRegScriptInterpreter::deleteSubkeys(HKEY key, int line)
{
    DWORD longest = 0;
    checkError(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr));
    std::vector<wchar_t> buffer(longest + 1);
    CUnicodeString previous;
    for (;;) {
        // Each deletion removes the entry just read, so the first entry is read every time.
        LONG code = RegEnumKeyW(key, 0, buffer.data(), longest + 1);
        if (code == ERROR_NO_MORE_ITEMS)
            return;
        checkError(code);
        CUnicodeString name(buffer.data());
        if (name == previous) {
            // A sub-key that stays after its deletion would be read for ever.
            POBJ_INTERNAL_ERROR();
            return;
        }
        deleteKey(key, name, line);
        previous = name;
    }
}

bool CRegScriptInterpreter::isEmptyKey(HKEY key)
{
    DWORD subKeys = 0, values = 0;
    checkError(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr));
    return subKeys == 0 && values == 0;
}

void CRegScriptInterpreter::setValue(HKEY key, const CRegScriptValueNode& node)
{
    const BYTE* data = node.Data.IsEmpty() ? nullptr : node.Data.GetPtr();
    checkError(RegSetValueExW(key, node.Name.IsEmpty() ? nullptr : node.Name.Ptr(), 0, node.Type, data,
                              static_cast<DWORD>(node.Data.Size())));
}

void CRegScriptInterpreter::deleteValue(HKEY key, const CUnicodeString& name)
{
    LONG code = RegDeleteValueW(key, name.IsEmpty() ? nullptr : name.Ptr());
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
        checkError(code);
}

void CRegScriptInterpreter::checkError(LONG code)
{
    if (code != ERROR_SUCCESS)
        throw new PObj::CLastErrorException(static_cast<DWORD>(code));
}
