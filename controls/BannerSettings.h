#pragma once
// The settings of the brand banner (section "品牌横幅") and the one reading of
// its addresses that every place opening them shares: the banner's links and
// pictures, and the notepad's "软件主页..".

#include "base/CWString.h"

// Every address is empty by default, and a link group without an address is
// hidden (the news group is shown while it has a news host or a news page).
inline constexpr const char16_t* kBannerSettingsSection = u"品牌横幅";
inline constexpr const char16_t* kNewsHostKey = u"新闻站点";               // https host of the news fetch; empty: none
inline constexpr const char16_t* kMessengerNumberKey = u"客服号码";        // caption of the messenger link
inline constexpr const char16_t* kMessengerAddressKey = u"客服地址";       // empty: messenger link and picture hidden
inline constexpr const char16_t* kMakerHomeAddressKey = u"官网地址";       // opened by the logo
inline constexpr const char16_t* kNewsPageAddressKey = u"新闻页地址";      // opened by the news link
inline constexpr const char16_t* kProductPageAddressKey = u"软件主页地址"; // the product's home page

// The setting's text with its blanks trimmed.
CWString BannerSetting(const char16_t* key);

// An address setting: its trimmed text when that is a web address
// (IsWebAddress), else empty. A settings file can then never make a click
// open a local file, a program or another scheme.
CWString BannerAddressSetting(const char16_t* key);

// Opens a web address in the browser through OpenAddress, which tells the
// user when that fails; anything else (empty, "-1") opens nothing.
void OpenWebAddress(const CWString& address);
