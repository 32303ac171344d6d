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
#include <vector>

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

// The desktop's defaults: the command is a desktop id, the icon always empty. A type with two MIME
// types keeps a handler for each: the command is one id when both have the same, else the two ids
// joined by ";" in the order of `mime_types` (an empty part: that MIME type had none).
//
// The program's own id: where the program is installed, the desktop entry installed with it
// ("tamberlivoxen.desktop", found where the desktop looks and running this very program), which is
// never written or removed; elsewhere (a build tree, a copied folder) an entry of its own under an id
// of its own ("tamberlivoxen-" + the program path's hash), written into the user's applications folder
// with a mark, and removed with the last type. A file there without the mark is never changed.
class DesktopAssociationStore : public AssociationStore {
  public:
    static constexpr const wchar_t* kInstalledId = L"tamberlivoxen.desktop";
    // The key that marks the entries this program wrote.
    static constexpr const char* kWrittenMark = "X-Tamberlivoxen-Associations";
    std::wstring own_command() const override { return own_desktop_id(); }
    std::wstring own_icon() const override { return std::wstring(); }
    bool read(const FileTypeRow& type, std::wstring& command, std::wstring& icon) override;
    bool write(const FileTypeRow& type, const std::wstring& command, const std::wstring& icon) override;
    bool remove(const FileTypeRow& type) override;
    // Holding no type, the program's own entry goes too: it would still offer the program as an opener
    // of every type it names.
    void finish(bool holds_any) override;

    static std::wstring own_desktop_id();
    // The MIME types of an extension, the first one the one that is read.
    static std::vector<std::wstring> mime_types(const std::wstring& extension);
    // Every MIME type of the five, as a desktop entry's MimeType value ("audio/x-wav;...;").
    static std::string mime_type_list();
    // The program's own entry: runs the program file with the file to open. Empty when the program's
    // path cannot stand in an entry (control characters, bytes that are not UTF-8).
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
