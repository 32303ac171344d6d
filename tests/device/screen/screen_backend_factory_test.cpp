// The backend is chosen at run time: memory unless X11 is asked for (or a display is there) and opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen_backend_factory.h"

namespace device {
namespace {

// Holds one environment variable at a value, or unset for null, until the scope ends, then puts
// back what was there; the name is kept as a pointer and must outlive the object.
class Environment {
  public:
    Environment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

  private:
    const char* m_name;
    // A copy, since setenv and unsetenv may invalidate the pointer getenv gave; nullopt means the
    // variable was unset, which is not the same as set to "".
    std::optional<std::string> m_old;
};

TEST(ScreenBackendFactory, StaysInMemoryWithoutAWorkingDisplay) {
    struct Case {
        const char* backend;
        const char* display;
    };
    // An unknown name such as "teletype" ends in memory, and so does "x11" when display :4095 does
    // not open.
    const Case cases[] = {
        {"memory", nullptr}, {nullptr, nullptr}, {"teletype", nullptr}, {"x11", ":4095"}, {nullptr, ":4095"},
    };
    for (const Case& c : cases) {
        Environment backend("TAMBERLIVOXEN_DISPLAY_BACKEND", c.backend);
        Environment display("DISPLAY", c.display);
        const ChosenBackend chosen = make_screen_backend({240, 320});
        ASSERT_NE(chosen.backend, nullptr);
        EXPECT_NE(dynamic_cast<MemoryScreenBackend*>(chosen.backend.get()), nullptr)
            << (c.backend ? c.backend : "-");
        EXPECT_FALSE(chosen.interactive);
        EXPECT_EQ(chosen.backend->size(), (Size{240, 320}));
    }
}

}  // namespace
}  // namespace device
