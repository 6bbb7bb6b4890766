/*
 * Tests the SVG icon renderer and its on-disk cache of rendered pictures. Each fixture test points
 * the program folder at a fresh temporary directory, resets the in-memory cache and registers
 * three resources: two with identical SVG bytes and one malformed. Tests then call RenderSvgIcon
 * through Render and read IconRenderCountForTests to tell cache hits from real renderings.
 * SaveIconCache writes qiaolun.svgs into that folder, and NewRun drops the in-memory state so the
 * next render must read the file again. Comparing file bytes and inodes shows whether the file was
 * left alone, rewritten or grown. The IconCacheRecords test drives the record encoder and index
 * directly.
 */
#include "base/CMemBlock.h"
#include "base/KnownFolders.h"
#include "base/ui/CDrawSurface.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "controls/IconResources.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/detail/IconCacheFile.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ids used only here. kSameBytesIcon is registered with exactly the bytes of kTestIcon, so the
// tests can show that the cache key follows content and not the id.
constexpr int kTestIcon = 9001;
constexpr int kSameBytesIcon = 9002;
constexpr int kBrokenIcon = 9003;
// A 24 x 24 canvas with a square from (6,6) to (18,18). Pixel (0,0) therefore always shows the
// background and pixel (12,12) always shows the square's fill, which BackgroundsOfPngAndBmp relies
// on.
const std::string kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                         R"(<rect x="6" y="6" width="12" height="12" fill="#1E88E5"/></svg>)";

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class IconCache : public testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so the pattern string becomes the folder's real name.
    // Both scale globals are set before any render so that sizes come out unmultiplied. The cache
    // is reset before the resources are registered, so every test starts with a render count of
    // zero.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-icons-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // CacheFile is built from this folder, so each test reads and writes its own cache file
        // and never a shared one.
        SetProgramFolderForTests(CWString::FromUtf8(m_folder));
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        ResetIconCacheForTests();
        rg_ui::RegisterResource(rg_ui::ResourceKind::RcData, kTestIcon, Bytes(kSvg));
        rg_ui::RegisterResource(rg_ui::ResourceKind::RcData, kSameBytesIcon, Bytes(kSvg));
        rg_ui::RegisterResource(rg_ui::ResourceKind::RcData, kBrokenIcon, Bytes("<svg this is not"));
    }
    // Restores the scale globals for whatever runs next in the binary. The error_code overload of
    // remove_all keeps a missing or half-removed folder from throwing during teardown.
    void TearDown() override {
        ResetIconCacheForTests();
        SetProgramFolderForTests(CWString());
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string CacheFile() const { return m_folder + "/qiaolun.svgs"; }
    // Returns an empty string when the file does not exist, because the failed stream yields no
    // characters.
    std::string ReadCacheFile() const {
        std::ifstream in(CacheFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteCacheFile(const std::string& bytes) const {
        std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Yields 0 when stat fails. A changed inode means SaveIconCache put a new file in place; an
    // equal one means the file was not replaced.
    ino_t CacheFileInode() const {
        struct stat st {};
        return stat(CacheFile().c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // A new run: the cache is read from the file again.
    static void NewRun() { ResetIconCacheForTests(); }

    // Each call passes a fresh, empty SVG block, so the renderer must look the resource up by id.
    // The size is used for both width and height. By default the request is a PNG that follows the
    // display scale and has background 0.
    static CMemBlock Render(int id, int size, int format = kIconFormatPng, int noScale = 0, std::uint32_t bg = 0) {
        CMemBlock out;
        CMemBlock svg;
        RenderSvgIcon(out, id, svg, size, size, format, noScale, bg);
        return out;
    }

    std::string m_folder;
};

TEST_F(IconCache, SameRequestRendersOnce) {
    const CMemBlock first = Render(kTestIcon, 16);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(IconRenderCountForTests(), 1);
    const CMemBlock second = Render(kTestIcon, 16);
    EXPECT_EQ(IconRenderCountForTests(), 1);
    EXPECT_EQ(second, first);
    const rg_WeiTuDuiXiangLei picture = PictureFromBytes(first);
    EXPECT_EQ(picture.GetWidth(), 16);
    EXPECT_EQ(picture.GetHeight(), 16);

    // Width 24 against the earlier 16 gives a different key, so the renderer runs again.
    Render(kTestIcon, 24);
    EXPECT_EQ(IconRenderCountForTests(), 2) << "another size is another record";
    // Same bytes and same size as the first request. Even with a different id, the count must stay
    // at 2.
    Render(kSameBytesIcon, 16);
    EXPECT_EQ(IconRenderCountForTests(), 2) << "the key holds the SVG bytes' hash, not the id";
}

// An empty SVG block given by the caller comes back filled with the resource's bytes. The second
// call reuses that filled block with the broken id, and its output equals the first one, showing
// that supplied data is rendered in place of the id's resource.
TEST_F(IconCache, CallersEmptySvgBlockReceivesTheResource) {
    CMemBlock out;
    CMemBlock svg;
    RenderSvgIcon(out, kTestIcon, svg, 8, 8, kIconFormatPng, 1, 0);
    EXPECT_EQ(std::string(svg.View()), kSvg);
    // Given SVG data wins over the id.
    CMemBlock out2;
    RenderSvgIcon(out2, kBrokenIcon, svg, 8, 8, kIconFormatPng, 1, 0);
    EXPECT_EQ(out2, out);
}

// With scale 1.5, a 16-pixel request is rendered at 16 * 1.5 = 24. With noScale 1 it stays at 16.
// These are two different pixel sizes, so two renderings.
TEST_F(IconCache, DisplayScaleMultipliesUnlessNoScale) {
    DisplayScale = 1.5;
    DpiFactor = 0.0;
    const rg_WeiTuDuiXiangLei scaled = PictureFromBytes(Render(kTestIcon, 16, kIconFormatPng, 0));
    EXPECT_EQ(scaled.GetWidth(), 24);
    const rg_WeiTuDuiXiangLei plain = PictureFromBytes(Render(kTestIcon, 16, kIconFormatPng, 1));
    EXPECT_EQ(plain.GetWidth(), 16);
    EXPECT_EQ(IconRenderCountForTests(), 2);
}

TEST_F(IconCache, BackgroundsOfPngAndBmp) {
    const rg_WeiTuDuiXiangLei png = PictureFromBytes(Render(kTestIcon, 24, kIconFormatPng));
    EXPECT_EQ(AlphaOfArgb(png.GetPixel(0, 0)), 0) << "PNG over background 0 keeps transparency";
    EXPECT_EQ(png.GetPixelColour(12, 12), RGB(0x1E, 0x88, 0xE5));

    const CMemBlock bmpBytes = Render(kTestIcon, 24, kIconFormatBmp24);
    // 54 bytes is a BMP file header (14) plus a BITMAPINFOHEADER (40). Anything shorter could not
    // be decoded as a picture.
    ASSERT_GE(bmpBytes.GetSize(), 54);
    EXPECT_EQ(bmpBytes.GetData()[0], 'B');
    const rg_WeiTuDuiXiangLei bmp = PictureFromBytes(bmpBytes);
    // A 24-bit BMP has no alpha, so background 0 is expected to come out white rather than
    // transparent.
    EXPECT_EQ(bmp.GetPixelColour(0, 0), 0xFFFFFFu) << "a BMP over background 0 is white";

    // The background is read as a COLORREF, so 0x00C0FF is expected back unchanged from
    // GetPixelColour at the corner pixel.
    const rg_WeiTuDuiXiangLei onColour = PictureFromBytes(Render(kTestIcon, 24, kIconFormatBmp24, 0, 0x00C0FF));
    EXPECT_EQ(onColour.GetPixelColour(0, 0), 0x00C0FFu) << "the background is a COLORREF";
}

// A failed rendering is stored as an empty record. The second call finds it, so the count stays at
// 1 instead of retrying. An id with no registered resource also yields an empty block.
TEST_F(IconCache, FailedRenderingIsCachedAsEmpty) {
    EXPECT_TRUE(Render(kBrokenIcon, 16).IsEmpty());
    EXPECT_TRUE(Render(kBrokenIcon, 16).IsEmpty());
    EXPECT_EQ(IconRenderCountForTests(), 1);
    EXPECT_TRUE(Render(424242, 16).IsEmpty()) << "a missing resource renders nothing";
}

// Saving an empty cache must not create the file. After one rendering it must exist.
TEST_F(IconCache, FileIsWrittenOnlyWhenChanged) {
    SaveIconCache();
    EXPECT_FALSE(std::filesystem::exists(CacheFile())) << "nothing rendered, nothing written";

    const CMemBlock rendered = Render(kTestIcon, 16);
    SaveIconCache();
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    const std::string written = ReadCacheFile();
    const ino_t inode = CacheFileInode();

    // The new run must serve the 16-pixel request from the file, byte for byte, with no rendering.
    // Saving unchanged state keeps the same inode.
    NewRun();
    EXPECT_EQ(Render(kTestIcon, 16), rendered);
    EXPECT_EQ(IconRenderCountForTests(), 0) << "the second run renders nothing";
    SaveIconCache();
    EXPECT_EQ(CacheFileInode(), inode) << "an unchanged cache does not touch the file";

    // A 32-pixel request adds a record. The rewritten file must begin with the old bytes unchanged
    // and be longer, so new records go after the existing ones.
    NewRun();
    Render(kTestIcon, 32);
    SaveIconCache();
    EXPECT_NE(CacheFileInode(), inode);
    const std::string grown = ReadCacheFile();
    EXPECT_EQ(grown.substr(0, written.size()), written) << "new records are appended";
    EXPECT_GT(grown.size(), written.size());
}

TEST_F(IconCache, DamagedFileIsIgnoredAndReplaced) {
    // Two records, the second a BMP with a background, so the damaged variants cut through more
    // than one record shape.
    Render(kTestIcon, 16);
    Render(kTestIcon, 20, kIconFormatBmp24, 0, 0x123456);
    SaveIconCache();
    const std::string good = ReadCacheFile();

    const std::string damaged[] = {
        good.substr(0, good.size() - 7),           // truncated in the picture
        good.substr(0, 10),                        // truncated in the head
        std::string("\xFF\xFF\xFF\x7F", 4) + good, // a huge length in front
        good + std::string("garbage"),             // trailing bytes
        std::string(64, '\0') + "x",               // foreign bytes
    };
    // For each damaged variant, the whole file is expected to be ignored: the 16-pixel icon is
    // rendered again (count 1) instead of failing. After saving, a fresh run must find it in the
    // file (count 0).
    for (const std::string& bytes : damaged) {
        WriteCacheFile(bytes);
        NewRun();
        const rg_WeiTuDuiXiangLei picture = PictureFromBytes(Render(kTestIcon, 16));
        EXPECT_EQ(picture.GetWidth(), 16);
        EXPECT_EQ(IconRenderCountForTests(), 1) << "a damaged file costs renderings only";
        SaveIconCache();
        NewRun();
        Render(kTestIcon, 16);
        EXPECT_EQ(IconRenderCountForTests(), 0) << "the rewritten file is sound";
    }
}

// Builds a file with a single record keyed 1234, 9 x 9. Its picture bytes are a PNG signature,
// then 8,0,0,0, then the encoded record of the 16 x 16 request without its first four bytes. A
// reader that searched for keys inside the data would find a hit. The test expects the lookup to
// miss and the icon to be rendered (count 1).
TEST_F(IconCache, KeyBytesInsidePictureDataAreNotTakenForARecord) {
    const CMemBlock svg(kSvg.data(), static_cast<int>(kSvg.size()));
    // The hash of the exact SVG bytes, so the forged key names the same request that
    // Render(kTestIcon, 16) makes.
    const std::int32_t sourceHash = BlockHash(svg.GetData(), static_cast<std::size_t>(svg.GetSize()));
    // A record whose picture bytes hold what looks like the length and key of
    // a 16 x 16 PNG of our SVG, followed by bytes that are no picture.
    const icon_cache::IconKey wanted{sourceHash, 16, 16, kIconFormatPng, 0};
    const std::vector<std::uint8_t> inner = icon_cache::EncodeRecord(wanted, nullptr, 0);
    std::vector<std::uint8_t> data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 8, 0, 0, 0};
    data.insert(data.end(), inner.begin() + 4, inner.end());
    data.insert(data.end(), {'n', 'o', 't', ' ', 'p', 'n', 'g', '!'});
    const std::vector<std::uint8_t> host =
        icon_cache::EncodeRecord({1234, 9, 9, kIconFormatPng, 0}, data.data(), data.size());
    WriteCacheFile(std::string(host.begin(), host.end()));

    NewRun();
    const rg_WeiTuDuiXiangLei picture = PictureFromBytes(Render(kTestIcon, 16));
    EXPECT_EQ(picture.GetWidth(), 16);
    EXPECT_EQ(IconRenderCountForTests(), 1);
}

// A red background makes pixel (0,0) opaque. After reload, the same size and format with
// background 0 must not match that record: it renders once and keeps a transparent corner.
TEST_F(IconCache, KeyWithoutBackgroundDoesNotMatchOneWithBackground) {
    const rg_WeiTuDuiXiangLei withBackground = PictureFromBytes(Render(kTestIcon, 16, kIconFormatPng, 0, 0x0000FF));
    EXPECT_EQ(AlphaOfArgb(withBackground.GetPixel(0, 0)), 255);
    SaveIconCache();
    NewRun();
    const rg_WeiTuDuiXiangLei plain = PictureFromBytes(Render(kTestIcon, 16));
    EXPECT_EQ(IconRenderCountForTests(), 1);
    EXPECT_EQ(AlphaOfArgb(plain.GetPixel(0, 0)), 0);
}

// Four records are concatenated: a PNG, a BMP, an empty failed record and an empty record with
// background 0xFF. Build indexes all four. Find must tell keys apart by their background field:
// c's key with background 0 finds nothing.
TEST(IconCacheRecords, WalkTellsRecordsWithAndWithoutBackground) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
    const std::vector<std::uint8_t> bmp = {'B', 'M', 0, 0};
    const icon_cache::IconKey a{1, 16, 16, 0, 0};
    // Key b's background equals the two bytes 'B','M' as a little-endian value, so a reader that
    // sniffed the data's first bytes could confuse key and picture.
    const icon_cache::IconKey b{1, 16, 16, 1, 0x4D42}; // a background that looks like "BM"
    const icon_cache::IconKey c{2, 8, 8, 0, 0xFF};
    const icon_cache::IconKey failed{3, 8, 8, 0, 0};
    std::vector<std::uint8_t> file;
    for (const auto& record :
         {icon_cache::EncodeRecord(a, png.data(), png.size()), icon_cache::EncodeRecord(b, bmp.data(), bmp.size()),
          icon_cache::EncodeRecord(failed, nullptr, 0), icon_cache::EncodeRecord(c, nullptr, 0)}) {
        file.insert(file.end(), record.begin(), record.end());
    }
    icon_cache::IconRecordIndex index;
    ASSERT_TRUE(index.Build(file.data(), file.size()));
    EXPECT_EQ(index.GetCount(), 4u);
    ASSERT_NE(index.Find(b), nullptr);
    EXPECT_EQ(index.Find(b)->DataLength, bmp.size());
    // DataOffset is an index into the buffer given to Build, so it must point at the BMP's leading
    // 'B'.
    EXPECT_EQ(file[index.Find(b)->DataOffset], 'B');
    ASSERT_NE(index.Find(c), nullptr);
    EXPECT_EQ(index.Find(c)->DataLength, 0u);
    EXPECT_EQ(index.Find({2, 8, 8, 0, 0}), nullptr);
    // Dropping one byte cuts the last record short. Build must then fail and leave an empty index
    // rather than keep the earlier count of 4.
    file.pop_back();
    EXPECT_FALSE(index.Build(file.data(), file.size()));
    EXPECT_EQ(index.GetCount(), 0u);
}

// Every icon number the program's windows ask for.
const int kProgramIcons[] = {500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516,
                             517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 527, 528, 529, 530, 531, 532, 533,
                             534, 537, 538, 539, 540, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550, 551, 552,
                             553, 554, 555, 556, 557, 558, 559, 560, 561, 564, 565, 566, 567, 568, 569, 570, 571,
                             572, 573, 574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584};

TEST_F(IconCache, EveryProgramIconIsBuiltInAndRenders) {
    // Registering twice must still give exactly one resource per listed id, so repeated
    // registration does not add duplicates.
    RegisterIconResources();
    RegisterIconResources();
    EXPECT_EQ(IconResourceCount(), static_cast<int>(std::size(kProgramIcons)));
    CDrawSurface sheet;
    const int cell = 40;
    // The list holds 81 ids, which fit in a 10 x 9 grid of 40-pixel cells.
    sheet.SetSurfaceSize(cell * 10, cell * 9);
    sheet.SetBackColour(0xFFFFFF);
    int i = 0;
    for (int id : kProgramIcons) {
        ASSERT_FALSE(rg_ui::FindResource(rg_ui::ResourceKind::RcData, id).empty()) << id;
        CMemBlock out;
        RenderIconResource(out, id, 32, 32, 1);
        const rg_WeiTuDuiXiangLei picture = PictureFromBytes(out);
        ASSERT_EQ(picture.GetWidth(), 32) << id;
        bool drawn = false;
        // Stops at the first pixel with nonzero alpha. An icon that is fully transparent at 32 x
        // 32 counts as blank.
        for (int y = 0; y < 32 && !drawn; ++y) {
            for (int x = 0; x < 32 && !drawn; ++x) {
                drawn = AlphaOfArgb(picture.GetPixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(drawn) << "icon " << id << " is blank";
        // Icon i goes to column i % 10 and row i / 10, inset 4 pixels. For example, i = 13 is
        // drawn at (124, 44).
        sheet.DrawPicture(picture, (i % 10) * cell + 4, (i / 10) * cell + 4);
        ++i;
    }
#ifdef RG_ARTIFACT_DIR
    std::filesystem::create_directories(RG_ARTIFACT_DIR);
    const std::vector<std::uint8_t> png = sheet.GetImage().ToPng();
    std::ofstream(std::string(RG_ARTIFACT_DIR) + "/controls_icons.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
}

} // namespace
