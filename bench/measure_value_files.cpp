// How per-key value files read: hand-written GBK word lists (as a Chinese
// Windows editor saves "ANSI") and UTF-8 ones, and the program's own writes
// of random values in many scripts, through the settings store's own read
// and write. Prints, for each kind, how many of the files read as their
// text. Only the store's public calls are used, so the same source measures
// an older tree too.
//
//   measure_value_files [files per row (3000)] [seed (20261214)]

#include "core/detail/SettingsFileIo.h"
#include "core/rg_QiaolunPeiZhiLei.h"

#include "base/CodePage.h"
#include "base/FileNameCodec.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Section name for every Store in this run; it also forms the per-key value file's name,
// "[section]key", in the "ini" folder.
constexpr char16_t kSection[] = u"文件改名·编号";
// Key read and written throughout, joined with kSection to form m_file's name.
constexpr char16_t kKey[] = u"随机词组";

// The store's own UTF-16 byte form of a text, written straight to the value file to stand for an
// unmarked UTF-16LE value.
std::string Utf16le(std::u16string_view text) {
    return std::string(settings_detail::Utf16Bytes(text));
}

// Reference decoding in a given code page; the measurements count a read as right in a code page
// when it equals this.
std::u16string Decoded(std::string_view bytes, int codePage) {
    return std::u16string(DecodeText(bytes, codePage).text.View());
}

// Appends one code point as UTF-16. Beyond U+FFFF it splits into a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void Append(std::u16string& text, char32_t code) {
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (code >> 10));
        text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

// The hanzi of GBK: GB2312's first level (B0A1..D7F9), or every two-byte
// code that decodes to a CJK unified ideograph.
std::vector<std::string> GbkHanzi(bool firstLevelOnly) {
    std::vector<std::string> codes;
    // Every lead 81..FE with trail 40..FE except 7F. The first-level test narrows this to leads
    // B0..D7 with trails A1 and up; the decode test below keeps the rest only if they are hanzi.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F || (firstLevelOnly && (lead < 0xB0 || lead > 0xD7 || trail < 0xA1))) {
                continue;
            }
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string text = Decoded(code, CodePages::kGbk);
            // Kept only when the code decodes to a single unit in U+4E00..U+9FFF, so symbols, kana
            // and unassigned codes drop out.
            if (text.size() == 1 && text[0] >= 0x4E00 && text[0] <= 0x9FFF) {
                codes.push_back(code);
            }
        }
    }
    return codes;
}

struct ScriptSample {
    const char* name;
    std::u32string characters;
};

