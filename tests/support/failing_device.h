#pragma once

#include <QIODevice>

#include <cstring>
#include <utility>

namespace testsupport {

// A device that takes the first `capacity` bytes and then refuses: the disk filling up at an
// exact byte offset. Quietly gives a short count (what a full disk may look like behind a
// buffered file), Loudly returns -1 with an error once nothing more fits.
class FailingDevice : public QIODevice {
  public:
    enum Style { Quietly, Loudly };

    FailingDevice(qint64 capacity, Style style) : capacity(capacity), style(style) {}

    QByteArray written;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = capacity - written.size();
        if (room <= 0 && style == Loudly) {
            setErrorString("No space left on device");
            return -1;
        }
        const qint64 taken = size < room ? size : (room > 0 ? room : 0);
        written.append(data, taken);
        return taken;
    }

  private:
    qint64 capacity;
    Style style;
};

// A device that hands out the first `good` bytes of data and then reports a read error, as a
// failing disk or a vanished network share would.
class FailingReadDevice : public QIODevice {
  public:
    FailingReadDevice(QByteArray data, qint64 good) : data(std::move(data)), good(good) {}

  protected:
    qint64 readData(char* out, qint64 size) override {
        const qint64 left = (good < data.size() ? good : data.size()) - done;
        if (left <= 0) {
            if (done < data.size()) {
                setErrorString("Input/output error");
                return -1;
            }
            return 0;
        }
        const qint64 n = size < left ? size : left;
        std::memcpy(out, data.constData() + done, static_cast<std::size_t>(n));
        done += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray data;
    qint64 good;
    qint64 done = 0;
};

}  // namespace testsupport
