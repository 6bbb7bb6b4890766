// libcrypto is opened at the first digest that needs it: a start, which hashes
// only its settings text, never loads it. (A test binary of its own: nothing
// else may have made a digest in the process before.)
#include "base/Digest.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

bool CryptoLoaded() {
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (library) {
        dlclose(library);
    }
    return library != nullptr;
}

TEST(DigestLibrary, OpenedAtTheFirstDigestThatNeedsIt) {
    ASSERT_FALSE(CryptoLoaded()) << "loaded with the program";
    // A settings text as the start hashes it.
    const std::u16string settings = u"[主界面]\r\n巧纶选中框单选类文字筛选=0\r\n";
    const std::string_view bytes(reinterpret_cast<const char*>(settings.data()), settings.size() * 2);
    EXPECT_EQ(Sha1Hex(bytes).GetLength(), 40);
    EXPECT_EQ(Sha1Hex("abc"), u"a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_FALSE(CryptoLoaded()) << "loaded by a settings-sized SHA-1";
    EXPECT_EQ(Md5Hex("abc"), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(CryptoLoaded());
    CDigest sha256(DigestAlgorithm::Sha256);
    ASSERT_TRUE(sha256.Update("abc"));
    EXPECT_EQ(sha256.Final(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
