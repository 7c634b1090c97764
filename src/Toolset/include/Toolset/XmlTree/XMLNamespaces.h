// Namespaces of objects exchanged through an XML archive: the namespace an object writes in, the
// namespaces it reads, and for each of these the transformations that make it the current one.
#pragma once

#include "PObj/Array.h"
#include "PObj/Map.h"
#include "PObj/Strings.h"

namespace XML {

class INamespaces {
public:
    // The namespace in which the object writes.
    virtual PObj::CUnicodeString GetCurrent() const = 0;
    // Whether the object reads elements of the namespace.
    virtual bool IsSuppported(const PObj::CUnicodeString& uri) const = 0;
    // For an accepted namespace: the namespace as which its elements are to be treated, and the
    // transformations (XML texts) that turn them into it.
    virtual PObj::CUnicodeString GetTransformations(const PObj::CUnicodeString& uri,
                                                    PObj::CArray<PObj::CUnicodeString>& transformations) const = 0;

protected:
    ~INamespaces() {}
};

class CNamespacesImpl : public INamespaces {
public:
    class CTransformations {
    public:
        CTransformations() {}
        CTransformations(const CTransformations& other) { *this = other; }
        CTransformations& operator=(const CTransformations& other);

        PObj::CUnicodeString TargetURI;
        PObj::CArray<PObj::CUnicodeString> Texts;
    };

    explicit CNamespacesImpl(const PObj::CUnicodeString& currentURI) : currentURI(currentURI) {}
    virtual ~CNamespacesImpl() {}

    PObj::CUnicodeString GetCurrent() const override { return currentURI; }
    bool IsSuppported(const PObj::CUnicodeString& uri) const override;
    PObj::CUnicodeString GetTransformations(const PObj::CUnicodeString& uri,
                                            PObj::CArray<PObj::CUnicodeString>& transformations) const override;
    // Elements of the namespace are accepted and treated as the target namespace after the listed
    // transformations; the namespace itself in the list is an internal error.
    void SetTransformations(const PObj::CUnicodeString& uri, const PObj::CUnicodeString& targetURI,
                            const PObj::CArray<PObj::CUnicodeString>& transformations);

private:
    PObj::CUnicodeString currentURI;
    PObj::CMap<PObj::CUnicodeString, CTransformations> transformationsByURI;
};

}  // namespace XML
