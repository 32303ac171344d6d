/*
 * Finds infrared devices that offer OBEX, opens a session with one and sends it a file packet by
 * packet, waiting for an answer to each. The calls build on each other: discover() opens the
 * socket and fills the device list, connect() takes an index into that list and learns the packet
 * size and connection id, and put() shapes its packets by them. A failure clears the ok flag, and
 * the later steps then refuse until discover() sets it again. The lock covers the progress value
 * and the handover of the socket between discover() and a cancel() from another thread.
 */
#include "explorer/beam/irda_connector.h"

#include <algorithm>
#include <cerrno>

#include "foundation/file.h"
#include "foundation/lock.h"
#include "foundation/log.h"
#include "foundation/path_text.h"
#include "foundation/sleep.h"
#include "foundation/text_conversion.h"

namespace {

constexpr uint8_t op_connect = 0x80;
constexpr uint8_t op_put = 0x02;
constexpr uint8_t final_bit = 0x80;
constexpr uint8_t code_continue = 0x90;
constexpr uint8_t code_success = 0xA0;
constexpr uint8_t header_name = 0x01;
constexpr uint8_t header_length = 0xC3;
constexpr uint8_t header_body = 0x48;
constexpr uint8_t header_end_of_body = 0x49;
constexpr uint8_t header_connection_id = 0xCB;
constexpr uint8_t obex_version = 0x10;
constexpr size_t connect_fixed_size = 7;

// Overwrites two existing bytes, high byte first (0x1234 becomes 12 34), so `out` must already
// reach at + 1. Bits above the low 16 are dropped; callers keep values within 65535.
void put_u16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value >> 8);
    out[at + 1] = uint8_t(value);
}

void append_u16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void append_u32(std::vector<uint8_t>& out, uint32_t value) {
    append_u16(out, value >> 16);
    append_u16(out, value & 0xFFFF);
}