const std::vector<ScriptSample>& Scripts() {
    // Built once on first call. The row order here is the order of UnmarkedOneWordValues' report.
    static const std::vector<ScriptSample> scripts = {
        {"Latin (ASCII)", U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"Latin", U"àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿßœšžłńść"},
        {"Greek", U"αβγδεζηθικλμνξοπρστυφχψωΑΒΓΔΕΖΗΘΛΞΠΣΦΨΩ"},
        {"Cyrillic", U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМН"},
        {"Chinese",
         U"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后"
         U"多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合"
         U"还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只"
         U"没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边"
         U"流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处理府研质"},
        {"Japanese kana", U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
                          U"んアイウエオカキクケコサシスセソタチツテト"},
        {"Hangul", U"한국어대한민국서울부산사랑학교친구가나다라마바사아자차카타파하"},
        {"Gurmukhi", U"ਪੰਜਾਬੀਗੁਰਮੁਖੀਅਆਇਈਉਊਏਐਓਔਕਖਗਘਙਚਛਜਝਞਟਠਡਢਣਤਥਦਧਨਫਬਭਮਯਰਲਵਸਹ"},
        {"Malayalam", U"മലയാളംഅആഇഈഉഊഋഎഏഐഒഓഔകഖഗഘങചഛജഝഞടഠഡഢണതഥദധനപഫബഭമയരലവശഷസഹളഴറ"},
        {"Devanagari", U"हिन्दीअआइईउऊएऐओऔकखगघचछजझटठडढणतथदधनपफबभमयरलवशषसह"},
        {"Arabic", U"العربيةابتثجحخدذرزسشصضطظعغفقكلمنهوي"},
        {"Thai", U"ภาษาไทยกขคงจฉชซญดตถทธนบปผพฟภมยรลวศษสหอฮ"},
        {"emoji", U"😀😂👍🎉❤🌸🍎🚀💡🔥✨🙏😊😎🤔👀"},
        {"CJK beyond U+FFFF", U"𠀀𠀁𠀂𠁀𠂉𠃌𡈽𢀖𣎴𤆍𥘅𦍌𧢲𨑕𩸽𪚥"},
        {"Chinese punctuation", U"，。、！？；：“”《》（）…—·"},
    };
    return scripts;
}

// The same character sets without their names, built once, for RandomValue to index at random.
const std::vector<std::u32string>& ScriptCharacters() {
    static const std::vector<std::u32string> characters = [] {
        std::vector<std::u32string> all;
        for (const ScriptSample& script : Scripts()) {
            all.push_back(script.characters);
        }
        return all;
    }();
    return characters;
}

struct Store {
    // Each Store loads the settings afresh from the folder, so a new Store stands for a later
    // session that sees only what is on disk.
    explicit Store(const std::string& folder) {
        settings.Load(NativeToPath(folder) + u"/软件配置.ini", rg_QiaolunPeiZhiLei::LoadWithFallback);
        settings.CurrentSection = kSection;
    }
    // A default starting with U+0001 is used so that a missing or unread value never equals a
    // generated text and never counts as right.
    std::u16string Read() { return std::u16string(settings.GetText(kKey, u"\u0001default", true).View()); }
    rg_QiaolunPeiZhiLei settings;
};

class Measure {
public:
    Measure(int files, unsigned seed) : m_files(files), m_random(seed) {
        // mkdtemp fills the XXXXXX in place in the string's own buffer; on failure the run stops
        // with status 2.
        m_folder = (std::filesystem::temp_directory_path() / "rg-value-files-XXXXXX").string();
        if (!mkdtemp(m_folder.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        std::filesystem::create_directories(m_folder + "/ini");
        m_file = m_folder + "/ini/[" + CWString(kSection).ToUtf8() + "]" + CWString(kKey).ToUtf8();
        // Plain writes: each atomic save would be flushed to the disk.
        settings_detail::SetFileIoForTests({nullptr, [](const CWString& path, std::string_view bytes) {
                                                const std::filesystem::path native(path.ToUtf8());
                                                std::filesystem::remove(native);
                                                std::ofstream out(native, std::ios::binary);
                                                out << bytes;
                                                return out.good() ? FileResult{} : FileResult{FileStatus::Failed, EIO};
                                            }});
    }
    ~Measure() {
        std::error_code ignored;
        // Errors are ignored so the destructor never throws while removing the temporary folder.
        std::filesystem::remove_all(m_folder, ignored);
    }

    void HandWrittenGbk() {
        std::printf("Hand-written GBK, 1 to 4 hanzi: read as GBK / as UTF-8 / as UTF-16LE / other, of %d each\n",
                    m_files);
        const char* const styles[] = {"none", "LF", "CR LF"};
        // Two pools: GB2312 level 1 first, then every GBK hanzi. Each pool has 4 counts × 3
        // line-end styles rows of m_files files.
        for (const bool firstLevel : {true, false}) {
            const std::vector<std::string> hanzi = GbkHanzi(firstLevel);
            std::printf("  from %s (%zu hanzi)\n", firstLevel ? "GB2312 level 1" : "every GBK hanzi", hanzi.size());
            int total = 0;
            int totalGbk = 0;
            for (int count = 1; count <= 4; ++count) {
                for (int style = 0; style < 3; ++style) {
                    int asGbk = 0;
                    int asUtf8 = 0;
                    int asUtf16 = 0;
                    for (int i = 0; i < m_files; ++i) {
                        std::string bytes;
                        for (int c = 0; c < count; ++c) {
                            bytes += hanzi[m_random() % hanzi.size()];
                            // Word lists: now and then a line ends between characters.
                            if (style != 0 && (c + 1 == count || m_random() % 3 == 0)) {
                                bytes += style == 1 ? "\n" : "\r\n";
                            }
                        }
                        const std::u16string read = ReadFile(bytes);
                        asGbk += read == Decoded(bytes, CodePages::kGbk) ? 1 : 0;
                        asUtf8 += read == Decoded(bytes, CodePages::kUtf8) ? 1 : 0;
                        asUtf16 += read == std::u16string(settings_detail::TextFromUtf16Bytes(bytes).View()) ? 1 : 0;
                    }
                    total += m_files;
                    totalGbk += asGbk;
                    // The last column is what matched none of the three decodings.
                    std::printf("    %d %-5s  %5d  %5d  %5d  %5d\n", count, styles[style], asGbk, asUtf8, asUtf16,
                                m_files - asGbk - asUtf8 - asUtf16);
                }
            }
            std::printf("    all: %d of %d as GBK (%.2f%%)\n", totalGbk, total, 100.0 * totalGbk / total);
        }
    }

    void HandWrittenUtf8() {
        int right = 0;
        int files = 0;
        // Four times m_files files, each with its own line-end style. With no style the words are
        // joined by nothing or "、", and the value ends without a line end.
        for (int i = 0; i < m_files * 4; ++i) {
            const int style = static_cast<int>(m_random() % 3);
            const std::u16string text = RandomValue(style == 0 ? u"" : style == 1 ? u"\n" : u"\r\n", style != 0);
            right += ReadFile(CWString(text).ToUtf8()) == text ? 1 : 0;
            ++files;
        }
        std::printf("Hand-written UTF-8 word lists in many scripts (LF, CR LF or none): %d of %d as UTF-8 (%.2f%%)\n",
                    right, files, 100.0 * right / files);
    }

    // The program's writes now, read in the same session and the next; and
    // UTF-16LE without a mark, as it wrote every value before it marked some.
    void ProgramWrites() {
        int files = 0;
        int rightNow = 0;
        int rightNext = 0;
        int oneLine = 0;
        int rightUnmarked = 0;
        int rightUnmarkedOneLine = 0;
        // One writer kept for the whole loop. Before each value its file is removed, so
        // SetOwnFileText always writes a new file.
        Store writer(m_folder);
        for (int i = 0; i < m_files * 4; ++i) {
            const bool lines = m_random() % 2 == 0;
            const std::u16string text = RandomValue(lines ? u"\r\n" : u"", lines && m_random() % 2 == 0);
            ++files;
            std::filesystem::remove(m_file);
            // Only a result of 1 is taken as a write. Its value is read back by the writer itself
            // and by a fresh Store loading from disk.
            if (writer.settings.SetOwnFileText(kKey, CWString(text)) == 1) {
                rightNow += writer.Read() == text ? 1 : 0;
                Store next(m_folder);
                rightNext += next.Read() == text ? 1 : 0;
            }
            // The same text is also written as raw UTF-16 bytes, apart from the store's write, to
            // see how an unmarked value reads.
            const bool unmarkedRight = ReadFile(Utf16le(text)) == text;
            rightUnmarked += unmarkedRight ? 1 : 0;
            if (text.find(u'\n') == std::u16string::npos) {
                ++oneLine;
                rightUnmarkedOneLine += unmarkedRight ? 1 : 0;
            }
        }
        // The percentage is of the next-session reads only.
        std::printf("The program's own writes of random values in many scripts: %d and %d of %d read back exactly "
                    "(same session, next) (%.2f%%)\n",
                    rightNow, rightNext, files, 100.0 * rightNext / files);
        std::printf("The same values as UTF-16LE without a mark: %d of %d read back exactly (%.2f%%); one-line "
                    "ones %d of %d (%.2f%%)\n",
                    rightUnmarked, files, 100.0 * rightUnmarked / files, rightUnmarkedOneLine, oneLine,
                    100.0 * rightUnmarkedOneLine / oneLine);
    }

    // One word of one to four characters of one script, as UTF-16LE without
    // a mark: what the program wrote for a one-line value before it marked
    // any.
    void UnmarkedOneWordValues() {
        std::printf("One-word values of one script as UTF-16LE without a mark, read back exactly, of %d each:\n",
                    m_files);
        for (const ScriptSample& script : Scripts()) {
            int right = 0;
            for (int i = 0; i < m_files; ++i) {
                std::u16string text;
                // The word length of 1 to 4 is drawn once, when the loop starts.
                for (unsigned c = 0, count = 1 + m_random() % 4; c < count; ++c) {
                    Append(text, script.characters[m_random() % script.characters.size()]);
                }
                right += ReadFile(Utf16le(text)) == text ? 1 : 0;
            }
            std::printf("  %-22s %5d (%.1f%%)\n", script.name, right, 100.0 * right / m_files);
        }
    }

private:
    std::u16string ReadFile(const std::string& bytes) {
        {
            std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // A fresh Store on each read, so no value cached from an earlier file can answer.
        Store store(m_folder);
        return store.Read();
    }

    // Words of one script (now and then of two), a line each.
    std::u16string RandomValue(std::u16string_view lineEnd, bool lastLineEnds) {
        // One to four lines, each of 1 to 6 characters. A line takes a first script and, with
        // chance 1/4, a second drawn at random, which may be the same. After the first character
        // each one comes from the second script with chance 1/2.
        const std::vector<std::u32string>& scripts = ScriptCharacters();
        std::u16string text;
        const unsigned lines = 1 + m_random() % 4;
        for (unsigned line = 0; line < lines; ++line) {
            const std::u32string& first = scripts[m_random() % scripts.size()];
            const std::u32string& second = m_random() % 4 == 0 ? scripts[m_random() % scripts.size()] : first;
            for (unsigned c = 0, count = 1 + m_random() % 6; c < count; ++c) {
                const std::u32string& from = c > 0 && m_random() % 2 == 0 ? second : first;
                Append(text, from[m_random() % from.size()]);
            }
            // Between lines goes lineEnd when given, else nothing or "、" at random. After the last
            // line it goes only when lastLineEnds.
            if (line + 1 < lines && !lineEnd.empty()) {
                text += lineEnd;
            } else if (line + 1 < lines) {
                text += m_random() % 2 == 0 ? u"" : u"、";
            }
        }
        if (lastLineEnds) {
            text += lineEnd;
        }
        return text;
    }

    int m_files;
    // One seeded generator shared by every measurement, so a given seed and file count repeat the
    // same texts. Changing the order or size of one measurement changes the texts of those after
    // it.
    std::mt19937 m_random;
    std::string m_folder;
    std::string m_file;
};

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a text that is not a number, which the check below rejects with the usage
    // line.
    const int files = argc > 1 ? std::atoi(argv[1]) : 3000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20261214u;
    if (files <= 0) {
        std::fprintf(stderr, "usage: %s [files per row] [seed]\n", argv[0]);
        return 2;
    }
    Measure measure(files, seed);
    // The order of these calls fixes which random values each measurement draws.
    measure.HandWrittenGbk();
    measure.HandWrittenUtf8();
    measure.ProgramWrites();
    measure.UnmarkedOneWordValues();
    return 0;
}
