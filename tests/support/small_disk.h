#pragma once
// A folder on a file system of its own with little room: a small tmpfs mounted for the test, where
// the machine lets the test mount one (as root, outside a container that forbids it). Filling it
// makes every later write fail as on a full disk. Where it cannot be mounted a user without root
// rights gets a plain folder that refuses writes once filled (no write permission), so the tests
// that need only a refusing folder still run; root without the right to mount skips them.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace tarvic::testing {

class small_disk {
  public:
    explicit small_disk(int kib) {
#ifdef __linux__
        const std::string options = "size=" + std::to_string(kib) + "k";
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        refusable_ = mounted_ || ::geteuid() != 0;
#else
        (void)kib;
#endif
    }
    ~small_disk() {
#ifdef __linux__
        if (mounted_) {
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
        } else {
            QFile::setPermissions(dir_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
#endif
    }
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    // A small file system of its own, which fills as a disk does.
    bool mounted() const {
        return mounted_;
    }
    // Whether fill() can make the folder refuse new files.
    bool refusable() const {
        return refusable_;
    }
    QString path() const {
        return dir_.path();
    }
    QString file_path(const QString& name) const {
        return dir_.filePath(name);
    }

    // From now on the folder takes nothing more: the disk is filled to the brim, or the folder
    // loses its write permission (files already open stay writable then).
    void fill() {
        if (filled_) {
            return;
        }
        filled_ = true;
        if (!mounted_) {
            QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        QFile filler(dir_.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return;
        }
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
    }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool refusable_ = false;
    bool filled_ = false;
};

}  // namespace tarvic::testing
