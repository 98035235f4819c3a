#pragma once
// The samples of a data-logger run, kept on disk as the run goes so that a long run at full
// speed does not grow in memory: each sample is its elapsed seconds and one value per field, in
// a fixed field order. Read back in order when the run is saved.

#include <QTemporaryFile>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/value.h"

namespace tarvic {

class sample_spool {
  public:
    // A spool file in `folder`, removed when the spool goes; std::runtime_error naming the folder
    // when it cannot be created.
    sample_spool(std::size_t field_count, const QString& folder);

    // One sample; an error object is kept as its text. std::runtime_error when the disk refuses.
    void append(double elapsed, const std::vector<value>& values);
    std::size_t size() const { return count_; }

    using visitor =
        std::function<void(std::size_t number, double elapsed, const std::vector<value>& values)>;
    // Every sample in the order taken, numbered from 1; std::runtime_error when the spool file
    // cannot be read back. May be called again (a second try at saving).
    void for_each(const visitor& visit);

  private:
    [[noreturn]] void fail(const QString& what) const;

    std::size_t field_count_;
    QTemporaryFile file_;
    // One sample's bytes, reused: a sample reaches the file in one write.
    std::string record_;
    std::size_t count_ = 0;
};

}  // namespace tarvic
