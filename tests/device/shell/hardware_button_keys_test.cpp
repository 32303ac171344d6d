// The default registry entries of the hardware buttons: written when missing, never over existing ones.
#include "device/shell/hardware_button_keys.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/system/registry_store.h"
#include "tests/foundation/test_home.h"

namespace device {
namespace {

constexpr const wchar_t* kKeys = L"SOFTWARE\\Microsoft\\Shell\\Keys";

std::wstring text(const std::wstring& sub_key, const wchar_t* name) {
    const auto v =
        registry_get_value(RegistryRoot::LocalMachine, std::wstring(kKeys) + L"\\" + sub_key, name);
    return v ? v->text : L"<missing>";
}

TEST(HardwareButtonKeys, SeedsFiveButtonsWhenMissingAndLeavesExistingEntriesAlone) {
    testing_support::TestHome home;
    ASSERT_TRUE(write_default_hardware_button_keys());
    const auto names = registry_sub_keys(RegistryRoot::LocalMachine, kKeys);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::wstring>{L"40C1", L"40C2", L"40C3", L"40C4", L"40C5"}));
    for (const std::wstring& n : *names) {
        EXPECT_NE(text(n, L"Name"), L"<missing>") << n;
        EXPECT_NE(text(n, L"Icon").find(L','), std::wstring::npos) << n;  // file, comma, icon number
    }
    EXPECT_EQ(text(L"40C5", L"Name"), L"Record");

    testing_support::TestHome other;
    ASSERT_TRUE(registry_set_value(RegistryRoot::LocalMachine, std::wstring(kKeys) + L"\\40C3", L"Name",
                                   RegistryValue::string(L"Mine")));
    ASSERT_TRUE(write_default_hardware_button_keys());
    EXPECT_EQ(*registry_sub_keys(RegistryRoot::LocalMachine, kKeys), std::vector<std::wstring>{L"40C3"});
    EXPECT_EQ(text(L"40C3", L"Name"), L"Mine");
}

TEST(HardwareButtonKeys, AFirstStartSavesTheStoreOnceForAllTenValues) {
    // Each save waits until the disk has it; one for every value made a first start on a busy disk
    // wait seconds.
    testing_support::TestHome home;
    ASSERT_TRUE(write_default_hardware_button_keys());
    std::ifstream lock(registry_store_path() + ".lock", std::ios::binary);
    uint64_t saves = 0;
    lock.read(reinterpret_cast<char*>(&saves), sizeof saves);
    EXPECT_EQ(saves, 1u);
}

}  // namespace
}  // namespace device
