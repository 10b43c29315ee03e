#pragma once

// What an effect page's controls register for external control, against
// the names its rows give: the OSC commands made while the page is built
// (their addresses and names) and the learn names it answers to, made
// late ones included.

#include "app/Interface/ov_widgets/commandpath.h"
#include "app/Binding/learnableregistration.h"
#include "src/interface/learnablebase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace OV2::test {

// Records the OSC commands learnable controls add while it lives.
class RecordedOscCommands
{
public:
    RecordedOscCommands()
    {
        setLearnableOscCommandAdder(
            [this](QString address, QString name, LearnableOscHandler, LearnableOscFeedback, const void*) {
                addresses << unescaped(address);
                names << unescaped(name);
            });
    }
    ~RecordedOscCommands() { setLearnableOscCommandAdder({}); }
    RecordedOscCommands(const RecordedOscCommands&) = delete;
    RecordedOscCommands& operator=(const RecordedOscCommands&) = delete;

    QStringList addresses;
    QStringList names;

private:
    // The adder is handed patterns with each character escaped as needed.
    static QString unescaped(QString pattern)
    {
        return pattern.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
    }
};

// What one list holds and the other not, each way, or empty when they hold
// the same entries as often.
inline std::string differences(QStringList actual, QStringList expected)
{
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    QStringList extra, missing;
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    if (extra.isEmpty() && missing.isEmpty())
        return {};
    return ("unexpected: " + extra.join(QStringLiteral(" | ")) + "\nmissing: " + missing.join(QStringLiteral(" | ")))
        .toStdString();
}

// The page was built while recorded lived. Each of expected (the page's
// names under base) got one OSC command at its address, and no other
// command was added; under base the learn names are expected's, those of
// controls made late answering once their maker ran.
inline void expectRegisteredAsNamed(const RecordedOscCommands& recorded, const QStringList& expected,
                                    const QString& base)
{
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(std::set<QString>(expected.begin(), expected.end()).size(), std::size_t(expected.size()))
        << "a name given twice";
    EXPECT_EQ(differences(recorded.names, expected), std::string()) << "OSC commands";
    QStringList paths;
    for (const QString& name : expected)
        paths << commandPathFromDisplayName(name);
    EXPECT_EQ(differences(recorded.addresses, paths), std::string()) << "OSC addresses";

    for (const QString& name : expected)
        if (!LearnableBase::learnCommands().contains(name))
            EXPECT_TRUE(makeDeferredLearnable(name) && LearnableBase::learnCommands().contains(name))
                << "answers to no learn name: " << name.toStdString();
    QStringList underBase;
    const auto& commands = LearnableBase::learnCommands();
    for (auto it = commands.begin(); it != commands.end(); ++it)
        if (it.key().startsWith(base))
            underBase << it.key();
    QStringList expectedUnderBase;
    for (const QString& name : expected)
        if (name.startsWith(base))
            expectedUnderBase << name;
    EXPECT_EQ(differences(underBase, expectedUnderBase), std::string()) << "learn names";
}

} // namespace OV2::test
