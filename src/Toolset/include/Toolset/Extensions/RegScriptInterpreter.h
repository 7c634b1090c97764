// Registration scripts: keys and values to register in, or remove from, the settings store.
//
//   HKCU {
//       NoRemove Software {
//           ForceRemove '%PRODUCT%' = s 'Default text' {
//               val Count = d 0x10
//               val Blob = b 'A0 0B FF'
//           }
//       }
//   }
//
// Macros ("%NAME%", "%%" for a single "%") are replaced before the script is read. A macro's text
// always stays inside the token it stands in: within a quoted token its apostrophes are doubled, and
// a simple token whose text would break apart (blanks, apostrophes, a comment start, nothing left)
// is written as a quoted token. So a macro can supply a name or data but never new keys or values;
// a text that is exactly a keyword or a brace still reads as that keyword, since keywords match
// quoted tokens too. Only the installation's own scripts are meant to be run.
//
// The whole script is read before the store is touched: a script with an error changes nothing
// and raises CRegScriptError, which names the script line.
#pragma once

#include <vector>

#include "PObj/Array.h"
#include "PObj/Map.h"
#include "PObj/PointerArray.h"
#include "PObj/PortRegistry.h"
#include "PObj/Strings.h"

// Removal flags of keys and values, in any combination.
enum TRegScriptFlags : unsigned {
    RSF_ForceRemove = 1,
    RSF_NoRemove = 2,
    RSF_Delete = 4,
};

// An error in a registration script (or in its use): an internal error that also names the line
// of the script it was found in.
class CRegScriptError : public PObj::CInternalError {
public:
    CRegScriptError(int sourceLine, int scriptLine, const PObj::CUnicodeString& description);
    PObj::CUnicodeString MessageText() const override;
    int ScriptLine() const { return scriptLine; }
    const PObj::CUnicodeString& Description() const { return description; }

private:
    int scriptLine;
    PObj::CUnicodeString description;
};

class CRegScriptValueNode {
public:
    PObj::CUnicodeString Name;  // empty: the key's default value
    unsigned Flags = 0;
    DWORD Type = REG_NONE;  // REG_NONE (written without "="), REG_SZ, REG_BINARY or REG_DWORD
    PObj::CArray<BYTE> Data;
    int Line = 0;
};

class CRegScriptKeyNode {
public:
    PObj::CUnicodeString Name;  // one path component
    unsigned Flags = 0;
    PObj::CPointerArray<CRegScriptKeyNode> Keys;
    PObj::CPointerArray<CRegScriptValueNode> Values;
    int Line = 0;
};

class CRegScriptRootKeyNode {
public:
    HKEY Handle = nullptr;
    PObj::CPointerArray<CRegScriptKeyNode> Keys;
    PObj::CPointerArray<CRegScriptValueNode> Values;
};

// Reads a (preprocessed) script into a tree of nodes.
class CRegScriptParser {
public:
    explicit CRegScriptParser(const PObj::CUnicodeString& text);
    // The script line of every character of the text (the text's own lines when not given).
    void SetLineTable(const std::vector<int>& lines) { lineTable = lines; }

    // Empties the list and fills it with one node per root key up to the end of the text.
    void Process(PObj::CPointerArray<CRegScriptRootKeyNode>& roots);
    // Skips whitespace and comments; true at the end of the text.
    bool atEnd();

private:
    void parseRootKey(CRegScriptRootKeyNode& root);
    HKEY parseRootKeyHandle();
    CRegScriptKeyNode* parseKey(unsigned flags);
    void parseKeyContent(PObj::CPointerArray<CRegScriptKeyNode>& keys,
                         PObj::CPointerArray<CRegScriptValueNode>& values);
    CRegScriptValueNode* parseValue(unsigned flags);
    CRegScriptValueNode* parseDefaultValue();
    DWORD parseValueType();
    void parseValueData(CRegScriptValueNode& value);
    unsigned parseFlags();
    void hexToBinary(const PObj::CUnicodeString& token, PObj::CArray<BYTE>& data);
    void numberToBinary(const PObj::CUnicodeString& token, PObj::CArray<BYTE>& data);
    void stringToBinary(const PObj::CUnicodeString& token, PObj::CArray<BYTE>& data);
    PObj::CUnicodeString parseToken();
    PObj::CUnicodeString parseQuotedToken();
    PObj::CUnicodeString parseSimpleToken();
    bool checkToken(const wchar_t* word);
    void skipWhitespace();

    int lineAt(int position) const;
    [[noreturn]] void fail(int sourceLine, const PObj::CUnicodeString& description, int position = -1) const;

    PObj::CUnicodeString text;
    int position = 0;
    int tokenStart = 0;
    mutable std::vector<int> lineTable;
};

class CRegScriptInterpreter {
public:
    CRegScriptInterpreter();
    ~CRegScriptInterpreter();
    CRegScriptInterpreter(const CRegScriptInterpreter&) = delete;
    CRegScriptInterpreter& operator=(const CRegScriptInterpreter&) = delete;

    // The name is kept in upper case; an empty or repeated name is an internal error.
    void AddMacro(const PObj::CUnicodeString& name, const PObj::CUnicodeString& text);
    // Registers (true) or unregisters (false) what the script describes. Store failures raise
    // PObj::CLastErrorException; changes made before a failure stay.
    void RunScript(const PObj::CUnicodeString& script, bool doRegister);

private:
    PObj::CUnicodeString preprocess(const PObj::CUnicodeString& script, std::vector<int>& lines) const;
    void registerKeyContent(HKEY parent, PObj::CPointerArray<CRegScriptKeyNode>& keys,
                            PObj::CPointerArray<CRegScriptValueNode>& values, bool doRegister);
    void registerKey(HKEY parent, CRegScriptKeyNode& node);
    void unregisterKey(HKEY parent, CRegScriptKeyNode& node);
    void registerValue(HKEY key, CRegScriptValueNode& node);
    void unregisterValue(HKEY key, CRegScriptValueNode& node);
    HKEY openKey(HKEY parent, const PObj::CUnicodeString& name, int line);
    HKEY createKey(HKEY parent, const PObj::CUnicodeString& name, int line);
    void closeKey(HKEY key);
    void deleteKey(HKEY parent, const PObj::CUnicodeString& name, int line);
    void deleteSubkeys(HKEY key, int line);
    bool isEmptyKey(HKEY key);
    void setValue(HKEY key, const CRegScriptValueNode& node);
    void deleteValue(HKEY key, const PObj::CUnicodeString& name);
    static void checkError(LONG code);

    PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString> macros;
};
