// Registrations of the classes both test programs know.
#include "TestObjects.h"

namespace {
PObj::CClassRegistrar<CParcel> parcelRegistrar(L"ToolsetTest.Parcel");
PObj::CClassRegistrar<CEmptyObject> emptyRegistrar(L"ToolsetTest.Empty");
PObj::CClassRegistrar<CShortReader> shortReaderRegistrar(L"ToolsetTest.ShortReader");
}  // namespace
