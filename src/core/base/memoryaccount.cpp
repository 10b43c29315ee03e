/*
 * Keeps one process-wide list of accounts behind a mutex and reads the process's memory figures
 * from the kernel's status file. An account adds its entry when constructed, finds it again by id
 * to update it, and removes it when destroyed. The memory figures come from a separate path that
 * touches neither the list nor its lock.
 */
#include "src/core/base/memoryaccount.h"

#include <QFile>

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace OV2 {

namespace {

struct Table
{
    std::mutex mutex;
    // Ids start at 1 and are not reused, so an account can only ever match its own entry.
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, MemoryAccount::Entry>> entries;
};

Table& table()
{
    // Never destroyed: accounts of objects that outlive the statics still
    // leave the table at their end.
    static auto* t = new Table;
    return *t;
}

} // namespace

MemoryAccount::MemoryAccount(const QString& kind, const QString& name)
{
    Entry entry;
    entry.kind = kind;
    entry.name = name;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    m_id = t.nextId++;
    // Appending under the same lock that hands out the id keeps the list in creation order; the
    // erase in the destructor preserves it.
    t.entries.emplace_back(m_id, std::move(entry));
}

MemoryAccount::~MemoryAccount()
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.entries.erase(std::remove_if(t.entries.begin(), t.entries.end(),
                                   [this](const auto& e) { return e.first == m_id; }),
                    t.entries.end());
}

void MemoryAccount::set(int width, int height, std::int64_t bytes, const QString& holds)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto& [id, entry] : t.entries)
        if (id == m_id) {
            entry.width = width;
            entry.height = height;
            entry.bytes = bytes;
            entry.holds = holds;
            return;
        }
}

// Returns copies, so the caller can go through them without the lock while accounts change or
// disappear.
std::vector<MemoryAccount::Entry> MemoryAccount::entries()
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<Entry> out;
    out.reserve(t.entries.size());
    for (const auto& e : t.entries)
        out.push_back(e.second);
    return out;
}

namespace {

// The sum of the named /proc/self/status fields (each in kB), in bytes; 0
// when the file cannot be read or names none of them.
std::int64_t statusBytes(std::initializer_list<const char*> keys)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    std::int64_t kib = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        for (const char* key : keys)
            if (line.startsWith(key) && line.size() > int(qstrlen(key)) && line.at(int(qstrlen(key))) == ':') {
                // simplified() turns the tabs and padding into single spaces: "VmRSS:   1234 kB"
                // splits into "VmRSS:", "1234" and "kB", which gives 1234 * 1024 = 1263616 bytes.
                const QList<QByteArray> parts = line.simplified().split(' ');
                if (parts.size() >= 2)
                    kib += parts.at(1).toLongLong();
            }
    return kib * 1024;
}

} // namespace

std::int64_t MemoryAccount::residentBytes()
{
    return statusBytes({"VmRSS"});
}

std::int64_t MemoryAccount::peakResidentBytes()
{
    return statusBytes({"VmHWM"});
}

std::int64_t MemoryAccount::unbackedResidentBytes()
{
    return statusBytes({"RssAnon", "RssShmem"});
}

} // namespace OV2
