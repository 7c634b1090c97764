// The spelling options of the editor and the spelling navigation, read from the settings store.
#include "PObj/Base.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/SpellSettings.h"

CSpellSettingsImpl::CSpellSettingsImpl(bool dialogMode) : dialogMode(dialogMode)
{
    // The speller dialog does not exist on this platform.
    if (dialogMode)
        POBJ_INTERNAL_ERROR();
}

CSpellSettingsImpl::~CSpellSettingsImpl()
{
    if (dialogMode) {
        try {
            POBJ_INTERNAL_ERROR();
        } catch (PObj::CException* e) {
            // A destructor lets nothing escape: the error is reported and dropped.
            e->Delete();
        }
    }
}

bool CSpellSettingsImpl::ForceScaleToGray() const
{
    return GetShellSettings()->SpellerForceScaleToGray;
}

int CSpellSettingsImpl::AvoidPixelToPixelPercent() const
{
    return GetShellSettings()->SpellerAvoidPixelToPixelPercent;
}

uint32_t CSpellSettingsImpl::ErrorColor() const
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

uint32_t CSpellSettingsImpl::CommentColor() const
{
    return static_cast<uint32_t>(GetShellSettings()->SpellCommentColor);
}

uint32_t CSpellSettingsImpl::LetterBoxColor() const
{
    return static_cast<uint32_t>(GetShellSettings()->SpellLetterBoxColor);
}

uint32_t CSpellSettingsImpl::LetterBoxBackgroundColor() const
{
    return static_cast<uint32_t>(GetShellSettings()->SpellLetterBoxBackgroundColor);
}

PObj::CUnicodeString CSpellSettingsImpl::SuggestListFontName() const
{
    return GetShellSettings()->UnicodeFont;
}

bool CSpellSettingsImpl::StopOnSuspected() const
{
    return GetShellSettings()->StopOnSuspected;
}

bool CSpellSettingsImpl::StopOnNonLexical() const
{
    return GetShellSettings()->StopOnNonLexical;
}

bool CSpellSettingsImpl::StopOnComposits() const
{
    return GetShellSettings()->StopOnComposits;
}

bool CSpellSettingsImpl::AddSilently() const
{
    return GetShellSettings()->AddSilently;
}

bool CSpellSettingsImpl::CorrectPunctuators() const
{
    return GetShellSettings()->CorrectPunctuators;
}

bool CSpellSettingsImpl::IgnoreNumbers() const
{
    return GetShellSettings()->IgnoreNumbers;
}

void CSpellSettingsImpl::NotifyEditorViewSettingsChanged(unsigned)
{
    CBatchTextIterators* iterators = GetPacketDoc()->GetTextIterators();
    if (!iterators) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    iterators->OnSpellSettngsUpdate();
}
