// Whole text files with byte-order-mark detection, written as UTF-16 little-endian after FF FE;
// the same with busy-file retries; escaping of special characters; the toolset's version text.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace SharedToolset {

// "12.00": the major version, a point and the minor version with two digits.
PObj::CUnicodeString VersionNumberString();
// Processes here never run as the system's service account: false.
bool IsRunningUnderLocalSystem();
// Letting any process bring its window to the front has no meaning here: does nothing, true.
bool AllowSetForegroundWindow();

// The whole text of a file positioned at its start. FF FE or FE FF: UTF-16 in that byte order
// (an odd length raises PObj::ERR_BAD_TEXT_FILE); EF BB BF: UTF-8; otherwise 8-bit text in the
// code page. A file holding only a mark is the empty text. Zero characters read as spaces; a short
// read raises the end-of-file exception.
PObj::CUnicodeString ReadText(PObj::CBaseFile* file, unsigned codePage);
// The text split at every line break (CR LF counts as one); a break at the very end gives a final
// empty line, an empty text no line at all.
void ReadText(PObj::CBaseFile* file, PObj::CArray<PObj::CUnicodeString>& lines, unsigned codePage);
// Writes UTF-16 little-endian units at the file's position, with the mark FF FE first at position
// 0, and cuts the file after the text.
void WriteText(PObj::CBaseFile* file, const PObj::CUnicodeString& text);
// The lines joined by CR LF; an empty array writes nothing at all.
void WriteText(PObj::CBaseFile* file, const PObj::CArray<PObj::CUnicodeString>& lines);

// Read and write a named file, retrying while another opener holds it, up to the total wait in
// milliseconds (-1: no limit); after that, the file error of the last attempt.
PObj::CUnicodeString LoadTextSync(const PObj::CUnicodeString& fileName, int busyWait);
void SaveTextSync(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text, int busyWait);

// The escape character, characters below U+0020 and those of the zero-terminated list become the
// escape character and at least four upper-case hex digits of their code ("%" -> "%0025").
// Processing stops at the first zero character.
PObj::CUnicodeString CoverSpecialCharacters(const PObj::CUnicodeString& text, const wchar_t* specialCharacters,
                                            wchar_t escapeCharacter);
// The escape character and four hex digits become that character again (a code of 0 excepted);
// an escape character not followed by four digits stays.
PObj::CUnicodeString UncoverSpecialCharacters(const PObj::CUnicodeString& text, wchar_t escapeCharacter);

}  // namespace SharedToolset
