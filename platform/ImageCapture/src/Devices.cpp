// Devices of every kind: identity and the delegates' class objects.
#include <uuid/uuid.h>

#include <cctype>

#include "ImageCapture/ICDevice.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(ICDeviceDelegate, NSObject)
NS_IMPLEMENT_CLASS(ICDevice, NSObject)

NSRef<NSString> ICDeviceUUIDString(ICDeviceType type, const NSString* name)
{
    // The namespace of the suite's capture devices; the name is the kind's letter and the device name.
    static const uuid_t space = {0x5b, 0x1e, 0x63, 0x0c, 0x8a, 0x41, 0x4d, 0x2f,
                                 0x9c, 0x07, 0x3e, 0x52, 0xd4, 0x19, 0xa6, 0x70};
    const std::string text = std::string(type == ICDeviceTypeCamera ? "camera:" : "scanner:") + (name ? name->utf8() : "");
    uuid_t id;
    uuid_generate_sha1(id, space, text.data(), text.size());
    char out[37];
    uuid_unparse_upper(id, out);
    return NSStr(out);
}

ICDevice::~ICDevice() = default;

void ICDevice::initDevice(ICDeviceType type, const NSString* name, const NSString* vendor, const NSString* model)
{
    deviceType = type;
    deviceName = name ? NSString::stringWithString(name) : NSString::string();
    uuid = ICDeviceUUIDString(type, deviceName);
    vendorName = vendor ? NSString::stringWithString(vendor) : NSString::string();
    modelName = model ? NSString::stringWithString(model) : NSString::string();
}

void ICDevice::requestOpenSession()
{
    POBJ_INTERNAL_ERROR();  // every kind of device opens its own way
}

void ICDevice::requestCloseSession()
{
    POBJ_INTERNAL_ERROR();
}
