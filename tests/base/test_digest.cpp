/*
 * Checks the hashing API against published vectors and against itself. It covers one-shot
 * DigestHex and the Md5Hex, Sha1Hex and Sha256Hex helpers, and the streaming CDigest fed in
 * pieces. It also covers DigestFileHex on real files, with its status and errno results, and
 * CMd5Lanes, which runs several messages through shared lanes. SampleBytes gives repeatable input
 * so digests of many lengths can be compared between two paths. The DigestFile fixture makes a
 * temporary folder for each test and removes it afterwards.
 */
#include "base/Digest.h"

#include "base/FileNameCodec.h"
#include "base/Md5Lanes.h"
#include "tests/support/Fifo.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A known-answer row: algorithm, input bytes and the expected lowercase hex digest.
struct VectorCase {
    DigestAlgorithm algorithm;
    std::string_view input;
    std::u16string_view hex;
};

// Published test vectors (RFC 1321, FIPS 180).
const VectorCase kVectors[] = {
    {DigestAlgorithm::Md5, "", u"d41d8cd98f00b204e9800998ecf8427e"},
    {DigestAlgorithm::Md5, "abc", u"900150983cd24fb0d6963f7d28e17f72"},
    {DigestAlgorithm::Sha1, "", u"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {DigestAlgorithm::Sha1, "abc", u"a9993e364706816aba3e25717850c26c9cd0d89d"},
    {DigestAlgorithm::Sha256, "", u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {DigestAlgorithm::Sha256, "abc", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {DigestAlgorithm::Sha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     u"84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
};

TEST(Digest, KnownVectors) {
    for (const VectorCase& c : kVectors) {
        SCOPED_TRACE(CWString(c.hex).ToUtf8());
        EXPECT_EQ(DigestHex(c.algorithm, c.input), c.hex);
        // The hex text holds two digits for each byte of the digest.
        EXPECT_EQ(static_cast<int>(c.hex.size()), DigestLength(c.algorithm) * 2);
    }
    EXPECT_EQ(Md5Hex("abc"), kVectors[1].hex);
    EXPECT_EQ(Sha1Hex("abc"), kVectors[3].hex);
    EXPECT_EQ(Sha256Hex("abc"), kVectors[5].hex);
}

// A multiply-add generator with a fixed seed gives the same bytes on every run; each byte is bits
// 16 to 23 of the state.
std::string SampleBytes(size_t size) {
    std::string bytes(size, '\0');
    unsigned x = 12345;
    for (char& b : bytes) {
        x = x * 214013 + 2531011;
        b = static_cast<char>(x >> 16);
    }
    return bytes;
}

// SHA-1 of a text below 1 MiB is made without libcrypto (the start hashes its
// settings text); it must equal libcrypto's, read through the streaming digest,
// at every length around the 64-byte blocks and the 56-byte length field.
TEST(Digest, OwnSha1EqualsLibcryptoAtEveryBlockBoundary) {
    const std::string bytes = SampleBytes(1024 * 1024 + 1);
    // With 55 bytes, the 0x80 pad byte and the 8-byte length fit in one 64-byte block, while 56
    // need a second block. 119 to 129 repeat this one block later. The lengths around 1024 * 1024
    // sit on both sides of 1 MiB.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{55}, size_t{56}, size_t{57}, size_t{63}, size_t{64},
                                size_t{65}, size_t{119}, size_t{120}, size_t{127}, size_t{128}, size_t{129},
                                size_t{4096}, size_t{1024 * 1024 - 1}, size_t{1024 * 1024}, size_t{1024 * 1024 + 1}}) {
        const std::string_view input(bytes.data(), length);
        CDigest streaming(DigestAlgorithm::Sha1);
        ASSERT_TRUE(streaming.Update(input));
        EXPECT_EQ(Sha1Hex(input), streaming.Final()) << length << " bytes";
    }
    // One million 'a' bytes is a published SHA-1 vector that spans many blocks.
    EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), u"34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Digest, StreamingInPiecesEqualsOneShot) {
    const std::string bytes = SampleBytes(100000);
    for (DigestAlgorithm a : {DigestAlgorithm::Md5, DigestAlgorithm::Sha1, DigestAlgorithm::Sha256}) {
        CDigest digest(a);
        size_t at = 0;
        // Piece sizes grow as 1, 4, 13, 40, 121 and so on, so updates split the data at many
        // offsets within blocks; the last piece is cut to what remains.
        for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
            const size_t n = std::min(piece, bytes.size() - at);
            ASSERT_TRUE(digest.Update(bytes.data() + at, n));
            at += n;
        }
        EXPECT_EQ(digest.Final(), DigestHex(a, bytes));
        // Final starts a fresh digest.
        EXPECT_TRUE(digest.Update("abc"));
        EXPECT_EQ(digest.Final(), DigestHex(a, "abc"));
    }
}

class DigestFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so after success the array holds the created
        // folder's path.
        char pattern[] = "/tmp/rg_digest_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    // remove_all deletes the folder together with every file the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Writes a file under a raw byte name and gives its path as the program sees it.
    CWString Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return NativeToPath((m_folder / name).string());
    }

    std::filesystem::path m_folder;
};

TEST_F(DigestFile, EqualsOneShotOfItsBytes) {
    // Larger than one read chunk, not a multiple of it.
    const std::string bytes = SampleBytes(1024 * 1024 * 2 + 123);
    // The name is not ASCII, so the path goes through the byte-to-path conversion.
    const CWString path = Write("数据.bin", bytes);
    for (DigestAlgorithm a : {DigestAlgorithm::Md5, DigestAlgorithm::Sha1, DigestAlgorithm::Sha256}) {
        const DigestFileResult r = DigestFileHex(a, path);
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.hex, DigestHex(a, bytes));
    }
}

TEST_F(DigestFile, EmptyFileAndUndecodableName) {
    const CWString empty = Write("empty", "");
    EXPECT_EQ(DigestFileHex(DigestAlgorithm::Md5, empty).hex, u"d41d8cd98f00b204e9800998ecf8427e");
    // The name's 0xFF byte is not valid UTF-8; the file still opens and gives the digest of "abc",
    // so NativeToPath's result leads back to the same bytes.
    const CWString odd = Write("bad\xFF", "abc");
    const DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, odd);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.hex, u"900150983cd24fb0d6963f7d28e17f72");
}

// A missing path fails at open with ENOENT. A folder opens but fails at read with EISDIR. Both
// leave hex empty.
TEST_F(DigestFile, MissingFileOrFolderFails) {
    const DigestFileResult missing = DigestFileHex(DigestAlgorithm::Sha1, NativeToPath((m_folder / "nope").string()));
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.status, DigestFileStatus::OpenFailed);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(missing.hex.IsEmpty());

    const DigestFileResult folder = DigestFileHex(DigestAlgorithm::Sha1, NativeToPath(m_folder.string()));
    EXPECT_EQ(folder.status, DigestFileStatus::ReadFailed);
    EXPECT_EQ(folder.error, EISDIR);
    EXPECT_TRUE(folder.hex.IsEmpty());
}

// A listed file swapped for a FIFO fails at once: it neither blocks a worker
// nor gives a digest another row could match.
TEST_F(DigestFile, FifoFailsWithoutWaitingForAWriter) {
    const std::string fifo = (m_folder / "pipe.txt").string();
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    DigestFileResult r;
    // ReturnsWithoutAWriter reports whether the call came back while no writer had the FIFO open;
    // a blocking open of a FIFO for reading would otherwise wait for one.
    EXPECT_TRUE(test_support::ReturnsWithoutAWriter(fifo, [&] { r = DigestFileHex(DigestAlgorithm::Md5, NativeToPath(fifo)); }));
    EXPECT_EQ(r.status, DigestFileStatus::OpenFailed);
    EXPECT_TRUE(r.hex.IsEmpty());
}

