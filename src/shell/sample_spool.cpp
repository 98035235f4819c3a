#include "shell/sample_spool.h"

#include <QDir>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tarvic {

namespace {

// A sample on disk: its length in bytes, then the elapsed seconds, then per value a kind byte
// and its bytes (a whole number or real in 8 bytes, a text as its length and its bytes). The
// file is read back by the process that wrote it, so numbers keep the machine's byte order.
enum class kind : char { absent, whole, real, text };

template <typename T>
void put_raw(std::string& out, T number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    out.append(bytes, sizeof number);
}

void put_text(std::string& out, const std::string& text) {
    out += static_cast<char>(kind::text);
    put_raw(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

void put(std::string& out, const value& v) {
    if (v.is_whole()) {
        out += static_cast<char>(kind::whole);
        put_raw(out, v.whole());
    } else if (v.is_real()) {
        out += static_cast<char>(kind::real);
        put_raw(out, v.real());
    } else if (v.is_absent()) {
        out += static_cast<char>(kind::absent);
    } else if (v.is_text()) {
        put_text(out, v.text());
    } else {
        put_text(out, to_text(v));
    }
}

// A record shorter than its contents: the spool file was damaged.
struct damaged_record {};

// Reads a record's bytes in order.
class record_reader {
  public:
    explicit record_reader(const std::string& bytes) : bytes_(bytes) {}

    template <typename T>
    T raw() {
        T number{};
        std::memcpy(&number, take(sizeof number), sizeof number);
        return number;
    }

    value next() {
        switch (static_cast<kind>(*take(1))) {
            case kind::whole:
                return value(raw<std::int64_t>());
            case kind::real:
                return value(raw<double>());
            case kind::text: {
                const auto length = raw<std::uint32_t>();
                return value(std::string(take(length), length));
            }
            case kind::absent:
                break;
        }
        return value();
    }

  private:
    const char* take(std::size_t n) {
        if (bytes_.size() - at_ < n) {
            throw damaged_record();
        }
        const char* start = bytes_.data() + at_;
        at_ += n;
        return start;
    }

    const std::string& bytes_;
    std::size_t at_ = 0;
};

}  // namespace

sample_spool::sample_spool(std::size_t field_count, const QString& folder)
    : field_count_(field_count), file_(QDir(folder).filePath("tarvic_log_samples_XXXXXX")) {
    if (!file_.open()) {
        fail("create " + file_.fileTemplate());
    }
    // Asking for the name gives the file one in the folder (it may start unnamed), where it can
    // be seen while the run goes on.
    file_.fileName();
}

void sample_spool::append(double elapsed, const std::vector<value>& values) {
    record_.clear();
    put_raw(record_, elapsed);
    for (std::size_t i = 0; i < field_count_; ++i) {
        put(record_, i < values.size() ? values[i] : value());
    }
    const auto length = static_cast<std::uint32_t>(record_.size());
    if (file_.write(reinterpret_cast<const char*>(&length), sizeof length) != sizeof length ||
        file_.write(record_.data(), length) != length) {
        fail("write to " + file_.fileName());
    }
    ++count_;
}

void sample_spool::for_each(const visitor& visit) {
    if (!file_.flush() || !file_.seek(0)) {
        fail("read back " + file_.fileName());
    }
    std::vector<value> values(field_count_);
    std::string bytes;
    for (std::size_t number = 1; number <= count_; ++number) {
        std::uint32_t length = 0;
        if (file_.read(reinterpret_cast<char*>(&length), sizeof length) != sizeof length) {
            fail("read back " + file_.fileName());
        }
        bytes.resize(length);
        if (file_.read(bytes.data(), length) != length) {
            fail("read back " + file_.fileName());
        }
        double elapsed = 0;
        try {
            record_reader record(bytes);
            elapsed = record.raw<double>();
            for (auto& v : values) {
                v = record.next();
            }
        } catch (const damaged_record&) {
            fail("read back " + file_.fileName());
        }
        visit(number, elapsed, values);
    }
}

void sample_spool::fail(const QString& what) const {
    throw std::runtime_error(
        QString("Cannot %1 (the run's samples): %2").arg(what, file_.errorString()).toStdString());
}

}  // namespace tarvic
