#pragma once
// Digests of byte blocks as hexadecimal text, under the CryptoAPI names the
// program was written against: algorithm ids CALG_MD5, CALG_SHA1 and
// CALG_SHA_256, provider types PROV_RSA_FULL and PROV_RSA_AES. No state;
// any thread.

#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Digest.h"

#include <cstdint>

inline constexpr std::uint32_t CALG_MD5 = 0x8003;
inline constexpr std::uint32_t CALG_SHA1 = 0x8004;
inline constexpr std::uint32_t CALG_SHA_256 = 0x800C;
inline constexpr std::uint32_t PROV_RSA_FULL = 1;
inline constexpr std::uint32_t PROV_RSA_AES = 24;

// The digest as upper-case hexadecimal digits; empty text when the algorithm
// is unknown, when `digestLength` is not its length in bytes, or when the
// digest cannot be made. A provider type of 0 stands for PROV_RSA_FULL.
CWString HashBytes(const CMemBlock& data, std::uint32_t algorithmId, std::uint32_t digestLength,
                   std::uint32_t providerType);

// Lower-case hexadecimal digests: 64, 40 and 32 digits, or empty text.
CWString Sha256Hex(const CMemBlock& data);
CWString Sha1Hex(const CMemBlock& data);
CWString Md5Hex(const CMemBlock& data);
