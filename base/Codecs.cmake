# Code pages over iconv, character classes over Qt's Unicode tables, the regex engine over PCRE2 (16-bit), digests over libcrypto.
target_sources(base PRIVATE
    CharacterClass.cpp
    CharacterClass.h
    CodePage.cpp
    DoubleByteDecoder.cpp
    RegexEngine.cpp
    Digest.cpp
    Md5Lanes.cpp
)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
find_package(OpenSSL REQUIRED)
# Only the header: libcrypto is opened at the first digest that needs it (see Digest.cpp).
target_include_directories(base PRIVATE ${OPENSSL_INCLUDE_DIR})
target_link_libraries(base PRIVATE PkgConfig::PCRE2 ${CMAKE_DL_LIBS})