// The third argument is the expected size: 6 matches the file, while 0, 5 and 7, both below and
// above the real length, give SizeChanged and no hex.
TEST_F(DigestFile, ByteCountOtherThanTheExpectedSizeGivesNoDigest) {
    const CWString path = Write("grown", "abcdef");
    EXPECT_EQ(DigestFileHex(DigestAlgorithm::Md5, path, 6).status, DigestFileStatus::Ok);
    for (const std::int64_t expected : {0, 5, 7}) {
        const DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, path, expected);
        EXPECT_EQ(r.status, DigestFileStatus::SizeChanged) << expected;
        EXPECT_TRUE(r.hex.IsEmpty());
    }
}

} // namespace

namespace {

// Two lowercase hex digits per byte, high nibble first, to match the form of Md5Hex.
std::u16string LanesHex(const CMd5Lanes::Digest& d) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string hex;
    for (unsigned char b : d) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

TEST(Md5Lanes, EveryLengthAroundTheBlocksAndPaddingAsTheLibraryDigests) {
    // RFC 1321's own vectors, then every length from 0 to 300 bytes (one and
    // two padding blocks, every tail length) against the library's MD5.
    const std::pair<std::string_view, std::u16string_view> rfc[] = {
        {"", u"d41d8cd98f00b204e9800998ecf8427e"},
        {"a", u"0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         u"57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, hex] : rfc) {
        EXPECT_EQ(LanesHex(CMd5Lanes::Of(input.data(), input.size())), hex) << input;
    }
    const std::string bytes = SampleBytes(300);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        // ToU16 turns Md5Hex's CWString into a u16string to compare with LanesHex.
        EXPECT_EQ(LanesHex(CMd5Lanes::Of(bytes.data(), n)), Md5Hex(std::string_view(bytes.data(), n)).ToU16()) << n;
    }
}

TEST(Md5Lanes, MessagesOfMixedLengthsShareTheLanesAndRefillThem) {
    // More messages than lanes, of lengths that end in every order; each
    // finished lane takes the next message at once.
    const std::string bytes = SampleBytes(70000);
    std::vector<std::string_view> messages;
    for (std::size_t i = 0; i < 41; ++i) {
        // The multiplier 7919 scatters lengths over 0 to 69999 in mixed order. The start offset i
        // % 13 moves each message off the buffer's start, and the length shrinks by the same
        // amount so the view stays inside bytes.
        const std::size_t length = (i * 7919) % 70000;
        messages.push_back(std::string_view(bytes).substr(i % 13, length - std::min(length, i % 13)));
    }
    std::vector<std::u16string> got(messages.size());
    CMd5Lanes lanes;
    // Records which message each lane is hashing, so take can store the digest under the right
    // index.
    int laneMessage[CMd5Lanes::kLanes];
    std::size_t next = 0;
    const auto fill = [&] {
        // FreeLane gives a negative value when no lane is free; the loop stops then, or once every
        // message is started.
        for (int lane; next < messages.size() && (lane = lanes.FreeLane()) >= 0; ++next) {
            lanes.Start(lane, messages[next].data(), messages[next].size());
            laneMessage[lane] = static_cast<int>(next);
        }
    };
    const auto take = [&](int lane, const CMd5Lanes::Digest& d) {
        got[static_cast<std::size_t>(laneMessage[lane])] = LanesHex(d);
    };
    fill();
    // Run is called while more than three lanes are busy, and fill refills freed lanes after each
    // run; take receives a lane and its finished digest.
    while (lanes.Busy() > 3) {
        lanes.Run(take);
        fill();
    }
    // The last ones alone, from wherever their lanes are.
    lanes.RunEachAlone(take);
    // Every started message has been finished and handed to take.
    EXPECT_EQ(lanes.Busy(), 0);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(got[i], Md5Hex(messages[i]).ToU16()) << "message " << i << " of " << messages[i].size() << " bytes";
    }
}

} // namespace
