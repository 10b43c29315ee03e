#pragma once

// Small helpers the fuzz harnesses share: silence Qt's log (a harness runs
// millions of inputs), read the input as a stream of values, and fail loudly
// when a harness finds a broken invariant.

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OV2::fuzz {

inline void silenceLog()
{
    static const bool done = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)done;
}

// Reads fixed-size values from the front of the input; past its end, zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    template <typename T>
    T take()
    {
        T value{};
        const size_t n = m_pos + sizeof(T) <= m_size ? sizeof(T) : m_size - m_pos;
        if (n > 0)
            std::memcpy(&value, m_data + m_pos, n);
        m_pos += n;
        return value;
    }
    size_t left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A broken invariant: abort, so libFuzzer (or the replay) reports the input.
#define OV_FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "fuzz check failed in %s: %s\n", __func__, #condition);                    \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (0)

} // namespace OV2::fuzz
