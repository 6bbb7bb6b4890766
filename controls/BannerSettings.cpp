/*
 * Reads trimmed values from the banner settings section, keeps only those IsWebAddress accepts as
 * addresses, and opens an address only after checking it again.
 */
#include "controls/BannerSettings.h"

#include "base/Http.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"

CWString BannerSetting(const char16_t* key) {
    CWString value = SettingsStore.GetValue(CWString::Const(kBannerSettingsSection), CWString::Const(key), {});
    value.Trim();
    return value;
}

CWString BannerAddressSetting(const char16_t* key) {
    CWString value = BannerSetting(key);
    // A value that is not a web address comes back empty, so callers need test only for emptiness.
    return IsWebAddress(value.View()) ? value : CWString();
}

void OpenWebAddress(const CWString& address) {
    if (IsWebAddress(address.View())) {
        OpenAddress(address);
    }
}
