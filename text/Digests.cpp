/*
 * Digests come from DigestHex, named by CryptoAPI algorithm ids. HashBytes checks the id and the
 * expected byte length, then upper-cases the hex. The three fixed helpers call it and lower-case
 * the result.
 */
#include "text/Digests.h"

namespace {

// Leaves `algorithm` unchanged and returns false for any id but the three listed.
bool AlgorithmOf(std::uint32_t algorithmId, DigestAlgorithm& algorithm) {
    switch (algorithmId) {
    case CALG_MD5:
        algorithm = DigestAlgorithm::Md5;
        return true;
    case CALG_SHA1:
        algorithm = DigestAlgorithm::Sha1;
        return true;
    case CALG_SHA_256:
        algorithm = DigestAlgorithm::Sha256;
        return true;
    default:
        return false;
    }
}

} // namespace

CWString HashBytes(const CMemBlock& data, std::uint32_t algorithmId, std::uint32_t digestLength,
                   std::uint32_t providerType) {
    (void)providerType; // every provider type serves every digest here
    DigestAlgorithm algorithm{};
    // A length that is not the algorithm's own gives empty text, e.g. CALG_SHA1 with 32 instead of
    // 20.
    if (!AlgorithmOf(algorithmId, algorithm) || static_cast<int>(digestLength) != DigestLength(algorithm)) {
        return {};
    }
    CWString hex = DigestHex(algorithm, data.View());
    hex.MakeUpper();
    return hex;
}

CWString Sha256Hex(const CMemBlock& data) {
    CWString hex = HashBytes(data, CALG_SHA_256, 32, PROV_RSA_AES);
    // Empty text from a failed HashBytes stays empty.
    hex.MakeLower();
    return hex;
}

CWString Sha1Hex(const CMemBlock& data) {
    CWString hex = HashBytes(data, CALG_SHA1, 20, 0);
    hex.MakeLower();
    return hex;
}

CWString Md5Hex(const CMemBlock& data) {
    CWString hex = HashBytes(data, CALG_MD5, 16, 0);
    hex.MakeLower();
    return hex;
}
