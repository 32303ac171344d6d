#include "document/settings/hardware_keys_count.h"

#include "foundation/registry.h"

int hardware_keys_count() {
    return static_cast<int>(
        os::registry_list_subkeys(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys").size());
}
