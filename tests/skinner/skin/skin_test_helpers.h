#pragma once
// Helpers of the skin property tests: loading a skin built from source, catching reports and log lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "tests/support/test_skin.h"

namespace skinner::testing {

struct Report {
    std::wstring message;
    std::string place;
};

// While alive, reports throw `Report` and log text is collected.
class SkinReportCapture {
  public:
    SkinReportCapture()
        : m_reporter([](std::wstring_view place, std::wstring_view message) {
              throw Report{std::wstring(message), device::encode_ansi(place)};
          }),
          m_sink([this](std::wstring_view text) { m_log += text; }) {}
    const std::wstring& log() const { return m_log; }
    void clear_log() { m_log.clear(); }

  private:
    ScopedFatalReporter m_reporter;
    ScopedSkinLogSink m_sink;
    std::wstring m_log;
};

// The report a call makes; fails the test when it makes none.
inline Report report_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const Report& report) {
        return report;
    }
    ADD_FAILURE() << "no report";
    return {};
}

// A skin from source, packed into an archive with one empty file per picture of `pictures`.
inline std::unique_ptr<PropertiesImpl> load_test_skin(const std::string& source, ScreenSize screen,
                                                      ScreenSize workarea = {240, 268},
                                                      const std::vector<std::string>& pictures = {}) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const std::string& name : pictures) {
        entries.push_back({name + ".gif", {0x47, 0x49, 0x46}});
    }
    const auto file =
        testing_support::pack_test_skin(testing_support::compile_test_skin(source), "Test.skin", entries);
    PropertiesImplOptions options;
    options.workarea = workarea;
    return std::make_unique<PropertiesImpl>(
        PropertiesImpl::from_file_bytes(L"/skins/Test.skin", file, screen, options));
}

}  // namespace skinner::testing
