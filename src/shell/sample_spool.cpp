#include "shell/sample_spool.h"

#include <QDir>
#include <stdexcept>

namespace tarvic {

namespace {

enum class kind : quint8 { absent, whole, real, text };

void put(QDataStream& out, const value& v) {
    if (v.is_whole()) {
        out << static_cast<quint8>(kind::whole) << static_cast<qint64>(v.whole());
    } else if (v.is_real()) {
        out << static_cast<quint8>(kind::real) << v.real();
    } else if (v.is_absent()) {
        out << static_cast<quint8>(kind::absent);
    } else {
        out << static_cast<quint8>(kind::text) << QString::fromStdString(to_text(v));
    }
}

value take(QDataStream& in) {
    quint8 tag = 0;
    in >> tag;
    switch (static_cast<kind>(tag)) {
        case kind::whole: {
            qint64 whole = 0;
            in >> whole;
            return value(static_cast<std::int64_t>(whole));
        }
        case kind::real: {
            double real = 0;
            in >> real;
            return value(real);
        }
        case kind::text: {
            QString text;
            in >> text;
            return value(text.toStdString());
        }
        case kind::absent:
            break;
    }
    return value();
}

}  // namespace

sample_spool::sample_spool(std::size_t field_count, const QString& folder)
    : field_count_(field_count), file_(QDir(folder).filePath("tarvic_log_samples_XXXXXX")) {
    if (!file_.open()) {
        fail("create " + file_.fileTemplate());
    }
    // Asking for the name gives the file one in the folder (it may start unnamed), where it can
    // be seen while the run goes on.
    file_.fileName();
    stream_.setDevice(&file_);
    stream_.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void sample_spool::append(double elapsed, const std::vector<value>& values) {
    stream_ << elapsed;
    for (std::size_t i = 0; i < field_count_; ++i) {
        put(stream_, i < values.size() ? values[i] : value());
    }
    if (stream_.status() != QDataStream::Ok) {
        fail("write to " + file_.fileName());
    }
    ++count_;
}

void sample_spool::for_each(const visitor& visit) {
    stream_.resetStatus();
    if (!file_.flush() || !file_.seek(0)) {
        fail("read back " + file_.fileName());
    }
    std::vector<value> values(field_count_);
    for (std::size_t number = 1; number <= count_; ++number) {
        double elapsed = 0;
        stream_ >> elapsed;
        for (auto& v : values) {
            v = take(stream_);
        }
        if (stream_.status() != QDataStream::Ok) {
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
