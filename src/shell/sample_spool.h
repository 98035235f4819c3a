#pragma once
// The samples of a data-logger run, kept on disk as the run goes so that a long run at full
// speed does not grow in memory: each sample is its elapsed seconds and one value per field, in
// a fixed field order. Read back in order when the run is saved.
//
// Samples wait in a buffer and reach the file together, when the buffer is full or when the
// owner flushes (the logger does a few times a second). A write the disk refuses throws; the
// samples it held stay in the buffer, so every sample appended can still be read back.

#include <QFile>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/value.h"

namespace tarvic {

// A spool file that could not be created, written or read back; the text names the file and
// the reason the system gave.
class sample_spool_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class sample_spool {
  public:
    // How many bytes of samples wait in memory at the most before they are written.
    static constexpr std::size_t buffer_capacity = 64 * 1024;

    // A spool file of a new name in `folder`; sample_spool_error naming the folder when it
    // cannot be created.
    sample_spool(std::size_t field_count, const QString& folder);
    // The same on a given file, which the spool opens (it must not be open yet).
    sample_spool(std::size_t field_count, std::unique_ptr<QFile> file);
    // The file goes with the spool unless it was kept.
    ~sample_spool();
    sample_spool(const sample_spool&) = delete;
    sample_spool& operator=(const sample_spool&) = delete;

    // One sample; an error object is kept as its text. Writes the buffer when it is full;
    // sample_spool_error when the disk refuses (the sample is taken all the same).
    void append(double elapsed, const std::vector<value>& values);
    // Writes the samples that wait; sample_spool_error when the disk refuses (they keep waiting,
    // and a later flush writes them where the refused write began).
    void flush();
    std::size_t size() const { return count_; }
    QString file_name() const { return file_->fileName(); }

    using visitor =
        std::function<void(std::size_t number, double elapsed, const std::vector<value>& values)>;
    // Every sample appended, in the order taken, numbered from 1: those on disk, then those still
    // waiting. Writes nothing. sample_spool_error when the file cannot be read back. May be
    // called again (a second try at saving).
    void for_each(const visitor& visit);

    // Keeps the file when the spool goes, moved into `folder` when it can be, else where it is;
    // writes what waits first, as far as the disk lets it. Returns where the file is; the spool
    // takes no more samples.
    QString keep(const QString& folder);
    // How many samples the kept file lacks because its disk refused them (0 after a clean keep).
    std::size_t samples_not_on_disk() const { return count_ - count_on_disk_; }

  private:
    void read_disk_part(const visitor& visit, std::vector<value>& values, std::size_t& number);
    [[noreturn]] void fail(const QString& what) const;

    std::size_t field_count_;
    std::unique_ptr<QFile> file_;
    bool kept_ = false;
    // Samples not yet on disk, each as its length and its bytes.
    std::string buffer_;
    std::size_t count_ = 0;
    std::size_t count_on_disk_ = 0;
    qint64 bytes_on_disk_ = 0;
};

}  // namespace tarvic