// The UTF-16 units of a wide text (wchar_t is 32-bit here: characters above the BMP become pairs).
std::vector<uint16_t> utf16_of(const std::wstring& text) {
    std::vector<uint16_t> units;
    for (const wchar_t c : text) {
        const uint32_t code = uint32_t(c);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // For U+1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its low ten
            // bits 0x200 give 0xDE00.
            units.push_back(uint16_t(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(uint16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(uint16_t(code));
        }
    }
    return units;
}

// The Connection ID a CONNECT answer may carry among its headers (after the 7 fixed bytes).
bool find_connection_id(const std::vector<uint8_t>& headers, uint8_t (&id)[4]) {
    // Walks header by header until the id turns up; when it is absent or a header is malformed,
    // the result is false and `id` is untouched.
    size_t at = 0;
    while (at < headers.size()) {
        const uint8_t header = headers[at];
        size_t size = 0;
        // The top two bits of a header's id tell its layout. 0x01 and 0x48 (values 0 and 1) are
        // followed by a two-byte length that counts the three header bytes too; 0xCB (value 3) is
        // one id byte and four of data, hence 5.
        switch (header >> 6) {
            case 0:
            case 1:
                if (at + 3 > headers.size()) {
                    return false;
                }
                size = (size_t(headers[at + 1]) << 8) | headers[at + 2];
                break;
            case 2:
                size = 2;
                break;
            default:
                size = 5;
                break;
        }
        // A stated length of 0 would leave `at` where it is and loop for ever; a size past the end
        // would read outside the vector.
        if (size < 2 || at + size > headers.size()) {
            return false;
        }
        if (header == header_connection_id) {
            std::copy(headers.begin() + long(at) + 1, headers.begin() + long(at) + 5, id);
            return true;
        }
        at += size;
    }
    return false;
}

}  // namespace

IrdaConnector::IrdaConnector(std::string peer_folder) : m_peer_folder(std::move(peer_folder)) {}

IrdaConnector::~IrdaConnector() = default;

std::vector<uint8_t> IrdaConnector::connect_request() {
    // The length field counts the whole packet, itself included: 7 bytes, as no optional headers
    // follow. The last two bytes tell the peer the largest packet accepted here.
    std::vector<uint8_t> packet = {op_connect, 0, 0, obex_version, 0x00, 0, 0};
    put_u16(packet, 1, connect_fixed_size);
    put_u16(packet, 5, default_max_packet);
    return packet;
}

std::vector<uint8_t> IrdaConnector::put_front(const std::wstring& name, uint32_t size,
                                              const uint8_t* connection_id) {
    const std::vector<uint16_t> units = utf16_of(name);
    // One id byte, two of length and two for the closing zero make 5, plus two per unit: "a.txt"
    // takes 15. A name too long for the 16-bit length yields an empty vector, which put() reports
    // as an error.
    const size_t name_header = 5 + 2 * units.size();
    if (name_header > 0xFFFF) {
        return {};
    }
    // The opcode and packet length stay zero here; put() fills them in for each packet, as it
    // reuses one front for the whole file.
    std::vector<uint8_t> front = {0, 0, 0};
    if (connection_id != nullptr) {
        front.push_back(header_connection_id);
        front.insert(front.end(), connection_id, connection_id + 4);
    }
    front.push_back(header_name);
    append_u16(front, uint32_t(name_header));
    for (const uint16_t unit : units) {
        append_u16(front, unit);
    }
    append_u16(front, 0);
    front.push_back(header_length);
    append_u32(front, size);
    // The body header's id and length, also filled in per packet. They must stay last, since put()
    // finds them at front - 3.
    front.insert(front.end(), {0, 0, 0});
    return front;
}

void IrdaConnector::set_progress(double value) {
    // The worker writes the progress while the UI thread polls it.
    liba::Lock lock(m_lock);
    m_progress = value;
}

double IrdaConnector::get_progress() {
    liba::Lock lock(m_lock);
    return m_progress;
}

bool IrdaConnector::fail(const wchar_t* text, int code) {
    // After a cancel the ok flag is left as it was, so closing the form raises no error. Otherwise
    // `code` is an error number or the peer's answer code, and the false result lets callers
    // return this call directly.
    if (!is_cancelled()) {  // a cancelled operation ends without a word
        os::log() << text << code << L"\n";
        m_ok.store(false);
    }
    return false;
}

bool IrdaConnector::discover() {
    // A new search forgets an earlier failure, so a refresh can recover from it.
    m_ok.store(true);
    device::InfraredSocket* socket = nullptr;
    {
        // The flag is tested and the socket published under one lock: a cancel() either came
        // earlier and is seen here, or finds the new socket to cancel.
        liba::Lock lock(m_lock);
        if (is_cancelled()) {
            return false;
        }
        auto fresh = std::make_unique<device::InfraredSocket>(m_peer_folder);
        if (const int error = fresh->open()) {
            m_socket.reset();
            return fail(L"socket WSAGetLastError() ", error);
        }
        m_socket = std::move(fresh);
        socket = m_socket.get();
    }
    std::vector<device::InfraredDevice> found;
    for (int i = 0; i < enumeration_tries; ++i) {
        set_progress(i * 0.1);
        if (is_cancelled()) {
            return false;
        }
        if (const int error = socket->enumerate(found)) {
            set_progress(0.0);
            return fail(L"getsockopt WSAGetLastError() ", error);
        }
        // Finding nobody in all the tries is not a failure; the search then succeeds with an empty
        // list.
        if (!found.empty()) {
            break;
        }
        if (i + 1 < enumeration_tries) {
            liba::sleep(enumeration_pause_ms);
        }
    }
    m_devices.clear();
    for (const device::InfraredDevice& entry : found) {
        if (is_cancelled()) {
            return false;
        }
        // connect() needs this selector beside the device id to reach the OBEX service on that
        // device.
        int32_t selector = 0;
        if (const int error = socket->ias_query(entry.device_id, "OBEX", "IrDA:TinyTP:LsapSel", selector)) {
            // One device without the service must not hide the others: log it and go on.
            os::log() << L"getsockopt1 WSAGetLastError() " << error << L"\n";
            continue;
        }
        std::wstring name;
        liba::ansi_text_to_wstring(name, entry.name.data(), entry.name.data() + entry.name.size());
        m_devices.push_back({entry.device_id, selector, name});
    }
    set_progress(1.0);
    return true;
}

bool IrdaConnector::read_response(uint8_t& code, std::vector<uint8_t>& rest, const wchar_t* text) {
    uint8_t head[3] = {};
    if (const int error = m_socket->recv_exact(head, sizeof head)) {
        return fail(text, error);
    }
    code = head[0];
    // The length counts the three bytes already read: an answer of A0 00 07 leaves four bytes to
    // fetch. Anything below 3 would wrap round in the subtraction and ask for a huge buffer.
    const size_t length = (size_t(head[1]) << 8) | head[2];
    if (length < 3) {
        return fail(text, EPROTO);
    }
    rest.resize(length - 3);
    if (!rest.empty()) {
        if (const int error = m_socket->recv_exact(rest.data(), rest.size())) {
            return fail(text, error);
        }
    }
    return true;
}

bool IrdaConnector::connect(int device_index) {
    // Returns without logging, since the failure that cleared the flag has been logged already.
    if (is_cancelled() || !is_ok()) {
        return false;
    }
    if (!m_socket || device_index < 0 || size_t(device_index) >= m_devices.size()) {
        return fail(L"connect WSAGetLastError() ", ENODEV);
    }
    const IrdaDevice& target = m_devices[size_t(device_index)];
    int error = 0;
    bool connected = false;
    for (int a = 0; a < connect_attempts && !connected; ++a) {
        set_progress(a * 0.1);
        if (is_cancelled()) {
            return false;
        }
        error = m_socket->connect(target.device_id, target.selector);
        connected = error == 0;
        // A cancelled attempt is neither retried nor counted as a failure.
        if (error == ECANCELED) {
            return false;
        }
    }
    if (!connected) {
        set_progress(0.0);
        return fail(L"connect WSAGetLastError() ", error);
    }
    const std::vector<uint8_t> request = connect_request();
    if ((error = m_socket->send_all(request.data(), request.size())) != 0) {
        set_progress(0.0);
        return fail(L"send WSAGetLastError() ", error);
    }
    if (is_cancelled()) {
        return false;
    }
    uint8_t code = 0;
    std::vector<uint8_t> rest;
    if (!read_response(code, rest, L"recv WSAGetLastError() ")) {
        set_progress(0.0);
        return false;
    }
    // A usable answer has four more fixed bytes after its head, the last two being the peer's
    // packet limit; optional headers start at index 4.
    if (code != code_success || rest.size() < 4) {
        set_progress(0.0);
        return fail(L"recv WSAGetLastError() ", code);
    }
    const uint16_t offered = uint16_t((rest[2] << 8) | rest[3]);
    // The peer can lower the limit but not raise it: bytes 04 00 offer 1024, used only if that is
    // below the default.
    m_max_packet = std::min(offered, default_max_packet);
    // Set anew on each connect, so an answer without an id makes put() leave that header out.
    m_has_connection_id =
        find_connection_id(std::vector<uint8_t>(rest.begin() + 4, rest.end()), m_connection_id);
    set_progress(1.0);
    return true;
}

bool IrdaConnector::put(const std::wstring& path) {
    os::File file(path, 0);
    if (file.has_error()) {
        // Sending an empty object in its place would report a beam that never happened.
        return fail(L"open WSAGetLastError() ", ENOENT);
    }
    if (!m_socket || !is_ok()) {
        return fail(L"send WSAGetLastError() ", ENOTCONN);
    }
    const int64_t size = file.size();
    if (size < 0 || size > int64_t(UINT32_MAX)) {
        return fail(L"send WSAGetLastError() ", EFBIG);  // the Length header holds 32 bits
    }
    std::vector<uint8_t> packet =
        put_front(file_name_of(path), uint32_t(size), m_has_connection_id ? m_connection_id : nullptr);
    const size_t front = packet.size();
    // The number of file bytes that fit beside the front in one packet.
    const int room = packet.empty() ? 0 : chunk_room(m_max_packet, front);
    if (room < 1) {
        return fail(L"send WSAGetLastError() ", EMSGSIZE);  // no room for data: would never progress
    }
    // The buffer is sized once for a full packet; a shorter last chunk just sends fewer bytes of
    // it.
    packet.resize(front + size_t(room));
    for (;;) {
        if (is_cancelled()) {
            return false;
        }
        const int64_t remaining = size - file.position();
        const int chunk = int(std::min<int64_t>(remaining, room));
        // The size was announced up front, so a file that has shrunk since fails here, and bytes
        // added later are not sent.
        if (chunk > 0 && file.read(packet.data() + front, chunk) != chunk) {
            return fail(L"send WSAGetLastError() ", EIO);
        }
        // Decided after the read, so the packet with the final bytes is itself the last one: 2500
        // bytes with room for 1000 go as 1000, 1000 and 500, and 2000 bytes as two packets. An
        // empty file still sends one packet, with no data.
        const bool last = file.position() >= size;
        set_progress(size == 0 ? 1.0 : double(file.position()) / double(size));
        const size_t length = front + size_t(chunk);
        packet[0] = last ? uint8_t(op_put | final_bit) : op_put;
        put_u16(packet, 1, uint32_t(length));
        packet[front - 3] = last ? header_end_of_body : header_body;
        // The body length includes its own three header bytes: a chunk of 500 is written as 503.
        put_u16(packet, front - 2, uint32_t(chunk + 3));
        if (const int error = m_socket->send_all(packet.data(), length)) {
            return fail(L"send WSAGetLastError() ", error);
        }
        uint8_t code = 0;
        std::vector<uint8_t> rest;
        if (!read_response(code, rest, L"recv1 WSAGetLastError() ")) {
            return false;
        }
        // Each packet must be answered before the next is sent: "continue" while data remains,
        // "success" after the last. A success that comes early counts as a refusal too.
        if (code != (last ? code_success : code_continue)) {
            return fail(L"recv1 WSAGetLastError() ", code);  // refused: Forbidden, Too Large, ...
        }
        if (last) {
            break;
        }
    }
    set_progress(1.0);
    return true;
}

void IrdaConnector::cancel() {
    liba::Lock lock(m_lock);
    // Only the first call reaches the socket. discover() does not clear the flag, so a cancelled
    // connector stays cancelled.
    if (m_cancelled.exchange(true)) {
        return;
    }
    if (m_socket) {
        m_socket->cancel();
    }
}
