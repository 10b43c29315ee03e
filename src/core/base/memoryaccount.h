#pragma once

// The program's large allocations, each described by the object that holds
// it: frame buffers, texture pools, frame pools, QML engines. An object keeps a
// MemoryAccount for as long as it holds the memory and sets its size
// whenever the size changes; MemoryAccount::entries lists every live account
// (the benchmark mode writes them as its memory report). Accounts are set and
// read from any thread; the table's lock is a leaf.

#include <QString>

#include <cstdint>
#include <vector>

namespace OV2 {

class MemoryAccount
{
public:
    struct Entry
    {
        QString kind;  // "frame buffer", "texture pool", "frame pool", "QML engine"
        QString name;  // which object
        QString holds; // what the memory is, in words
        int width = 0;
        int height = 0;
        std::int64_t bytes = 0;
    };

    MemoryAccount(const QString& kind, const QString& name);
    ~MemoryAccount();
    MemoryAccount(const MemoryAccount&) = delete;
    MemoryAccount& operator=(const MemoryAccount&) = delete;

    void set(int width, int height, std::int64_t bytes, const QString& holds);
    // Nothing held (the account stays listed at size 0).
    void clear() { set(0, 0, 0, QString()); }

    // Every live account, in creation order.
    static std::vector<Entry> entries();
    // The process's resident set in bytes, from /proc/self/status; 0 when
    // unknown.
    static std::int64_t residentBytes();
    // The highest resident set the process reached, in bytes; 0 when unknown.
    static std::int64_t peakResidentBytes();
    // The resident memory no file backs (anonymous and shared memory), in
    // bytes: the resident pages of the libraries come and go with the
    // machine's memory pressure, these only with what the process holds.
    // 0 when unknown.
    static std::int64_t unbackedResidentBytes();

private:
    std::uint64_t m_id = 0;
};

// Bytes of a colour or depth-stencil image of 4 bytes per sample.
constexpr std::int64_t imageBytes(int width, int height, int samples = 1)
{
    return std::int64_t(width) * std::int64_t(height) * 4 * std::int64_t(samples < 1 ? 1 : samples);
}

} // namespace OV2
