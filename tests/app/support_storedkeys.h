#pragma once

// A test's settings keys taken away while it runs: each key the program
// stores is removed when the test starts, so the test sees a first start,
// and put back as it was (or removed again) when it ends.

#include "app/settings.h"

#include <QLatin1String>
#include <QSettings>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace OV2::test {

class StoredKeysCleared
{
public:
    explicit StoredKeysCleared(std::initializer_list<const char*> keys)
    {
        QSettings& store = currentSettings().store();
        for (const char* key : keys) {
            m_saved.emplace_back(QLatin1String(key), store.value(QLatin1String(key)));
            store.remove(QLatin1String(key));
        }
    }
    ~StoredKeysCleared()
    {
        QSettings& store = currentSettings().store();
        for (const auto& [key, value] : m_saved) {
            if (value.isValid())
                store.setValue(key, value);
            else
                store.remove(key);
        }
    }
    // The keys taken away again, between the cases of one test.
    void clear() const
    {
        QSettings& store = currentSettings().store();
        for (const auto& saved : m_saved)
            store.remove(saved.first);
    }
    StoredKeysCleared(const StoredKeysCleared&) = delete;
    StoredKeysCleared& operator=(const StoredKeysCleared&) = delete;

private:
    std::vector<std::pair<QString, QVariant>> m_saved;
};

} // namespace OV2::test
