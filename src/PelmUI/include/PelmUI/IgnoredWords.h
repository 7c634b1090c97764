// The words the spell checker was told to ignore, one list per recognition language
// ("PelmUI.SpellingIgnoredWordsStorage"). Listeners advise through
// INotifySource<ISpellingIgnoredWordsStorageNotification> and hear of every word whose status changed.
// Words and languages compare exactly (no case folding).
#pragma once

#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Interfaces/NotifyImpl.h"

class PELM_EXPORT ISpellingIgnoredWordsStorage : public virtual PObj::IObject {
public:
    virtual bool HasWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) const = 0;
    // Appends the word to the language's list and tells the listeners; nothing when it is there.
    virtual void AddWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) = 0;
    // Removes the word's first occurrence and tells the listeners; nothing when it is absent.
    virtual void DeleteWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) = 0;
    // Removes every language; tells no one.
    virtual void Reset() = 0;
    // Appends the other storage's words this one lacks, language by language; tells no one.
    virtual void Merge(const ISpellingIgnoredWordsStorage* other) = 0;
    ~ISpellingIgnoredWordsStorage() override {}
};

class PELM_EXPORT ISpellingIgnoredWordsStorageNotification {
public:
    virtual void NotifyWordStatusChanged(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) = 0;

protected:
    ~ISpellingIgnoredWordsStorageNotification() {}
};
