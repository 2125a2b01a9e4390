/*
 * Builds the five-byte long address: master bit with the masked manufacturer id, then device type
 * and three device id bytes.
 */
#include "hart/long_address.h"

namespace kv::hart {

LongAddress LongAddressOf(bool primaryMaster, const HartIdentity& identity) {
  const auto first =
      static_cast<std::uint8_t>((primaryMaster ? kPrimaryMasterBit : 0x00) |
                                (identity.manufacturerId & kManufacturerAddressMask));
  return {first, identity.deviceType, identity.deviceId[0], identity.deviceId[1],
          identity.deviceId[2]};
}

}  // namespace kv::hart
