#include "shell/sample_spool.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "browser/user_file.h"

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

// Copies the file at `from` to `to`, whole or not at all.
bool copy_whole(const QString& from, const QString& to) {
    QFile source(from);
    QSaveFile copy(to);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (QByteArray block; !(block = source.read(1 << 16)).isEmpty();) {
        if (copy.write(block) != block.size()) {
            return false;  // the unfinished copy goes with `copy`
        }
    }
    return source.error() == QFileDevice::NoError && commit_whole(copy);
}

// Moves the closed `file` to `target`: a rename within one file system; across file systems a
// copy, and the original is removed only once the copy holds every byte. QFile::rename copies
// too, but it can take a full disk's refusal for success, which would lose the samples.
void move_whole(QFile& file, const QString& target) {
    std::error_code failure;
    std::filesystem::rename(file.fileName().toStdU16String(), target.toStdU16String(), failure);
    if (!failure) {
        file.setFileName(target);
    } else if (copy_whole(file.fileName(), target) && file.remove()) {
        file.setFileName(target);
    }
}

// A record shorter than its contents: the spool file was damaged.
struct damaged_record {};

// Reads a record's bytes in order.
class record_reader {
  public:
    record_reader(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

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
        if (size_ - at_ < n) {
            throw damaged_record();
        }
        const char* start = bytes_ + at_;
        at_ += n;
        return start;
    }

    const char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

using record_length = std::uint32_t;

// The elapsed seconds of a record, its values into `values`.
double decode(const char* bytes, std::size_t size, std::vector<value>& values) {
    record_reader record(bytes, size);
    const double elapsed = record.raw<double>();
    for (auto& v : values) {
        v = record.next();
    }
    return elapsed;
}

// The whole records at the start of `bytes`, up to sample number `last`; returns how many bytes
// they take. A record whose contents are shorter than its fields throws damaged_record.
std::size_t visit_records(std::string_view bytes, std::size_t last,
                          const sample_spool::visitor& visit, std::vector<value>& values,
                          std::size_t& number) {
    std::size_t at = 0;
    record_length length = 0;
    while (number < last && bytes.size() - at >= sizeof length) {
        std::memcpy(&length, bytes.data() + at, sizeof length);
        if (bytes.size() - at - sizeof length < length) {
            break;
        }
        at += sizeof length;
        const double elapsed = decode(bytes.data() + at, length, values);
        at += length;
        visit(++number, elapsed, values);
    }
    return at;
}

// A new, empty file of a name of its own in the folder.
QString new_spool_file(const QString& folder) {
    QTemporaryFile made(QDir(folder).filePath("tarvic_log_samples_XXXXXX"));
    made.setAutoRemove(false);
    if (!made.open()) {
        throw sample_spool_error(QString("Cannot create %1 (the run's samples): %2")
                                     .arg(made.fileTemplate(), made.errorString())
                                     .toStdString());
    }
    return made.fileName();
}

}  // namespace

sample_spool::sample_spool(std::size_t field_count, const QString& folder)
    : sample_spool(field_count, std::make_unique<QFile>(new_spool_file(folder))) {}

// Unbuffered: the spool's own buffer is the only one, so a write the disk refuses is seen when
// the spool writes, with the system's reason.
sample_spool::sample_spool(std::size_t field_count, std::unique_ptr<QFile> file)
    : field_count_(field_count), file_(std::move(file)) {
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const QString reason = file_->errorString();
        file_->remove();
        throw sample_spool_error(QString("Cannot open %1 (the run's samples): %2")
                                     .arg(file_->fileName(), reason)
                                     .toStdString());
    }
}

sample_spool::~sample_spool() {
    if (!kept_) {
        file_->remove();
    }
}

void sample_spool::append(double elapsed, const std::vector<value>& values) {
    const std::size_t start = buffer_.size();
    put_raw(buffer_, record_length{0});  // the record's length, known at its end
    put_raw(buffer_, elapsed);
    for (std::size_t i = 0; i < field_count_; ++i) {
        put(buffer_, i < values.size() ? values[i] : value());
    }
    const auto length = static_cast<record_length>(buffer_.size() - start - sizeof(record_length));
    std::memcpy(buffer_.data() + start, &length, sizeof length);
    ++count_;
    if (buffer_.size() >= buffer_capacity) {
        flush();
    }
}

void sample_spool::flush() {
    if (buffer_.empty()) {
        return;
    }
    if (!file_->seek(bytes_on_disk_)) {
        fail("write to");
    }
    const auto size = static_cast<qint64>(buffer_.size());
    // A disk that fills part-way takes part of a write without a reason; the next write gives it.
    for (qint64 written = 0; written < size;) {
        const qint64 n = file_->write(buffer_.data() + written, size - written);
        if (n <= 0) {
            fail("write to");
        }
        written += n;
    }
    bytes_on_disk_ += size;
    count_on_disk_ = count_;
    buffer_.clear();
}

void sample_spool::for_each(const visitor& visit) {
    std::vector<value> values(field_count_);
    std::size_t number = 0;
    read_disk_part(visit, values, number);
    visit_records(buffer_, count_, visit, values, number);
}

// The file is read in large blocks: one read for many samples, not two for each.
void sample_spool::read_disk_part(const visitor& visit, std::vector<value>& values,
                                  std::size_t& number) {
    if (!file_->seek(0)) {
        fail("read back");
    }
    constexpr qint64 block = 1 << 20;
    std::string bytes;
    while (number < count_on_disk_) {
        const std::size_t held = bytes.size();
        bytes.resize(held + block);
        const qint64 n = file_->read(bytes.data() + held, block);
        if (n <= 0) {
            fail("read back");  // the file ends before its last sample
        }
        bytes.resize(held + static_cast<std::size_t>(n));
        try {
            bytes.erase(0, visit_records(bytes, count_on_disk_, visit, values, number));
        } catch (const damaged_record&) {
            fail("read back");
        }
    }
}

QString sample_spool::keep(const QString& folder) {
    kept_ = true;
    try {
        flush();
    } catch (const sample_spool_error&) {
        // What the disk refused is counted in samples_not_on_disk; the file ends at the last
        // whole sample.
        file_->resize(bytes_on_disk_);
    }
    file_->close();
    const QString moved = QDir(folder).filePath(QFileInfo(file_->fileName()).fileName());
    if (!QFileInfo::exists(moved)) {
        move_whole(*file_, moved);  // on failure the file stays where it is
    }
    return file_->fileName();
}

void sample_spool::fail(const QString& what) const {
    throw sample_spool_error(QString("Cannot %1 %2 (the run's samples): %3")
                                 .arg(what, file_->fileName(), file_->errorString())
                                 .toStdString());
}

}  // namespace tarvic
