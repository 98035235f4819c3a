// Win32 comm API implementation of the serial-port layer.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "link/serial_port.h"

namespace tarvic {
namespace {

std::string last_error_text(const std::string& what, const std::string& device) {
    // GetLastError is read while the text is built, so this must be called before any other
    // Windows call can change the error.
    return what + " " + device + ": Windows error " + std::to_string(::GetLastError());
}

// COMMTIMEOUTS speak whole milliseconds; round up so that a short time-out still waits.
DWORD to_ms(port_duration t) {
    // t.count() is taken as seconds. Example: 0.25 gives 250 ms, 0.0004 gives ceil(0.4) = 1 ms,
    // and a negative time-out clamps to 0.
    return static_cast<DWORD>(std::max(0.0, std::ceil(t.count() * 1000.0)));
}

class win32_serial_port : public serial_port {
  public:
    win32_serial_port(std::string device, port_timeouts timeouts)
        : device_(std::move(device)), timeouts_(timeouts) {
        std::string path = device_.rfind("\\\\.\\", 0) == 0 ? device_ : "\\\\.\\" + device_;
        // Share mode 0 opens the port exclusively: a port that another program holds fails.
        handle_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw_open_failure();
        // The current settings are read first, so only the baud rate, 8 data bits, no parity, one
        // stop bit and binary mode change; every other field keeps its value.
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ::GetCommState(handle_, &dcb);
        dcb.BaudRate = CBR_115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        ::SetCommState(handle_, &dcb);
        apply_timeouts();
    }
    ~win32_serial_port() override { close(); }

    void close() override {
        if (handle_ == INVALID_HANDLE_VALUE)
            return;
        ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    bool is_open() const override { return handle_ != INVALID_HANDLE_VALUE; }
    std::string name() const override { return device_; }

    std::vector<std::uint8_t> read(std::size_t n) override {
        require_open();
        // ReadFile follows the COMMTIMEOUTS set by apply_timeouts. The buffer is sized for n and
        // cut to what arrived, so a time-out returns fewer bytes, possibly none.
        std::vector<std::uint8_t> out(n);
        DWORD got = 0;
        if (!::ReadFile(handle_, out.data(), static_cast<DWORD>(n), &got, nullptr)) {
            throw port_error(last_error_text("read failed on", device_));
        }
        out.resize(got);
        return out;
    }

    std::size_t write(std::span<const std::uint8_t> bytes) override {
        require_open();
        DWORD put = 0;
        if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
            throw port_error(last_error_text("write failed on", device_));
        }
        // Fewer bytes than asked means WriteTotalTimeoutConstant ran out; the bytes already sent
        // stay sent.
        if (put < bytes.size())
            throw write_timeout_error("Write timeout on " + device_);
        return put;
    }

    std::size_t bytes_waiting() override {
        require_open();
        COMSTAT stat{};
        DWORD errors = 0;
        // ClearCommError also clears the port's error flags as it reports the queue; cbInQue is
        // the byte count waiting in the input queue.
        if (!::ClearCommError(handle_, &errors, &stat))
            throw port_error(last_error_text("could not query", device_));
        return stat.cbInQue;
    }

    port_timeout read_timeout() const override { return timeouts_.read; }
    void set_read_timeout(port_timeout t) override {
        timeouts_.read = t;
        apply_timeouts();
    }
    port_timeout write_timeout() const override { return timeouts_.write; }
    void set_write_timeout(port_timeout t) override {
        timeouts_.write = t;
        apply_timeouts();
    }

  private:
    // Windows refuses a port that another program holds as "access denied".
    [[noreturn]] void throw_open_failure() const {
        // The error code is captured before the message is built.
        const DWORD err = ::GetLastError();
        const std::string text = last_error_text("could not open port", device_);
        if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION)
            throw port_busy(device_, text);
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            throw no_such_port(device_, text);
        throw port_error(text);
    }

    void require_open() const {
        if (handle_ == INVALID_HANDLE_VALUE)
            throw port_error("port " + device_ + " is not open");
    }

    // A total read time-out waits for all n bytes at most that long; none means blocking.
    void apply_timeouts() {
        // Does nothing while closed; the setters may call it at any time, and the constructor
        // calls it once the handle is open.
        if (handle_ == INVALID_HANDLE_VALUE)
            return;
        COMMTIMEOUTS ct{};
        // With no read time-out every read field stays 0, which makes ReadFile wait until all n
        // bytes arrive. With a time-out above 0 ms, the interval stays 0 and ReadFile waits up to
        // ms in total.
        if (timeouts_.read) {
            DWORD ms = to_ms(*timeouts_.read);
            if (ms == 0)
                ct.ReadIntervalTimeout = MAXDWORD;  // return at once with what is there
            ct.ReadTotalTimeoutConstant = ms;
        }
        // A write time-out is raised to at least 1 ms, because a zero WriteTotalTimeoutConstant
        // means no limit. No write time-out leaves it 0.
        if (timeouts_.write)
            ct.WriteTotalTimeoutConstant = std::max<DWORD>(1, to_ms(*timeouts_.write));
        ::SetCommTimeouts(handle_, &ct);
    }

    std::string device_;
    port_timeouts timeouts_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

// Opens and configures in the constructor, so open failures surface here as port_busy,
// no_such_port or port_error.
std::unique_ptr<serial_port> open_native_port(const std::string& device, port_timeouts timeouts) {
    return std::make_unique<win32_serial_port>(device, timeouts);
}

}  // namespace tarvic
