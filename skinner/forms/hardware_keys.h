#pragma once
// The hardware buttons on the case of the handheld, taken over by a form: the list of buttons from the
// shell's registry entries (device/shell/hardware_button_keys.h), a command text per button, and the
// buttons that have a command captured as hot keys of the form's window while it is active. A press of
// a captured button becomes the form's command notification.
//
// Only buttons that get a command are taken from the shell; the others keep starting their programs.
// A button is given back to the shell when its command is cleared (at the next capture), on release
// while inactive (with the unmap flag), and when the keys object or the window goes, so the device's
// buttons work again after the program ends.
//
// Icons: the drawing layer has no icons, so every key's small icon is none.
// UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "skinner/forms/control_subclass.h"

namespace skinner {

class Form;

struct HardwareKey {
    std::wstring display_name;  // the "Name" value, empty when missing
    void* icon = nullptr;       // small icon; always none here (no icons in the drawing layer)
    std::wstring command;       // empty: the key is not captured
    int virtual_key = 0;
};

// The virtual key a registry sub-key name stands for: its last two characters read as hex digits, each
// character that is no hex digit counting 0; a name shorter than two characters gives 0.
int hardware_key_virtual_key(const std::wstring& sub_key_name);

class HardwareKeysImpl : public ControlSubclass {
  public:
    explicit HardwareKeysImpl(Form* form);
    ~HardwareKeysImpl() override;  // releases every captured key

    const std::vector<HardwareKey>& get_keys() const { return m_keys; }
    void set_command(int index, const std::wstring& command);
    void set_unmap_when_inactive(bool unmap) { m_unmap_when_inactive = unmap; }
    void capture();
    void release();

    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;

  private:
    void load_keys();
    void release_key(const HardwareKey& key);

    bool m_unmap_when_inactive = false;
    std::vector<HardwareKey> m_keys;
    Form* m_form = nullptr;
    bool m_has_unregister_func1 = false;
    std::vector<int> m_captured;  // virtual keys this object registered as hot keys
};

class HardwareKeys {
  public:
    explicit HardwareKeys(Form* form);
    ~HardwareKeys();
    HardwareKeys(const HardwareKeys&) = delete;
    HardwareKeys& operator=(const HardwareKeys&) = delete;

    const std::vector<HardwareKey>& get_keys() const;
    // An index outside the list is ignored.
    void set_command(int index, const std::wstring& command);
    void set_unmap_when_inactive(bool unmap);
    // The number of sub-keys of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys (0 when unreadable).
    static int count_keys();

  private:
    std::unique_ptr<HardwareKeysImpl> m_impl;
};

}  // namespace skinner
