// The send-to destinations; the names are those of the scenario attribute "sendToDestination".
#pragma once

enum TSendToDestination : int {
    STD_Clipboard = 0,    // "clipboard"
    STD_MSWord = 1,       // "word"
    STD_MSExcel = 2,      // "excel"
    STD_PowerPoint = 3,   // "powerPoint"
    STD_Acrobat = 4,      // "acrobat"
    STD_WebBrowser = 5,   // "webBrowser"
    STD_OpenOffice = 6,   // "openOffice"
    STD_WordPerfect = 7,  // "wordPerfect"
    STD_WordPro = 8,      // "wordPro"
    STD_ProMT = 9,        // "proMT"
};
