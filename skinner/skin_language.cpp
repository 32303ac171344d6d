/*
 * Holds one process-wide loader for language files and passes each path to it; while none is
 * installed, every load gives null, which callers must expect.
 */
#include "skinner/skin_language.h"

namespace skinner {

namespace {

SkinLanguageLoader& installed_loader() {
    static SkinLanguageLoader loader;
    return loader;
}

}  // namespace

SkinLanguageLoader set_skin_language_loader(SkinLanguageLoader loader) {
    SkinLanguageLoader old = std::move(installed_loader());
    installed_loader() = std::move(loader);
    return old;
}

std::unique_ptr<SkinLanguage> load_skin_language(const std::wstring& path) {
    if (installed_loader()) {
        return installed_loader()(path);
    }
    return nullptr;
}

}  // namespace skinner
