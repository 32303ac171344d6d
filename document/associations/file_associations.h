#pragma once
// The five file types the program can open as the desktop's default (wav, mp3, m3u, ogg, wma), taken and
// given back. For each type the settings keep the handler the type had before the program took it
// (`associate_*_cmd`, `associate_*_icon`): not empty exactly while the program holds the type. Turning
// a type on saves the current handler and installs ours (only when ours is not already in place, so a
// start writes nothing unless another program took the type); turning it off puts the saved handler
// back, or removes ours when the type had none (kept as `kNoPreviousHandler`). The saved values change
// only when the write went through.
//
// The handlers live behind an `AssociationStore`: the desktop's (mimeapps.list and our desktop entry,
// the default) or the emulated registry's file classes. UI thread only.
#include <string>

#include "document/settings/user_settings.h"

// Saved in place of a previous handler when the type had none.
inline constexpr const wchar_t* kNoPreviousHandler = L"<none>";

struct FileTypeRow {
    const wchar_t* extension;
    const wchar_t* class_name;
    const wchar_t* description;
};

class AssociationStore {
  public:
    virtual ~AssociationStore() = default;
    // The program's own command and icon as this store writes them.
    virtual std::wstring own_command() const = 0;
    virtual std::wstring own_icon() const = 0;
    // The handler the type has now; false when it has none.
    virtual bool read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) = 0;
    virtual bool write(const FileTypeRow& type, const std::wstring& command, const std::wstring& icon) = 0;
    // Drops whatever handler the type has (for a type that had none before the program).
    virtual bool remove(const FileTypeRow& type) = 0;
    // After a pass over the five types: whether the program still holds any of them.
    virtual void finish(bool holds_any) { (void)holds_any; }
};

// The desktop's defaults: the command is a desktop id ("tamberlivoxen.desktop"), the icon always empty.
class DesktopAssociationStore : public AssociationStore {
  public:
    static constexpr const wchar_t* kDesktopId = L"tamberlivoxen.desktop";
    std::wstring own_command() const override { return kDesktopId; }
    std::wstring own_icon() const override { return std::wstring(); }
    bool read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) override;
    bool write(const FileTypeRow& type, const std::wstring& command, const std::wstring& icon) override;
    bool remove(const FileTypeRow& type) override;
    // Holding no type, the program's desktop entry goes too: it would still offer the program as an
    // opener of every type it names.
    void finish(bool holds_any) override;
    // The MIME types of an extension, the first one the one that is read.
    static std::vector<std::wstring> mime_types(const std::wstring& extension);
    // The program's desktop entry: runs the program file with the file to open.
    static std::string desktop_entry();
};

// The handheld's file classes under HKEY_CLASSES_ROOT in the emulated registry.
class RegistryAssociationStore : public AssociationStore {
  public:
    std::wstring own_command() const override;
    std::wstring own_icon() const override;
    bool read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) override;
    bool write(const FileTypeRow& type, const std::wstring& command, const std::wstring& icon) override;
    bool remove(const FileTypeRow& type) override;
};

// The store `associate_file_types` uses (the desktop's unless set); none restores that default.
void set_association_store(AssociationStore* store);
AssociationStore& association_store();

// Takes (true) or gives back (false) each type, in the order wav, mp3, m3u, ogg, wma, updating the
// saved handlers in the settings.
void associate_file_types(UserSettings& settings, bool wav, bool mp3, bool m3u, bool ogg, bool wma);
void associate_file_type(AssociationStore& store, bool on, const FileTypeRow& type,
                         std::wstring& saved_command, std::wstring& saved_icon);
