/*
 * Checks the digest helpers against the published MD5, SHA-1 and SHA-256 values for empty input
 * and "abc". Md5Hex, Sha1Hex and Sha256Hex must give lowercase hex. HashBytes takes an algorithm,
 * a digest length and a provider, and must give uppercase hex, or empty text when it cannot make
 * that digest. Each table row runs in a loop and tags any failure with its row name.
 */
#include "text/Digests.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CMemBlock Bytes(std::string_view bytes) {
    // The size is cast to int, so an empty string gives an empty block of length 0.
    return CMemBlock(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Digests, PublishedValuesInLowerCase) {
    const struct {
        const char* row;
        // A function pointer lets one table drive all three lowercase helpers.
        CWString (*digest)(const CMemBlock&);
        std::string input;
        const char16_t* hex;
    } cases[] = {
        {"md5_empty", &Md5Hex, "", u"d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_abc", &Md5Hex, "abc", u"900150983cd24fb0d6963f7d28e17f72"},
        {"sha1_empty", &Sha1Hex, "", u"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_abc", &Sha1Hex, "abc", u"a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha256_empty", &Sha256Hex, "", u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"sha256_abc", &Sha256Hex, "abc", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.digest(Bytes(c.input)), c.hex) << c.row;
    }
}

TEST(Digests, HashBytesIsUpperCaseAndRefusesWhatItCannotMake) {
    const struct {
        const char* row;
        std::uint32_t algorithm;
        // Digest size in bytes: 16 for MD5, 20 for SHA-1, 32 for SHA-256. The wrong_length row
        // asks SHA-1 for 16 and must get empty text.
        std::uint32_t length;
        std::uint32_t provider;
        const char16_t* hex;
    } cases[] = {
        {"md5_default_provider", CALG_MD5, 16, 0, u"900150983CD24FB0D6963F7D28E17F72"},
        {"sha1_full_provider", CALG_SHA1, 20, PROV_RSA_FULL, u"A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"sha256_aes_provider", CALG_SHA_256, 32, PROV_RSA_AES,
         u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"wrong_length", CALG_SHA1, 16, 0, u""},
        {"unknown_algorithm", 0x8001, 16, 0, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashBytes(Bytes("abc"), c.algorithm, c.length, c.provider), c.hex) << c.row;
    }
}

} // namespace
