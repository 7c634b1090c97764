// The namespace table of objects exchanged through an XML archive.
#include "Toolset/XmlTree/XMLNamespaces.h"

using PObj::CUnicodeString;

namespace XML {

CNamespacesImpl::CTransformations& CNamespacesImpl::CTransformations::operator=(const CTransformations& other)
{
    if (this != &other) {
        TargetURI = other.TargetURI;
        other.Texts.CopyTo(Texts);
    }
    return *this;
}

bool CNamespacesImpl::IsSuppported(const CUnicodeString& uri) const
{
    return uri == currentURI || transformationsByURI.Has(uri);
}

// Returns the URI that the stored texts lead to and copies those texts out; it looks up one entry
// and doesn't follow the target further. A URI that is neither current nor in the table is an
// internal error.
CUnicodeString CNamespacesImpl::GetTransformations(const CUnicodeString& uri,
                                                   PObj::CArray<CUnicodeString>& transformations) const
{
    if (!IsSuppported(uri)) {
        PObj::GenerateInternalError(0, "Src/XML.Namespaces", 35, 0);
        return currentURI;
    }
    // The current URI needs no conversion, so the caller's array is left as it was, not emptied.
    if (uri == currentURI)
        return currentURI;
    CTransformations entry;
    // IsSuppported has already found uri in the table here, so a failed lookup means that the two
    // disagree.
    if (!transformationsByURI.Lookup(uri, entry)) {
        PObj::GenerateInternalError(0, "Src/XML.Namespaces", 40, 0);
        return currentURI;
    }
    entry.Texts.CopyTo(transformations);
    return entry.TargetURI;
}

void CNamespacesImpl::SetTransformations(const CUnicodeString& uri, const CUnicodeString& targetURI,
                                         const PObj::CArray<CUnicodeString>& transformations)
{
    if (transformations.Has(uri))
        PObj::GenerateInternalError(0, "Src/XML.Namespaces", 26, 0);
    CTransformations entry;
    entry.TargetURI = targetURI;
    transformations.CopyTo(entry.Texts);
    transformationsByURI.Set(uri, entry);
}

}  // namespace XML
