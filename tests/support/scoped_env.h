/*
 * Records a variable's state before each change and undoes the changes in reverse when the object
 * goes. The environment belongs to the whole process, so code running meanwhile sees the new
 * values too.
 */
#pragma once
// Sets environment variables for one scope and puts the old values back.
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }
    ~ScopedEnv() {
        // Newest first matters when a name is changed twice: unset, then "1", then "2" goes back
        // to "1" and then to unset. Oldest first would leave "1".
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
    }

  private:
    // Must run before the change; the old text is copied because setenv may invalidate the pointer
    // from getenv.
    void remember(const char* name) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old != nullptr, old ? old : ""});
    }
    struct Saved {
        std::string name;
        // Tells a variable that was unset from one set to an empty text.
        bool had;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace testing_support
