// The beam form over the real infrared port, against scripted OBEX peers in a folder of the test's own:
// the search with and without devices, Refresh, a successful and a refused beam, and closing mid-transfer.
#include "explorer/beam/beam_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/explorer/beam/obex_test_peer.h"
#include "tests/explorer/file_operations/explorer_forms_fixture.h"

namespace {

using namespace explorer_testing;
using Clock = std::chrono::steady_clock;

// The sockets that stand for devices and the file being beamed are kept in separate folders. Both
// are fixture members, so they outlive the forms and peers a test creates as locals.
class BeamFormTest : public ExplorerForms {
  protected:
    // Byte i is i * 13 cut to 8 bits, the rule expected_bytes repeats, so the received data can be
    // checked without reading the file back. The path is widened character by character, which is
    // enough for the ASCII names used here.
    std::wstring make_file(size_t size) {
        const std::string path = files.path + "/song.wav";
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) {
            out.put(char(i * 13));
        }
        return std::wstring(path.begin(), path.end());
    }
    static std::vector<uint8_t> expected_bytes(size_t size) {
        std::vector<uint8_t> out(size);
        for (size_t i = 0; i < size; ++i) {
            out[i] = uint8_t(i * 13);
        }
        return out;
    }
    // An empty list gives an empty string, so the waits can poll this at any moment without
    // indexing past the end.
    static std::wstring first_row(BeamForm& form) {
        return form.device_list().items().empty() ? L"" : form.device_list().items()[0];
    }

    PeerFolder peers;
    PeerFolder files;
};

TEST_F(BeamFormTest, NoDeviceShowsNoDevicesAfterTheSearchWithBeamDisabled) {
    // No beam is started in this test, so the path only supplies the file name shown in the form.
    BeamForm form(nullptr, m_properties.get(), L"/music/take 1.wav", peers.path);
    EXPECT_EQ(frame_text(form, L"frmFileName"), L"take 1.wav");
    EXPECT_EQ(first_row(form), L"Searching...");
    const auto start = Clock::now();
    Clock::duration took{};
    script({wait_until([&] { return first_row(form) == L"No devices found"; },
                       [&] {
                           took = Clock::now() - start;
                           EXPECT_FALSE(form.beam_button().is_enabled());
                           EXPECT_TRUE(form.refresh_button().is_enabled());
                           EXPECT_EQ(form.state(), BeamForm::search_done);
                           shoot("explorer-Beam-NoDevices-480x640");
                           tap(form, L"btnOk");
                       })});
    form.run_modal();
    // Ten tries have nine pauses between them, 1800 ms in all; the bound leaves 100 ms of slack
    // because the clock is read only after the form was built.
    EXPECT_GE(took, std::chrono::milliseconds(1700));  // 10 tries 200 ms apart
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST_F(BeamFormTest, FirstDeviceIsChosenRefreshReplacesTheListAndTheFileArrives) {
    const std::wstring path = make_file(5000);
    // Held by pointer so that this peer can be destroyed in the middle of the test while Tablet
    // stays.
    auto phone = std::make_unique<ObexTestPeer>(peers.path, "Phone", ObexPeerScript{});
    ObexTestPeer tablet(peers.path, "Tablet", ObexPeerScript{});
    BeamForm form(nullptr, m_properties.get(), path, peers.path);
    script({wait_until(
                [&] { return form.state() == BeamForm::list_shown; },
                [&] {
                    EXPECT_EQ(form.device_list().items(), (std::vector<std::wstring>{L"Phone", L"Tablet"}));
                    EXPECT_EQ(form.device_list().get_current_row(), 0);
                    EXPECT_TRUE(form.beam_button().is_enabled());
                    phone.reset();
                    // Destroying the peer closes its socket but leaves the socket's file in the
                    // folder, so the file has to go as well before the new search.
                    std::filesystem::remove(peers.path + "/Phone");
                    // The next step waits for list_shown again, so the state must have left it by
                    // the time this call returns; otherwise that step would run against the old
                    // list.
                    form.on_click(&form.refresh_button(), {});  // direct, to see the search start
                    EXPECT_EQ(first_row(form), L"Searching...");
                    EXPECT_FALSE(form.beam_button().is_enabled());
                }),
            wait_until([&] { return form.state() == BeamForm::list_shown; },
                       [&] {
                           EXPECT_EQ(form.device_list().items(), (std::vector<std::wstring>{L"Tablet"}));
                           shoot("explorer-Beam-Devices-480x640");
                           tap(form, L"btnBeam");
                       })});
    // No step taps btnOk, so a return from here means the form closed by itself once the transfer
    // was over.
    form.run_modal();
    EXPECT_EQ(form.state(), BeamForm::done);
    EXPECT_EQ(form.error_forms_shown(), 0);
    // The name song.wav makes a front of 32 bytes, leaving 2016 per packet: 5000 bytes travel as
    // 2016, 2016 and 968, and body() joins them again.
    EXPECT_EQ(tablet.body(), expected_bytes(5000));
}

TEST_F(BeamFormTest, ARefusedBeamShowsTheErrorFormOnceThenCloses) {
    ObexPeerScript script_of_peer;
    // CONNECT is still accepted; the first PUT, which already holds all 100 bytes, is answered
    // with the default refuse_code 0xC3.
    script_of_peer.refuse_put_number = 0;
    ObexTestPeer peer(peers.path, "Phone", script_of_peer);
    BeamForm form(nullptr, m_properties.get(), make_file(100), peers.path);
    script({wait_until([&] { return form.state() == BeamForm::list_shown; }, [&] { tap(form, L"btnBeam"); }),
            wait_until(
                [&] { return skinner::Form::get_modal_form() != &form && skinner::Form::get_modal_form(); },
                [&] {
                    // The wait ends only when the modal form is neither null nor the beam form, so
                    // this is the error form on top of it.
                    skinner::Form* error = skinner::Form::get_modal_form();
                    EXPECT_EQ(frame_text(*error, L"frmCaption"), L"Send failed");
                    EXPECT_EQ(frame_text(*error, L"frmMessage"), L"The file could not be sent.");
                    shoot("explorer-Beam-Failed-480x640");
                    tap(*error, L"btnClose");
                })});
    form.run_modal();
    EXPECT_EQ(form.error_forms_shown(), 1);
    EXPECT_FALSE(form.is_running());
}

TEST_F(BeamFormTest, ClosingDuringATransferCancelsAndJoins) {
    ObexPeerScript script_of_peer;
    // The peer accepts CONNECT and reads the first PUT but never answers it, which holds the form
    // in the sending state until it is closed.
    script_of_peer.stall_puts = true;
    ObexTestPeer peer(peers.path, "Phone", script_of_peer);
    BeamForm form(nullptr, m_properties.get(), make_file(100000), peers.path);
    Clock::time_point closed_at{};
    script({wait_until([&] { return form.state() == BeamForm::list_shown; }, [&] { tap(form, L"btnBeam"); }),
            wait_until([&] { return form.state() == BeamForm::sending; },
                       [&] {
                           closed_at = Clock::now();
                           tap(form, L"btnOk");
                       })});
    form.run_modal();
    // Finishing well below that timeout shows that the cancel ended the wait, not the timeout
    // running out.
    EXPECT_LT(Clock::now() - closed_at, std::chrono::seconds(5));  // the I/O timeout is 10 s
    EXPECT_FALSE(form.is_running());
    EXPECT_EQ(form.error_forms_shown(), 0);
}

}  // namespace
